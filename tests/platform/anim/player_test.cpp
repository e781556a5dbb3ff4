// SPDX-License-Identifier: MIT
// The named-clip player: play, cross-fade, stop, wrap modes, the default clip and the blended pose,
// over exact frame sequences of 1/60 s.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "helpers.h"
#include "platform/core/object.h"
#include "support/case_names.h"

namespace rl::test {
namespace {

// A figure with a player: "A" loops over 1 s and holds the bolt at x=1, "B" is clamped over 2 s and
// holds it at z=2, "C" holds it at y=3; "Aim" is on layer 1 and turns the hand.
struct PlayerFixture : Figure {
  ClipPlayer* player;
  PlayerFixture() {
    player = &root->addComponent<ClipPlayer>();
    player->addState("A", makeClip(1, WrapMode::Loop, {holdAt("Bolt", Vec3(1, 0, 0))}, "a"));
    player->addState("B", makeClip(2, WrapMode::Clamp, {holdAt("Bolt", Vec3(0, 0, 2))}, "b"));
    player->addState("C", makeClip(1, WrapMode::Loop, {holdAt("Bolt", Vec3(0, 3, 0))}, "c"));
    player->addState("Aim", makeClip(1, WrapMode::Loop, {rollTrack("Arm/Hand", {{0, 90}})}, "aim"), 1);
  }
};

struct FadeCase {
  int frames;
  float weightA, weightB;
  float timeA, timeB;  // normalized
  bool aPlaying;
};

void PrintTo(const FadeCase& c, std::ostream* os) {
  *os << "after " << c.frames << " frames";
}

class CrossFadeFrames : public ::testing::TestWithParam<FadeCase> {};

TEST_P(CrossFadeFrames, WeightsTimesAndPoseAfterNFrames) {
  PlayerFixture f;
  f.player->play("A");
  f.player->crossFade("B", 0.5f);  // before the first frame: every frame below moves the fade
  const FadeCase& c = GetParam();
  f.frames(c.frames);
  EXPECT_NEAR(f.player->weight("A"), c.weightA, 1e-5);
  EXPECT_NEAR(f.player->weight("B"), c.weightB, 1e-5);
  EXPECT_NEAR(f.player->normalizedTime("A"), c.timeA, 1e-5);
  EXPECT_NEAR(f.player->normalizedTime("B"), c.timeB, 1e-5);
  EXPECT_EQ(f.player->isPlaying("A"), c.aPlaying);
  EXPECT_TRUE(f.player->isPlaying("B"));
  // The weights sum to 1, so the bolt is exactly between the two holds.
  const Vec3 p = f.bolt->localPosition();
  EXPECT_NEAR(p.x, c.weightA * 1, 1e-5);
  EXPECT_NEAR(p.z, c.weightB * 2, 1e-5);
  EXPECT_EQ(f.player->currentState(), c.weightA > c.weightB ? "A" : "B");
}

INSTANTIATE_TEST_SUITE_P(Anim, CrossFadeFrames,
                         ::testing::Values(FadeCase{1, 29 / 30.f, 1 / 30.f, 1 / 60.f, 1 / 120.f, true},
                                           FadeCase{10, 2 / 3.f, 1 / 3.f, 10 / 60.f, 10 / 120.f, true},
                                           FadeCase{29, 1 / 30.f, 29 / 30.f, 29 / 60.f, 29 / 120.f, true},
                                           // the fade ends on frame 30: A is stopped, its time gone
                                           FadeCase{30, 0, 1, 0, 30 / 120.f, false},
                                           FadeCase{45, 0, 1, 0, 45 / 120.f, false},
                                           // B is clamped: its normalized time grows past 1
                                           FadeCase{300, 0, 1, 0, 300 / 120.f, false}),
                         ::rl::test::ByPrint());

TEST(AnimPlayer, FadingBackStartsFromTheCurrentWeightsWithoutRewinding) {
  PlayerFixture f;
  f.player->play("A");
  f.player->crossFade("B", 0.5f);
  f.frames(15);  // A 0.5, B 0.5
  f.player->crossFade("A", 0.5f);
  f.frames(1);
  EXPECT_NEAR(f.player->weight("A"), 16 / 30.f, 1e-5);
  EXPECT_NEAR(f.player->weight("B"), 14 / 30.f, 1e-5);
  EXPECT_NEAR(f.player->normalizedTime("A"), 16 / 60.f, 1e-5);  // A kept playing all along
  f.frames(14);  // half a fade from 0.5: done after a quarter second
  EXPECT_NEAR(f.player->weight("A"), 1, 1e-6);
  EXPECT_FALSE(f.player->isPlaying("B"));
  EXPECT_NEAR(f.bolt->localPosition().x, 1, 1e-5);
}

TEST(AnimPlayer, CrossFadingEveryFrameStillCompletesTheFade) {
  // The running soldier cross-fades to its run state every frame: the fade must still end on time.
  PlayerFixture f;
  f.player->play("A");
  for (int i = 0; i < 18; ++i) {
    f.player->crossFade("B", 0.3f);
    f.frames(1);
  }
  EXPECT_NEAR(f.player->weight("B"), 1, 1e-6);
  EXPECT_FALSE(f.player->isPlaying("A"));
  EXPECT_NEAR(f.player->normalizedTime("B"), 18 / 120.f, 1e-5);  // never rewound by the repeats
}

TEST(AnimPlayer, PlayStopsEveryOtherStateOnEveryLayerAtOnce) {
  PlayerFixture f;
  f.player->play("A");
  f.player->crossFade("Aim", 0, FadeMode::StopSameLayer);
  f.player->crossFade("B", 0.5f, FadeMode::StopSameLayer);
  f.frames(5);
  ASSERT_TRUE(f.player->isPlaying("A") && f.player->isPlaying("B") && f.player->isPlaying("Aim"));
  f.player->play("C");
  for (const char* s : {"A", "B", "Aim"}) {
    EXPECT_FALSE(f.player->isPlaying(s)) << s;
    EXPECT_EQ(f.player->weight(s), 0) << s;
    EXPECT_EQ(f.player->normalizedTime(s), 0) << s;
  }
  EXPECT_EQ(f.player->weight("C"), 1);
  f.frames(1);
  EXPECT_NEAR(f.bolt->localPosition().y, 3, 1e-6);
  EXPECT_NEAR(f.bolt->localPosition().x, 0, 1e-6);
}

struct RewindCase {
  const char* what;
  std::function<void(ClipPlayer&)> act;  // after "A" has played for 30 frames
  float timeA;                           // normalized time of A right after
};

void PrintTo(const RewindCase& c, std::ostream* os) {
  *os << c.what;
}

class Rewinding : public ::testing::TestWithParam<RewindCase> {};

TEST_P(Rewinding, OnlyAStateThatWasNotPlayingStartsOver) {
  PlayerFixture f;
  f.player->play("A");
  f.frames(30);
  GetParam().act(*f.player);
  EXPECT_NEAR(f.player->normalizedTime("A"), GetParam().timeA, 1e-5) << GetParam().what;
  f.frames(1);
  EXPECT_NEAR(f.player->normalizedTime("A"), GetParam().timeA + 1 / 60.f, 1e-5) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Anim, Rewinding,
    ::testing::Values(RewindCase{"play while playing", [](ClipPlayer& p) { p.play("A"); }, 0.5f},
                      RewindCase{"play the default while playing", [](ClipPlayer& p) { p.play(); }, 0.5f},
                      RewindCase{"cross-fade while playing", [](ClipPlayer& p) { p.crossFade("A", 0.3f); },
                                 0.5f},
                      RewindCase{"cross-fade back while it fades out",
                                 [](ClipPlayer& p) {
                                   p.crossFade("B", 1);
                                   p.crossFade("A", 1);
                                 },
                                 0.5f},
                      RewindCase{"play after stop",
                                 [](ClipPlayer& p) {
                                   p.stop("A");
                                   p.play("A");
                                 },
                                 0},
                      RewindCase{"cross-fade after stopping all",
                                 [](ClipPlayer& p) {
                                   p.stop();
                                   p.crossFade("A", 0.3f);
                                 },
                                 0}),
    ::rl::test::ByPrint());

TEST(AnimPlayer, StopSameLayerLeavesTheOtherLayersPlaying) {
  for (FadeMode mode : {FadeMode::StopSameLayer, FadeMode::StopAll}) {
    PlayerFixture f;
    f.player->play("A");
    f.player->crossFade("Aim", 0, FadeMode::StopSameLayer);  // layer 1 joins layer 0
    ASSERT_TRUE(f.player->isPlaying("A"));
    f.player->crossFade("B", 0.5f, mode);
    f.frames(30);
    const bool same = mode == FadeMode::StopSameLayer;
    EXPECT_FALSE(f.player->isPlaying("A"));
    EXPECT_EQ(f.player->isPlaying("Aim"), same);
    EXPECT_NEAR(f.player->weight("Aim"), same ? 1 : 0, 1e-6);
    EXPECT_NEAR(f.player->weight("B"), 1, 1e-6);
    // The hand holds Aim's turn while Aim plays; once faded out it is left where it was last put.
    if (same) {
      EXPECT_NEAR(rollOf(f.hand->localRotation()), 90, 1e-3);
    }
  }
}

struct WrapPlayCase {
  WrapMode wrap;
  bool playing;  // after 1.5 s of a 1 s clip
  float normalized;
  float boltZ;  // the clip moves z from 0 to 1 over its second
};

const char* wrapName(WrapMode w) {
  return w == WrapMode::Loop ? "loop" : w == WrapMode::Once ? "once" : "clamp";
}

void PrintTo(const WrapPlayCase& c, std::ostream* os) {
  *os << wrapName(c.wrap);
}

class WrapModes : public ::testing::TestWithParam<WrapPlayCase> {};

TEST_P(WrapModes, PlayingPastTheEnd) {
  Figure f;
  auto& p = f.root->addComponent<ClipPlayer>();
  p.addState("S", makeClip(1, GetParam().wrap, {positionTrack("Bolt", {{0, Vec3(0)}, {1, Vec3(0, 0, 1)}})}));
  p.play("S");
  f.frames(90);
  EXPECT_EQ(p.isPlaying("S"), GetParam().playing);
  EXPECT_NEAR(p.normalizedTime("S"), GetParam().normalized, 1e-5);
  EXPECT_NEAR(f.bolt->localPosition().z, GetParam().boltZ, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Anim, WrapModes,
                         ::testing::Values(WrapPlayCase{WrapMode::Loop, true, 1.5f, 0.5f},
                                           // once: stopped at its end, its last pose left in place
                                           WrapPlayCase{WrapMode::Once, false, 0, 1},
                                           WrapPlayCase{WrapMode::Clamp, true, 1.5f, 1}),
                         ::rl::test::ByPrint());

TEST(AnimPlayer, OnceStateAppliesItsFinalPoseOnTheFrameItEnds) {
  Figure f;
  auto& p = f.root->addComponent<ClipPlayer>();
  // 0.05 s is three frames; the frame that crosses the end shows the end, then the state stops.
  p.addState(
      "S", makeClip(0.05f, WrapMode::Once, {positionTrack("Bolt", {{0, Vec3(0)}, {0.05f, Vec3(0, 0, 1)}})}));
  p.play("S");
  f.frames(2);
  EXPECT_TRUE(p.isPlaying("S"));
  EXPECT_NEAR(f.bolt->localPosition().z, 2 / 3.f, 1e-4);
  f.frames(1);
  EXPECT_FALSE(p.isPlaying("S"));
  EXPECT_NEAR(f.bolt->localPosition().z, 1, 1e-5);
}

TEST(AnimPlayer, TheDefaultClipIsTheOneChosenLast) {
  PlayerFixture f;
  EXPECT_EQ(f.player->defaultState(), "A");  // the first state when none was chosen
  f.player->play("C");
  f.frames(3);
  f.player->setDefaultState("B");
  EXPECT_EQ(f.player->defaultClipName(), "b");
  f.player->play();
  EXPECT_TRUE(f.player->isPlaying("B"));
  EXPECT_FALSE(f.player->isPlaying("C"));
  f.frames(12);
  EXPECT_NEAR(f.player->normalizedTime("B"), 12 / 120.f, 1e-5);
  f.player->play();  // the gun does this every frame of the bolt cycle: no rewind
  f.frames(12);
  EXPECT_NEAR(f.player->normalizedTime("B"), 24 / 120.f, 1e-5);
  // An unknown state is refused with a warning.
  f.player->setDefaultState("Reload");
  EXPECT_EQ(f.player->defaultState(), "B");
  EXPECT_TRUE(f.logged("no state \"Reload\""));
}

TEST(AnimPlayer, TimeIsTheWorldsScaledFrameTime) {
  PlayerFixture f;
  f.world.setTimeScale(0.1f);  // the mission's pause
  f.player->play("A");
  f.frames(60);
  EXPECT_NEAR(f.player->normalizedTime("A"), 0.1f, 1e-5);
}

TEST(AnimPlayer, TimeAdvancesBeforeThePoseIsTakenInTheSameFrame) {
  Figure f;
  auto& p = f.root->addComponent<ClipPlayer>();
  p.addState("S", makeClip(1, WrapMode::Clamp, {positionTrack("Bolt", {{0, Vec3(0)}, {1, Vec3(0, 0, 60)}})}));
  p.play("S");
  f.frames(1);
  EXPECT_NEAR(f.bolt->localPosition().z, 1, 1e-4);  // the pose at 1/60 s, not at 0
}

// ---- blending

TEST(AnimBlend, AStateFadingInAloneBlendsWithTheRestPose) {
  Figure f;
  f.bolt->setLocalPosition(Vec3(4, 0, 0));
  f.bolt->setLocalRotation(quatFromEuler(Vec3(0, 0, 0)));
  auto& p = f.root->addComponent<ClipPlayer>();
  AnimTrack t = holdAt("Bolt", Vec3(0, 0, 8));
  t.rotation = {{0, quatFromEuler(Vec3(0, 0, 80))}};
  p.addState("S", makeClip(1, WrapMode::Loop, {t}));
  p.crossFade("S", 1);
  f.frames(15);  // weight 0.25
  EXPECT_NEAR(p.weight("S"), 0.25f, 1e-5);
  const Vec3 pos = f.bolt->localPosition();
  EXPECT_NEAR(pos.x, 3, 1e-4);
  EXPECT_NEAR(pos.z, 2, 1e-4);
  // Normalised sum of 3/4 rest and 1/4 of an 80-degree roll.
  const float half =
      std::atan(0.25f * std::sin(glm::radians(40.f)) / (0.75f + 0.25f * std::cos(glm::radians(40.f))));
  EXPECT_NEAR(rollOf(f.bolt->localRotation()), 2 * glm::degrees(half), 1e-2);
}

// One weighted state's pose is worked out on its own; it must be to the bit what the full blend gives
// for the same state beside another one that animates none of the same objects.
struct SoleCase {
  const char* what;
  float fade;  // seconds; 0 plays at full weight at once
  bool rootMotion;
};
void PrintTo(const SoleCase& c, std::ostream* os) {
  *os << c.what;
}

class SoleState : public ::testing::TestWithParam<SoleCase> {};

TEST_P(SoleState, PoseIsExactlyTheBlendsPose) {
  AnimTrack root =
      positionTrack("", {{0, Vec3(0, 0, 0)}, {0.5f, Vec3(0.3f, -0.1f, 1.7f)}, {1, Vec3(0, 0, 3)}});
  root.rotation = {{0, quatFromEuler(Vec3(5, 10, 0))}, {0.6f, quatFromEuler(Vec3(-20, 95, 3))}};
  root.scale = {{0, Vec3(1)}, {1, Vec3(1.2f, 0.9f, 1)}};
  AnimTrack bolt = rollTrack("Bolt", {{0, -30}, {0.25f, 170}, {0.5f, -170}, {1, 12.5f}});
  AnimTrack hand = rollTrack("Arm/Hand", {{0, 0}, {0.4f, 60}, {1, -45}});
  hand.position = {{0, Vec3(0.1f, 0, 0)}, {1, Vec3(-0.2f, 0.05f, 0.3f)}};
  const auto walk = makeClip(1, WrapMode::Loop, {root, bolt, hand}, "walk");
  const auto wave = makeClip(0.7f, WrapMode::Loop, {rollTrack("Arm", {{0, 10}, {0.7f, 50}})}, "wave");

  Figure alone, beside;
  for (Figure* f : {&alone, &beside}) {
    f->bolt->setLocalPosition(Vec3(0.5f, 0.25f, -1));
    f->bolt->setLocalEulerAngles(Vec3(0, 33, 0));
    f->hand->setLocalScale(Vec3(2));
  }
  ClipMixer a, b;
  a.addState("Walk", walk);
  b.addState("Walk", walk);
  b.addState("Wave", wave, 1);
  b.play("Wave");
  a.crossFade("Walk", GetParam().fade);
  b.crossFade("Walk", GetParam().fade, FadeMode::StopSameLayer);
  for (int frame = 1; frame <= 90; ++frame) {
    a.update(*alone.root, kFrame, GetParam().rootMotion);
    b.update(*beside.root, kFrame, GetParam().rootMotion);
    ASSERT_TRUE(b.isPlaying("Wave"));
    const std::pair<SceneObject*, SceneObject*> pairs[] = {
        {alone.root, beside.root}, {alone.bolt, beside.bolt}, {alone.hand, beside.hand}};
    for (auto [x, y] : pairs) {
      ASSERT_EQ(x->localPosition(), y->localPosition()) << x->path() << " at frame " << frame;
      ASSERT_EQ(x->localRotation(), y->localRotation()) << x->path() << " at frame " << frame;
      ASSERT_EQ(x->localScale(), y->localScale()) << x->path() << " at frame " << frame;
    }
  }
  EXPECT_NE(alone.bolt->localRotation(), Quat(1, 0, 0, 0)) << "the clip moved nothing";
}

INSTANTIATE_TEST_SUITE_P(Anim, SoleState,
                         ::testing::Values(SoleCase{"full weight", 0, false},
                                           SoleCase{"fading in from the rest pose", 0.5f, false},
                                           SoleCase{"full weight with root motion", 0, true},
                                           SoleCase{"fading in with root motion", 0.5f, true}),
                         ::rl::test::ByPrint());

TEST(AnimBlend, AWeightTooSmallForAFloatLeavesThePoseAlone) {
  Figure f;
  f.bolt->setLocalPosition(Vec3(4, 0, 0));
  AnimTrack t = holdAt("Bolt", Vec3(0, 0, 8));
  t.rotation = {{0, quatFromEuler(Vec3(0, 0, 80))}};
  ClipMixer m;
  m.addState("S", makeClip(1, WrapMode::Loop, {t}));
  m.crossFade("S", 3e38f);
  m.update(*f.root, 1e-9);
  ASSERT_GT(m.states()[0].weight, 0.0);
  EXPECT_EQ(f.bolt->localPosition(), Vec3(4, 0, 0));
  EXPECT_EQ(f.bolt->localRotation(), Quat(1, 0, 0, 0));
}

TEST(AnimBlend, WeightedRotationsAtAKnownWeight) {
  PlayerFixture f;
  f.player->addState("Down", makeClip(1, WrapMode::Loop, {rollTrack("Arm/Hand", {{0, -40}})}));
  f.player->addState("Up", makeClip(1, WrapMode::Loop, {rollTrack("Arm/Hand", {{0, 40}})}));
  f.player->play("Down");
  f.player->crossFade("Up", 0.5f);
  f.frames(15);  // 0.5 / 0.5
  EXPECT_NEAR(rollOf(f.hand->localRotation()), 0, 1e-3);
  f.frames(5);  // 1/3 Down, 2/3 Up
  // Normalised sum of two turns about one axis: half angle atan((2/3 - 1/3) tan 20).
  const float half = std::atan(std::tan(glm::radians(20.f)) / 3);
  EXPECT_NEAR(rollOf(f.hand->localRotation()), 2 * glm::degrees(half), 1e-2);
}

TEST(AnimBlend, KeysOnTheFarSideOfTheQuaternionSphereBlendTheShortWay) {
  // A roll of 400 degrees is a roll of 40 whose quaternion has a negative w: summed without turning
  // it round first it would nearly cancel the rest pose.
  Figure f;
  auto& p = f.root->addComponent<ClipPlayer>();
  p.addState("S", makeClip(1, WrapMode::Loop, {rollTrack("Bolt", {{0, 400}})}));
  ASSERT_LT(p.mixer().states()[0].clip->tracks[0].rotation[0].value.w, 0);
  p.crossFade("S", 0.5f);
  f.frames(15);  // half rest, half 40 degrees
  EXPECT_NEAR(rollOf(f.bolt->localRotation()), 20, 1e-2);
}

TEST(AnimBlend, AHigherLayerTakesItsWeightAndTheLowerOneTheRest) {
  Figure f;
  auto& p = f.root->addComponent<ClipPlayer>();
  p.addState("Base", makeClip(1, WrapMode::Loop, {holdAt("Bolt", Vec3(0, 0, 10))}));
  p.addState("Over", makeClip(1, WrapMode::Loop, {holdAt("Bolt", Vec3(0, 0, 20))}), 2);
  p.play("Base");
  p.crossFade("Over", 0.5f, FadeMode::StopSameLayer);
  f.frames(15);  // Over at 0.5 on top, Base gets the other half
  EXPECT_NEAR(f.bolt->localPosition().z, 15, 1e-4);
  f.frames(15);
  EXPECT_NEAR(f.bolt->localPosition().z, 20, 1e-4);
  EXPECT_TRUE(p.isPlaying("Base"));  // still playing under a full top layer
}

TEST(AnimBlend, UnanimatedPropertiesAndMissingPathsAreLeftAlone) {
  Figure f;
  f.bolt->setLocalPosition(Vec3(7, 7, 7));
  f.hand->setLocalScale(Vec3(2));
  auto& p = f.root->addComponent<ClipPlayer>();
  p.addState("S", makeClip(1, WrapMode::Loop,
                           {rollTrack("Bolt", {{0, 30}}), holdAt("Nowhere/Thing", Vec3(1)),
                            positionTrack("Arm/Hand", {{0, Vec3(0, 1, 0)}})}));
  p.play("S");
  f.frames(2);
  f.bolt->setLocalPosition(Vec3(5, 5, 5));  // other code moves it: the clip only turns it
  f.frames(1);
  EXPECT_EQ(f.bolt->localPosition(), Vec3(5, 5, 5));
  EXPECT_NEAR(rollOf(f.bolt->localRotation()), 30, 1e-3);
  EXPECT_EQ(f.hand->localScale(), Vec3(2));
  EXPECT_NEAR(f.hand->localPosition().y, 1, 1e-6);
}

// ---- built from settings, as a scene does

TEST(AnimPlayer, SettingsMakeTheStatesAndABadClipIsAWarning) {
  Figure f;
  registerAnimComponents(Registry::global());
  const ComponentType* type = Registry::global().find("ClipPlayer");
  ASSERT_TRUE(type);
  installAnim(f.world);
  f.world.beginBatch();
  auto& c = f.root->addComponent(type->make());
  struct NoRefs : RefResolver {
    SceneObject* object(const std::string&) const override { return nullptr; }
  } refs;
  auto set = [&](const char* name, Json v) { type->setting(name)->set(c, v, refs); };
  set("states", Json{"Idle", "Bolt", "Reload", "Spare"});
  set("clips", Json{"idle", "bolt", "broken", nullptr});
  set("layers", Json{0, 1});
  set("defaultState", "Bolt");
  set("playOnStart", true);
  f.world.endBatch();
  auto& p = static_cast<ClipPlayer&>(c);
  EXPECT_TRUE(p.hasState("Idle"));
  EXPECT_TRUE(p.hasState("Bolt"));
  EXPECT_FALSE(p.hasState("Reload"));
  EXPECT_FALSE(p.hasState("Spare"));
  EXPECT_TRUE(f.logged("state \"Reload\": clip \"broken\" can't be used"));
  EXPECT_TRUE(f.logged("clips/broken.json: /tracks/0/position/1/0"));
  EXPECT_TRUE(f.logged("state \"Spare\" has no clip"));
  EXPECT_TRUE(p.isPlaying("Bolt"));  // played on start
  EXPECT_EQ(p.mixer().states()[p.mixer().find("Bolt")].layer, 1);
  EXPECT_EQ(type->setting("defaultState")->get(p), Json("Bolt"));
  // The bolt clip from the file: z rises to 0.08 at 0.3 s.
  f.frames(18);
  EXPECT_NEAR(f.bolt->localPosition().z, 0.08f, 1e-4);
  EXPECT_NEAR(rollOf(f.bolt->localRotation()), 60, 1e-2);
}

}  // namespace
}  // namespace rl::test

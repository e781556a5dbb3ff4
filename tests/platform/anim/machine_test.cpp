// SPDX-License-Identifier: MIT
// The animation state machine: transitions on boolean parameters, speed, sliding panels, root motion.
#include <gtest/gtest.h>

#include <functional>

#include "helpers.h"
#include "platform/core/object.h"
#include "support/case_names.h"

namespace rl::test {
namespace {

struct NoRefs : RefResolver {
  SceneObject* object(const std::string&) const override { return nullptr; }
};

// Builds a StateMachine on `on` from settings, the way a scene file does.
StateMachine& makeMachine(World& w, SceneObject& on, const Json& settings) {
  registerAnimComponents(Registry::global());
  const ComponentType* type = Registry::global().find("StateMachine");
  w.beginBatch();
  Component& c = on.addComponent(type->make());
  NoRefs refs;
  for (auto it = settings.begin(); it != settings.end(); ++it)
    type->setting(it.key())->set(c, it.value(), refs);
  w.endBatch();
  return static_cast<StateMachine&>(c);
}

// Idle, Run and Dead each hold the bolt somewhere of their own; clips made in code.
struct MachineFixture : Figure {
  StateMachine* m;
  explicit MachineFixture(Json transitions, float fade = 0) {
    auto& lib = installAnim(world).clips();
    lib.add("idle", *makeClip(1, WrapMode::Loop, {holdAt("Bolt", Vec3(1, 0, 0))}));
    lib.add("run", *makeClip(0.5f, WrapMode::Loop, {holdAt("Bolt", Vec3(0, 2, 0))}));
    lib.add("dead", *makeClip(2, WrapMode::Clamp, {holdAt("Bolt", Vec3(0, 0, 3))}));
    m = &makeMachine(world, *root,
                     {{"states", {"Idle", "Run", "Dead"}},
                      {"clips", {"idle", "run", "dead"}},
                      {"initialState", "Idle"},
                      {"fadeTime", fade},
                      {"transitions", transitions}});
  }
};

const Json kSoldier = {"Idle -> Run when Move", "Run -> Idle when !Move", "any -> Dead when Dead"};

struct Step {
  const char* param;  // null: just run frames
  bool value;
  int frames;
};
struct TransitionCase {
  const char* what;
  std::vector<Step> steps;
  const char* state;
};

void PrintTo(const TransitionCase& c, std::ostream* os) {
  *os << c.what;
}

class Transitions : public ::testing::TestWithParam<TransitionCase> {};

TEST_P(Transitions, FollowTheParameters) {
  MachineFixture f(kSoldier);
  for (const Step& s : GetParam().steps) {
    if (s.param) f.m->setBool(s.param, s.value);
    f.frames(s.frames);
  }
  EXPECT_EQ(f.m->state(), GetParam().state) << GetParam().what;
  // With no fade the state's own clip holds the bolt at once.
  const Vec3 want = std::string(GetParam().state) == "Idle"  ? Vec3(1, 0, 0)
                    : std::string(GetParam().state) == "Run" ? Vec3(0, 2, 0)
                                                             : Vec3(0, 0, 3);
  EXPECT_EQ(f.bolt->localPosition(), want) << GetParam().what;
  EXPECT_TRUE(f.m->isPlaying(GetParam().state));
}

INSTANTIATE_TEST_SUITE_P(
    Anim, Transitions,
    ::testing::Values(
        TransitionCase{"no parameter set", {{nullptr, false, 3}}, "Idle"},
        TransitionCase{"Move", {{"Move", true, 1}}, "Run"},
        TransitionCase{"Move then not", {{"Move", true, 2}, {"Move", false, 1}}, "Idle"},
        TransitionCase{
            "a flicker inside one frame is never seen", {{"Move", true, 0}, {"Move", false, 2}}, "Idle"},
        TransitionCase{"Dead from Idle", {{"Dead", true, 1}}, "Dead"},
        TransitionCase{"Dead from Run", {{"Move", true, 3}, {"Dead", true, 1}}, "Dead"},
        TransitionCase{
            "nothing leads out of Dead", {{"Dead", true, 1}, {"Dead", false, 1}, {"Move", true, 2}}, "Dead"},
        // Both hold in the first frame: the first listed line wins, the other follows a frame later.
        TransitionCase{"one transition per frame", {{"Move", true, 0}, {"Dead", true, 1}}, "Run"},
        TransitionCase{"the next frame takes the next", {{"Move", true, 0}, {"Dead", true, 2}}, "Dead"}),
    ::rl::test::ByPrint());

TEST(AnimMachine, AnyTransitionDoesNotRestartTheStateItIsIn) {
  MachineFixture f(kSoldier);
  f.m->setBool("Dead", true);
  f.frames(60);
  EXPECT_NEAR(f.m->normalizedTime(), 0.5f, 1e-5);  // "any -> Dead" held true for 60 frames, never rewound
}

TEST(AnimMachine, AnAnyLineThatHoldsDoesNotHideTheLinesAfterIt) {
  MachineFixture f(Json{"any -> Run when Move", "Run -> Dead when Shot"});
  f.m->setBool("Move", true);
  f.frames(1);
  ASSERT_EQ(f.m->state(), "Run");
  f.m->setBool("Shot", true);  // Move still holds: "any -> Run" must not use up the frame
  f.frames(1);
  EXPECT_EQ(f.m->state(), "Dead");
}

TEST(AnimMachine, AllConditionsOfALineMustHold) {
  MachineFixture f(Json{"Idle -> Run when Move and !Tired"});
  f.m->setBool("Move", true);
  f.m->setBool("Tired", true);
  f.frames(2);
  EXPECT_EQ(f.m->state(), "Idle");
  f.m->setBool("Tired", false);
  f.frames(1);
  EXPECT_EQ(f.m->state(), "Run");
  EXPECT_TRUE(f.m->getBool("Move"));
  EXPECT_FALSE(f.m->getBool("NeverSet"));
}

TEST(AnimMachine, TransitionsCrossFadeOverFadeTime) {
  MachineFixture f(kSoldier, 0.25f);
  f.m->setBool("Move", true);
  f.frames(6);                     // 6/15 of the fade
  EXPECT_EQ(f.m->state(), "Run");  // the machine's state is the one it went to, mid-fade too
  EXPECT_NEAR(f.m->weight("Run"), 0.4f, 1e-5);
  EXPECT_NEAR(f.m->weight("Idle"), 0.6f, 1e-5);
  EXPECT_NEAR(f.bolt->localPosition().x, 0.6f, 1e-5);
  EXPECT_NEAR(f.bolt->localPosition().y, 0.8f, 1e-5);
  f.frames(9);
  EXPECT_FALSE(f.m->isPlaying("Idle"));
}

struct BadLineCase {
  const char* line;
  const char* why;
};

void PrintTo(const BadLineCase& c, std::ostream* os) {
  *os << c.line;
}

class BadTransitionLines : public ::testing::TestWithParam<BadLineCase> {};

TEST_P(BadTransitionLines, AreRefusedWithAReason) {
  ClipMixer states;
  for (const char* s : {"Idle", "Run"}) states.addState(s, makeClip(1, WrapMode::Loop, {}));
  StateMachine::Transition t;
  std::string why;
  EXPECT_FALSE(StateMachine::parseTransition(GetParam().line, states, &t, &why)) << GetParam().line;
  EXPECT_NE(why.find(GetParam().why), std::string::npos) << GetParam().line << ": " << why;
}

INSTANTIATE_TEST_SUITE_P(
    Anim, BadTransitionLines,
    ::testing::Values(BadLineCase{"Idle Run when Move", "expected \"<from> -> <to>"},
                      BadLineCase{"Idle -> Run if Move", "expected \"<from> -> <to>"},
                      BadLineCase{"Idle -> Run when", "expected \"<from> -> <to>"},
                      BadLineCase{"", "expected \"<from> -> <to>"},
                      BadLineCase{"Walk -> Run when Move", "no state \"Walk\" to go from"},
                      BadLineCase{"Idle -> Fly when Move", "no state \"Fly\" to go to"},
                      BadLineCase{"any -> any when Move", "no state \"any\" to go to"},
                      BadLineCase{"Idle -> Idle when Move", "to itself"},
                      BadLineCase{"Idle -> Run when Move Fast", "expected \"and\""},
                      BadLineCase{"Idle -> Run when Move and", "\"and\" with no condition"},
                      BadLineCase{"Idle -> Run when !", "bad condition \"!\""},
                      BadLineCase{"Idle -> Run when !!Move", "bad condition"}),
    ::rl::test::ByPrint());

TEST(AnimMachine, GoodLinesParseIntoConditions) {
  ClipMixer states;
  for (const char* s : {"Idle", "Run"}) states.addState(s, makeClip(1, WrapMode::Loop, {}));
  StateMachine::Transition t;
  std::string why;
  ASSERT_TRUE(StateMachine::parseTransition("  any  ->  Run   when !Stop and Go ", states, &t, &why)) << why;
  EXPECT_EQ(t.from, "any");
  EXPECT_EQ(t.to, "Run");
  ASSERT_EQ(t.conditions.size(), 2u);
  EXPECT_EQ(t.conditions[0], std::make_pair(std::string("Stop"), false));
  EXPECT_EQ(t.conditions[1], std::make_pair(std::string("Go"), true));
}

TEST(AnimMachine, BadLinesAndStatesAreWarningsAndTheRestWorks) {
  Figure f;
  installAnim(f.world).clips().add("idle", *makeClip(1, WrapMode::Loop, {}));
  installAnim(f.world).clips().add("run", *makeClip(1, WrapMode::Loop, {}));
  auto& m = makeMachine(f.world, *f.root,
                        {{"states", {"Idle", "Run", "Ghost"}},
                         {"clips", {"idle", "run", "ghost"}},
                         {"initialState", "Nope"},
                         {"transitions", {"Idle -> Ghost when Boo", "Idle => Run", "Idle -> Run when Go"}}});
  EXPECT_TRUE(f.logged("clip \"ghost\" can't be used"));
  EXPECT_TRUE(f.logged("transition \"Idle -> Ghost when Boo\": no state \"Ghost\" to go to"));
  EXPECT_TRUE(f.logged("transition \"Idle => Run\""));
  EXPECT_TRUE(f.logged("initial state \"Nope\""));
  EXPECT_EQ(m.transitions().size(), 1u);
  EXPECT_EQ(m.state(), "Idle");  // the first state stands in for a bad initial one
  m.setBool("Go", true);
  f.frames(1);
  EXPECT_EQ(m.state(), "Run");
}

struct SpeedCase {
  float speed;
  float normalized;  // after 30 frames of the 1 s idle clip
};

void PrintTo(const SpeedCase& c, std::ostream* os) {
  *os << "speed " << c.speed;
}

class Speeds : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(Speeds, ScaleNormalizedTime) {
  MachineFixture f(kSoldier);
  f.m->setSpeed(GetParam().speed);
  f.frames(30);
  EXPECT_NEAR(f.m->normalizedTime(), GetParam().normalized, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Anim, Speeds,
                         ::testing::Values(SpeedCase{1, 0.5f}, SpeedCase{1.5f, 0.75f},
                                           SpeedCase{2.25f, 1.125f}, SpeedCase{0, 0}, SpeedCase{-1, 0}),
                         ::rl::test::ByPrint());

TEST(AnimMachine, SpeedSettingAndSpeedScaleFadesToo) {
  MachineFixture f(kSoldier, 0.5f);
  f.m->setSpeed(2);
  f.m->setBool("Move", true);
  f.frames(15);  // a half-second fade at double speed
  EXPECT_NEAR(f.m->weight("Run"), 1, 1e-6);
  EXPECT_NEAR(f.m->normalizedTime(), 15 * 2 / 60.f / 0.5f, 1e-5);
}

// ---- panels

struct PanelCase {
  int frames;  // after setBool("Start", true)
  float y;
};

void PrintTo(const PanelCase& c, std::ostream* os) {
  *os << "after " << c.frames << " frames";
}

class PanelSlide : public ::testing::TestWithParam<PanelCase> {};

TEST_P(PanelSlide, SlidesInOverHalfASecondAfterStart) {
  // A briefing panel: hidden 600 units below, slides up into place when "Start" goes true.
  Figure f;
  auto& panel = f.world.createObject("TypeWriter");
  panel.setLocalPosition(Vec3(0, -600, 0));
  auto& lib = installAnim(f.world).clips();
  lib.add("hidden", *makeClip(1, WrapMode::Clamp, {holdAt("", Vec3(0, -600, 0))}));
  lib.add("shown",
          *makeClip(0.5f, WrapMode::Clamp, {positionTrack("", {{0, Vec3(0, -600, 0)}, {0.5f, Vec3(0)}})}));
  auto& m = makeMachine(f.world, panel,
                        {{"states", {"Hidden", "Shown"}},
                         {"clips", {"hidden", "shown"}},
                         {"fadeTime", 0},
                         {"transitions", {"Hidden -> Shown when Start", "Shown -> Hidden when !Start"}}});
  f.frames(10);
  EXPECT_FLOAT_EQ(panel.localPosition().y, -600);
  m.setBool("Start", true);
  f.frames(GetParam().frames);
  EXPECT_NEAR(panel.localPosition().y, GetParam().y, 1e-3);
  EXPECT_EQ(m.state(), GetParam().frames == 0 ? "Hidden" : "Shown");
  m.setBool("Start", false);
  f.frames(1);
  EXPECT_EQ(m.state(), "Hidden");
  EXPECT_FLOAT_EQ(panel.localPosition().y, -600);
}

INSTANTIATE_TEST_SUITE_P(Anim, PanelSlide,
                         ::testing::Values(PanelCase{0, -600},  // seen at the machine's next step only
                                           PanelCase{1, -580}, PanelCase{15, -300}, PanelCase{30, 0},
                                           PanelCase{90, 0}),
                         ::rl::test::ByPrint());

// ---- root motion

TEST(AnimMachine, RootMotionMovesTheObjectAlongItsFacing) {
  for (bool on : {true, false}) {
    Figure f;
    f.root->setLocalPosition(Vec3(5, 0, 0));
    f.root->setLocalRotation(quatFromEuler(Vec3(0, 90, 0)));
    // One metre forward (-Z) per one-second loop.
    installAnim(f.world).clips().add(
        "walk", *makeClip(1, WrapMode::Loop, {positionTrack("", {{0, Vec3(0)}, {1, Vec3(0, 0, -1)}})}));
    auto& m =
        makeMachine(f.world, *f.root, {{"states", {"Walk"}}, {"clips", {"walk"}}, {"applyRootMotion", on}});
    EXPECT_EQ(m.rootMotion(), on);
    f.frames(90);
    if (on) {
      const Vec3 want = Vec3(5, 0, 0) + quatFromEuler(Vec3(0, 90, 0)) * Vec3(0, 0, -1.5f);
      EXPECT_NEAR(glm::distance(f.root->localPosition(), want), 0, 1e-4);
    } else {
      // Off: the root track is a pose, halfway through its second loop.
      EXPECT_NEAR(glm::distance(f.root->localPosition(), Vec3(0, 0, -0.5f)), 0, 1e-4);
    }
  }
}

}  // namespace
}  // namespace rl::test

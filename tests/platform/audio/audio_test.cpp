// SPDX-License-Identifier: MIT
#include "platform/audio/audio.h"

#include <gtest/gtest.h>

#include <sstream>

#include "audio_fixture.h"
#include "platform/core/object.h"
#include "platform/core/view.h"

namespace rl {
namespace {

using Sources = test::AudioWorld;

TEST_F(Sources, OneShotsOverlapAndAreRecordedWithPitchAndVolume) {
  AudioSource& s = source("Gun", "long");
  s.volume = 0.8f;
  s.setPitch(0.5f);
  s.playOneShot(SoundRef{"beep"});
  s.playOneShot(SoundRef{"tick"}, 0.5f);
  s.playOneShot(SoundRef{"beep"});
  ASSERT_EQ(backend->plays().size(), 3u);
  EXPECT_EQ(backend->voicesPlaying(), 3u) << "a one-shot does not cut the one before";
  const auto& p = backend->plays();
  EXPECT_EQ(p[0].clip, "beep");
  EXPECT_EQ(p[1].clip, "tick");
  EXPECT_FLOAT_EQ(p[0].pitch, 0.5f);
  EXPECT_FLOAT_EQ(p[0].volume, 0.8f);
  EXPECT_FLOAT_EQ(p[1].volume, 0.4f) << "the one-shot scale times the source volume";
  EXPECT_EQ(p[2].source.get(), &s.object());
  EXPECT_EQ(p[2].sourcePath, "Gun");
  EXPECT_TRUE(s.isPlaying());
}

TEST_F(Sources, PlayRestartsTheMainVoiceAndStopSilencesAll) {
  AudioSource& s = source("Radio", "long");
  s.play();
  s.play();
  s.playOneShot(SoundRef{"beep"});
  EXPECT_EQ(backend->plays().size(), 3u);
  EXPECT_EQ(backend->voicesPlaying(), 2u) << "the second play replaced the first";
  s.stop();
  EXPECT_EQ(backend->voicesPlaying(), 0u);
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(Sources, AClipPlaysForItsLengthOverThePitch) {
  AudioSource& normal = source("A", "beep");  // 0.1 s
  AudioSource& slow = source("B", "beep");
  slow.pitch = 0.5f;  // set directly: the module passes it on
  AudioSource& looped = source("C", "beep");
  looped.loop = true;
  normal.play();
  slow.play();
  looped.play();
  advance(0.15);
  EXPECT_FALSE(normal.isPlaying());
  EXPECT_TRUE(slow.isPlaying()) << "half speed takes 0.2 s";
  advance(0.1);
  EXPECT_FALSE(slow.isPlaying());
  EXPECT_TRUE(looped.isPlaying());
}

// The game's sound stands while the game is held (an ad over it) and goes on where it stood.
TEST_F(Sources, AHeldGameHoldsItsSoundWhereItStood) {
  AudioSource& s = source("A", "long");  // 1 s
  s.play();
  advance(0.5);
  world->holdGame();
  advance(3);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_TRUE(backend->paused());
  world->releaseGame();
  advance(0.4);
  EXPECT_FALSE(backend->paused());
  EXPECT_TRUE(s.isPlaying());
  advance(0.2);
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(Sources, PitchChangesReachVoicesAlreadyPlaying) {
  AudioSource& s = source("Gun", "long");
  s.spatial = true;
  s.playOneShot(SoundRef{"long"});
  const VoiceId v = backend->plays().back().voice;
  s.setPitch(0.5f);
  s.object().setPosition({1, 2, 3});
  world->step();
  EXPECT_FLOAT_EQ(backend->voicePitch(v), 0.5f);
  EXPECT_EQ(backend->voicePosition(v), Vec3(1, 2, 3));
  s.setPitch(0);  // the back end never gets a rate of 0
  world->step();
  EXPECT_GT(backend->voicePitch(v), 0);
}

TEST_F(Sources, OnlyLiveSourcesPlayAndLeavingStopsThem) {
  AudioSource& s = source("Music", "long");
  s.play();
  s.setEnabled(false);
  EXPECT_EQ(backend->voicesPlaying(), 0u) << "disabling stops its voices";
  s.play();
  s.playOneShot(SoundRef{"beep"});
  EXPECT_EQ(backend->plays().size(), 1u) << "a disabled source is silent";

  SceneObject& o = world->createObject("Jukebox");
  o.setActive(false);
  auto& onStart = o.addComponent<AudioSource>();
  onStart.clip = SoundRef{"long"};
  onStart.playOnStart = true;
  EXPECT_EQ(backend->plays().size(), 1u);
  o.setActive(true);
  EXPECT_EQ(backend->plays().size(), 2u) << "playOnStart plays when the source becomes live";
  EXPECT_EQ(backend->plays().back().sourcePath, "Jukebox");
}

TEST_F(Sources, AllActiveSourcesAreTheLiveOnesInCreationOrder) {
  AudioSource& a = source("A");
  AudioSource& b = source("B");
  AudioSource& c = source("C");
  auto names = [&] {
    std::string s;
    for (AudioSource* x : audio->allActiveSources()) s += x->object().name();
    return s;
  };
  EXPECT_EQ(names(), "ABC");
  a.setEnabled(false);
  c.object().setActive(false);
  EXPECT_EQ(names(), "B");
  c.object().setActive(true);
  a.setEnabled(true);
  EXPECT_EQ(names(), "ABC") << "coming back keeps the creation order";
  world->remove(&b.object());
  world->step();
  EXPECT_EQ(names(), "AC");
}

TEST_F(Sources, PlayAtRemovesItsObjectThreeSecondsLater) {
  world->step();
  SceneObject* o = audio->playAt(SoundRef{"tick"}, {5, 0, -20}, 0.7f);
  ASSERT_NE(o, nullptr);
  Ref<SceneObject> ref(o);
  ASSERT_EQ(backend->plays().size(), 1u);
  const auto& p = backend->plays()[0];
  EXPECT_EQ(p.clip, "tick");
  EXPECT_TRUE(p.spatial);
  EXPECT_EQ(p.position, Vec3(5, 0, -20));
  EXPECT_FLOAT_EQ(p.volume, 0.7f);
  EXPECT_EQ(audio->allActiveSources().size(), 1u);

  advance(2.9);
  EXPECT_TRUE(ref) << "still there before the delay";
  advance(0.15);
  EXPECT_FALSE(ref) << "removed once 3 s have passed";
  EXPECT_TRUE(audio->allActiveSources().empty());

  EXPECT_EQ(audio->playAt(SoundRef{"nothing"}, {0, 0, 0}), nullptr) << "a missing clip makes no object";
  EXPECT_EQ(world->find("Sound nothing"), nullptr);
}

TEST_F(Sources, AMissingClipIsWarnedOnceAndNotPlayed) {
  AudioSource& s = source("Gun", "nope");
  s.play();
  s.playOneShot(SoundRef{"nope"});
  s.playOneShot(SoundRef{"../beep"});
  EXPECT_TRUE(backend->plays().empty());
  EXPECT_FALSE(s.isPlaying());
  int warnings = 0;
  for (const auto& l : log->lines()) warnings += l.text.find("\"nope\"") != std::string::npos;
  EXPECT_EQ(warnings, 1);
  EXPECT_TRUE(log->contains("cannot play sound \"../beep\": not a valid sound name"));
}

TEST_F(Sources, TheListenerFollowsTheMainCamera) {
  auto camera = [&](const char* name, int depth, Vec3 pos, bool overlay = false, bool enabled = true) {
    SceneObject& o = world->createObject(name);
    o.setPosition(pos);
    auto& c = o.addComponent<Camera>();
    c.depth = depth;
    c.overlay = overlay;
    c.setEnabled(enabled);
    return &o;
  };
  camera("Far", 2, {9, 9, 9});
  SceneObject* main = camera("Main", 0, {1, 2, 3});
  camera("Gun view", -1, {7, 7, 7}, true);
  camera("Off", -5, {8, 8, 8}, false, false);
  main->setEulerAngles({0, 90, 0});
  world->step();
  EXPECT_EQ(backend->listenerPosition(), Vec3(1, 2, 3));
  EXPECT_NEAR(glm::dot(backend->listenerRotation(), main->rotation()), 1, 1e-5);
  main->setPosition({4, 5, 6});
  world->step();
  EXPECT_EQ(backend->listenerPosition(), Vec3(4, 5, 6));
}

TEST_F(Sources, MasterVolumeIsClampedAndPassedOn) {
  const struct { float set, got; } cases[] = {{0.5f, 0.5f}, {-1, 0}, {3, 1}, {std::nanf(""), 1}};
  for (const auto& c : cases) {
    audio->setMasterVolume(c.set);
    EXPECT_FLOAT_EQ(audio->masterVolume(), c.got) << c.set;
    EXPECT_FLOAT_EQ(backend->masterVolume(), c.got) << c.set;
  }
}

TEST_F(Sources, RegisteredSettingsAndOperationsWork) {
  registerAudioComponents(Registry::global());
  const ComponentType* t = Registry::global().find("AudioSource");
  ASSERT_NE(t, nullptr);
  SceneObject& o = world->createObject("Button");
  auto& s = o.addComponent<AudioSource>();
  struct NoRefs : RefResolver {
    SceneObject* object(const std::string&) const override { return nullptr; }
  } none;
  t->setting("clip")->set(s, "tick", none);
  t->setting("pitch")->set(s, 1.5, none);
  EXPECT_EQ(s.clip, SoundRef{"tick"});
  t->operation("PlayOneShot")->call(s, 0);
  t->operation("PlayOneShot")->call(s, 0);
  ASSERT_EQ(backend->plays().size(), 2u);
  EXPECT_FLOAT_EQ(backend->plays()[1].pitch, 1.5f);
  t->operation("Stop")->call(s, 0);
  EXPECT_FALSE(s.isPlaying());
}

TEST_F(Sources, PlayedCommandPrintsSinceTheLastCall) {
  declareCommands(Commands::global(), audioFolder());
  const Command* cmd = Commands::global().find("played");
  ASSERT_NE(cmd, nullptr);
  auto run = [&](World& w) {
    std::ostringstream out;
    CommandContext ctx{w, {}, out, nullptr};
    EXPECT_EQ(cmd->run(ctx).status, CommandResult::Status::Ok);
    return out.str();
  };
  EXPECT_EQ(run(*world), "none\n");
  AudioSource& s = source("Gun");
  s.volume = 0.5f;
  s.setPitch(0.5f);
  s.playOneShot(SoundRef{"beep"});
  s.setPitch(1);
  s.playOneShot(SoundRef{"tick"});
  EXPECT_EQ(run(*world), "beep pitch=0.5 volume=0.5\ntick pitch=1 volume=0.5\n");
  EXPECT_EQ(run(*world), "none\n");

  World bare;
  std::ostringstream out;
  CommandContext ctx{bare, {}, out, nullptr};
  EXPECT_EQ(cmd->run(ctx).status, CommandResult::Status::Failed);
}

}  // namespace
}  // namespace rl

// SPDX-License-Identifier: MIT
// Holding the game: what stands while the world is held and what goes on, and that the game then
// goes on exactly where it stood.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"

namespace rl {
namespace {

// Counts every hook and every routine step, delayed call and removal it sees.
class Counting : public Component {
 public:
  std::map<std::string, int> seen;
  void onStart() override { ++seen["first frame"]; }
  void onUpdate() override { ++seen["per-frame step"]; }
  void onPhysicsStep() override { ++seen["physics step"]; }
  void onInterface() override { ++seen["interface hook"]; }
  void Tick() { ++seen["delayed call"]; }
  Routine ticking() {
    for (;;) {
      co_await wait(0.25);
      ++seen["routine wait"];
    }
  }
  Routine framing() {
    for (;;) {
      co_await nextFrame();
      ++seen["routine frame"];
    }
  }
};

class Steps : public Module {
 public:
  std::map<std::string, int> seen;
  void frameStart(World&) override { ++seen["frame start"]; }
  void physicsStep(World&, double) override { ++seen["physics world"]; }
  void lateStep(World& w) override { seen["late step with time"] += w.deltaTime() > 0 ? 1 : 0; }
};

constexpr double kFrame = 0.05;

struct Held : ::testing::Test {
  static void SetUpTestSuite() {
    Registry::global().add<Counting>("HoldCounting").op("Tick", &Counting::Tick);
  }
  World w{WorldConfig{1, kFrame, ""}};
  Steps& steps = w.addModule(std::make_unique<Steps>());
  Counting& make(const char* name, bool overlay) {
    Counting& c = w.createObject(name).addComponent<Counting>();
    c.setRunsWhileHeld(overlay);
    c.startRoutine(c.ticking());
    c.startRoutine(c.framing());
    return c;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) w.step();
  }
};

TEST_F(Held, TheGameStandsWhatIsOverItGoesOn) {
  Counting& game = make("game", false);
  Counting& overlay = make("overlay", true);
  frames(2);
  auto before = game.seen, overBefore = overlay.seen, modBefore = steps.seen;
  int posted = 0;
  w.holdGame();
  frames(20);  // a second of real time
  w.post([&] { ++posted; });
  w.step();

  struct Row {
    const char* what;
    bool gameGoesOn;
  };
  const Row rows[] = {{"per-frame step", false},
                      {"interface hook", false},
                      {"physics step", false},
                      {"routine wait", false},
                      {"routine frame", false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(game.seen[r.what] > before[r.what], r.gameGoesOn);
    // What runs while held goes on (there are no physics steps at all, for anything).
    EXPECT_EQ(overlay.seen[r.what] > overBefore[r.what], std::string(r.what) != "physics step");
  }
  EXPECT_EQ(steps.seen["frame start"], modBefore["frame start"] + 21);
  EXPECT_EQ(steps.seen["physics world"], modBefore["physics world"]);
  EXPECT_EQ(steps.seen["late step with time"], modBefore["late step with time"]);
  EXPECT_EQ(posted, 1);
}

TEST_F(Held, GameTimeStandsAndTheTimeScaleIsKept) {
  frames(4);
  w.setTimeScale(0.1f);
  w.step();
  const double time = w.time(), play = w.playRealTime(), real = w.realTime();
  w.holdGame();
  w.step();  // the frame that was already running when the hold came would still advance
  for (int i = 0; i < 10; ++i) {
    w.step();
    EXPECT_EQ(w.deltaTime(), 0);
    EXPECT_DOUBLE_EQ(w.unscaledDeltaTime(), kFrame);
  }
  EXPECT_DOUBLE_EQ(w.time(), time);
  EXPECT_DOUBLE_EQ(w.playRealTime(), play);
  EXPECT_NEAR(w.realTime(), real + 11 * kFrame, 1e-9);
  EXPECT_FLOAT_EQ(w.timeScale(), 0.1f);
  w.releaseGame();
  w.step();
  EXPECT_NEAR(w.time(), time + 0.1 * kFrame, 1e-9);
  EXPECT_NEAR(w.deltaTime(), 0.1 * kFrame, 1e-9);
}

TEST_F(Held, HoldsAreCountedAndTakeEffectFromTheNextFrame) {
  w.holdGame();
  w.holdGame();
  w.releaseGame();
  w.step();
  EXPECT_TRUE(w.heldFrame());
  w.releaseGame();
  EXPECT_FALSE(w.gameHeld());
  EXPECT_TRUE(w.heldFrame());  // until the next frame begins
  w.releaseGame();             // one too many: nothing
  w.step();
  EXPECT_FALSE(w.heldFrame());
  w.holdGame();
  EXPECT_TRUE(w.gameHeld());
}

// What the game scheduled before a hold comes due after the same game time as without one.
TEST_F(Held, DelaysRoutinesAndRemovalsResumeWhereTheyStood) {
  auto run = [&](bool hold) {
    World v{WorldConfig{1, kFrame, ""}};
    Counting& c = v.createObject("game").addComponent<Counting>();
    SceneObject& doomed = v.createObject("doomed");
    Ref<SceneObject> gone(&doomed);
    v.step();
    c.callLater("Tick", 0.5);
    c.startRoutine(c.ticking());
    v.remove(&doomed, 0.5);
    // The frame in which each first came due.
    std::map<std::string, int> at;
    for (int f = 0; f < 60; ++f) {
      if (hold && f == 3) v.holdGame();
      if (hold && f == 30) v.releaseGame();
      v.step();
      if (c.seen["delayed call"] && !at.count("call")) at["call"] = f;
      if (c.seen["routine wait"] && !at.count("routine")) at["routine"] = f;
      if (!gone && !at.count("removal")) at["removal"] = f;
    }
    return at;
  };
  const auto plain = run(false), held = run(true);
  for (const char* what : {"call", "routine", "removal"}) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(plain.count(what) && held.count(what));
    EXPECT_EQ(held.at(what) - plain.at(what), 27);  // frames 4..30 were held
  }
}

TEST_F(Held, WhatRunsWhileHeldWaitsRealSeconds) {
  Counting& overlay = make("overlay", true);
  overlay.callLater("Tick", 0.2);
  w.setTimeScale(0.1f);
  w.holdGame();
  frames(3);  // 0.15 s
  EXPECT_EQ(overlay.seen["delayed call"], 0);
  frames(1);  // 0.2 s of real time, game time standing and slowed
  EXPECT_EQ(overlay.seen["delayed call"], 1);
  frames(1);  // the routine's 0.25 s
  EXPECT_EQ(overlay.seen["routine wait"], 1);
}

TEST_F(Held, ComponentsMadeWhileHeldStartWhenTheGameGoesOn) {
  w.holdGame();
  w.step();
  Counting& late = w.createObject("late").addComponent<Counting>();
  Counting& lateOverlay = w.createObject("late overlay").addComponent<Counting>();
  lateOverlay.setRunsWhileHeld(true);
  frames(3);
  EXPECT_EQ(late.seen["first frame"], 0);
  EXPECT_EQ(lateOverlay.seen["first frame"], 1);
  w.releaseGame();
  w.step();
  EXPECT_EQ(late.seen["first frame"], 1);
  EXPECT_EQ(late.seen["per-frame step"], 1);
}

}  // namespace
}  // namespace rl

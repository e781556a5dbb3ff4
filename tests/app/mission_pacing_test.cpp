// SPDX-License-Identifier: MIT
// The pace of the shipped missions with nobody shooting: in every mission an enemy gets through well
// inside the countdown (not in its first fifth, not in its last), a helicopter too where there is
// one, and each mode's missions press harder one after another: the first arrival comes sooner.
// Time runs fast-forward at 1/15 s a frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/setup.h"
#include "enemies/heli_fly.h"
#include "enemies/status_game.h"
#include "mission/game_controller.h"
#include "platform/core/object.h"
#include "state/combat_log.h"
#include "state/level_manager.h"

namespace rl {
namespace {

namespace fs = std::filesystem;

constexpr int kMissions = 11;
constexpr double kFrameTime = 1.0 / 15;
constexpr float kEarliest = 0.2f;  // of the countdown
constexpr float kLatest = 0.8f;

struct Pace {
  float limit = 0;
  float first = -1;  // seconds of the countdown gone at the first arrival; -1 none
  float heli = -1;   // the same for the first helicopter
  bool hasHeli = false;
  std::string state;
};

// One mission played with nobody shooting, until an enemy got through (and a helicopter, when the
// level has one) or the countdown ran out.
Pace playUnshot(const std::string& scene, int mission) {
  const fs::path dir = fs::path(RL_BINARY_DIR) / "tests" / "app" / "mission-pacing";
  fs::create_directories(dir);
  AppOptions o;
  o.headless = true;
  o.frameTime = kFrameTime;
  o.prefsPath = (dir / "prefs.db").string();
  fs::remove(o.prefsPath);
  World w(worldConfigFor(o));
  EXPECT_EQ(setupWorld(w, o), std::vector<std::string>{});
  LevelManager::levelLoaded(w) = mission;
  w.openScene(scene);
  w.step();  // the scene opens
  w.step();  // its first frame: the controller has taken its time limit
  Pace p;
  GameController* g = w.findComponent<GameController>();
  if (!g || g->levelIndex() != mission) {
    ADD_FAILURE() << scene << " did not open mission " << mission;
    return p;
  }
  p.limit = g->startTime();
  std::vector<StatusGame*> enemies;
  g->levels[mission]->getComponentsInChildren(enemies);
  for (StatusGame* s : enemies) p.hasHeli = p.hasHeli || s->object().getComponent<HeliFly>();

  uint64_t seen = 0;
  const int frames = static_cast<int>(p.limit / kFrameTime) + 2;
  for (int i = 0; i < frames && g->timerToClear > 0; ++i) {
    w.step();
    CombatLog::of(w).since(seen, [&](const CombatEvent& e) {
      seen = e.serial;
      if (e.type == CombatEvent::Type::Escape && e.kind == "Heli" && p.heli < 0)
        p.heli = g->startTime() - g->timerToClear;
    });
    if (g->firstArrival() >= 0 && (!p.hasHeli || p.heli >= 0)) break;
  }
  p.first = g->firstArrival();
  switch (g->state()) {
    case GameController::State::Failed:
      p.state = "failed";
      break;
    case GameController::State::Succeeded:
      p.state = "succeeded";
      break;
    default:
      p.state = "playing";
  }
  return p;
}

class MissionPacing : public ::testing::TestWithParam<const char*> {};

TEST_P(MissionPacing, AnUnshotEnemyGetsThroughInsideTheCountdownAndSoonerMissionByMission) {
  std::vector<Pace> all;
  for (int m = 0; m < kMissions; ++m) all.push_back(playUnshot(GetParam(), m));
  for (int m = 0; m < kMissions; ++m) {
    const Pace& p = all[m];
    SCOPED_TRACE("mission " + std::to_string(m + 1));
    ASSERT_GT(p.limit, 0);
    // Lost to an enemy getting through, not to the clock.
    EXPECT_EQ(p.state, "failed");
    EXPECT_GE(p.first, kEarliest * p.limit);
    EXPECT_LE(p.first, kLatest * p.limit);
    if (p.hasHeli) {
      EXPECT_GE(p.heli, kEarliest * p.limit) << "the helicopter comes too soon (or never)";
      EXPECT_LE(p.heli, kLatest * p.limit);
    }
    // Each mission presses harder than the one before.
    if (m > 0) {
      EXPECT_LT(p.first, all[m - 1].first);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Scenes, MissionPacing, ::testing::Values("Game Play", "City"), [](const auto& info) {
  return std::string(info.param[0] == 'G' ? "GamePlay" : "City");
});

}  // namespace
}  // namespace rl

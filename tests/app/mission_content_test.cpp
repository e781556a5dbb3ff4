// SPDX-License-Identifier: MIT
// The shipped mission scenes, every level switched on: each hit zone damages the enemy it sits on
// (enemies live under level objects, so "the top of the hierarchy" would be the level), every path
// enemy walks a path that ends at the tower and does not loop, and a level with a helicopter has the
// trigger that fails the mission when it arrives; navigation agents stand where they can walk to the base.
#include <gtest/gtest.h>

#include <filesystem>
#include <glm/geometric.hpp>

#include "app/setup.h"
#include "enemies/heli_fly.h"
#include "enemies/level_failure_for_heli.h"
#include "enemies/status_game.h"
#include "mission/game_controller.h"
#include "platform/core/object.h"
#include "platform/kit/kit.h"
#include "platform/nav/nav_agent.h"
#include "platform/paths/path_follower.h"
#include "state/level_manager.h"

namespace rl {
namespace {

namespace fs = std::filesystem;

// The tower stands at the origin; a path ends at its foot.
constexpr float kBaseReach = 10;

class MissionContent : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    const fs::path dir = fs::path(RL_BINARY_DIR) / "tests" / "app" / "mission-content";
    fs::create_directories(dir);
    AppOptions o;
    o.headless = true;
    o.prefsPath = (dir / (std::string(GetParam()) + ".db")).string();
    fs::remove(o.prefsPath);
    world = std::make_unique<World>(worldConfigFor(o));
    ASSERT_EQ(setupWorld(*world, o), std::vector<std::string>{});
    world->openScene(std::string(GetParam()));
    world->step();
    ASSERT_EQ(world->sceneName(), GetParam());
  }
  void TearDown() override { world.reset(); }
  std::unique_ptr<World> world;
};

TEST_P(MissionContent, EveryLevelHitsItsOwnEnemiesAndEndsItsPathsAtTheTower) {
  GameController* g = world->findComponent<GameController>();
  ASSERT_TRUE(g);
  ASSERT_EQ(g->levels.size(), 11u);
  for (const Ref<SceneObject>& ref : g->levels) ref->setActive(true);
  world->step();

  for (size_t i = 0; i < g->levels.size(); ++i) {
    SceneObject& level = *g->levels[i];
    SCOPED_TRACE(level.name());
    std::vector<StatusGame*> enemies;
    level.getComponentsInChildren(enemies);
    EXPECT_FALSE(enemies.empty());
    bool heli = false;
    for (StatusGame* s : enemies) {
      SceneObject& e = s->object();
      SCOPED_TRACE(e.name());
      std::vector<HitReceiver*> zones;
      e.getComponentsInChildren(zones);
      EXPECT_FALSE(zones.empty());
      for (const HitReceiver* z : zones)
        EXPECT_EQ(z->root.get(), &e) << z->object().name() << " damages "
                                     << (z->root ? z->root->name() : std::string("nothing"));
      if (const PathFollower* f = e.getComponent<PathFollower>()) {
        EXPECT_EQ(f->loopType, "none");
        ASSERT_TRUE(f->path);
        const Vec3 end = f->path->point(f->path->count() - 1);
        EXPECT_LT(glm::length(Vec2(end.x, end.z)), kBaseReach);
      }
      if (const NavAgent* a = e.getComponent<NavAgent>()) {
        EXPECT_TRUE(a->onMesh());
        EXPECT_FALSE(a->unreachable());
      }
      heli = heli || e.getComponent<HeliFly>();
    }
    std::vector<LevelFailureForHeli*> triggers;
    level.getComponentsInChildren(triggers);
    EXPECT_EQ(triggers.empty(), !heli);
  }
}

INSTANTIATE_TEST_SUITE_P(Scenes, MissionContent, ::testing::Values("Game Play", "City"),
                         [](const auto& info) {
                           return std::string(info.param[0] == 'G' ? "GamePlay" : "City");
                         });

}  // namespace
}  // namespace rl

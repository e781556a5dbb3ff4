// SPDX-License-Identifier: MIT
// The autoplay bot's judgement: which enemies it can see from the tower, how soon each would get
// through, and which one it shoots first.
#include <gtest/gtest.h>

#include <memory>

#include "enemies/enemies.h"
#include "enemies/heli_fly.h"
#include "enemies/level_failure_for_heli.h"
#include "enemies/path_end.h"
#include "enemies/status_game.h"
#include "mission/autoplay.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/paths/path_follower.h"
#include "platform/paths/paths.h"
#include "platform/physics/physics.h"
#include "state/level_manager.h"

namespace rl {
namespace {

using Sighting = Autoplay::Sighting;
constexpr float kNever = Autoplay::kNever;

TEST(AutoplayChoice, InSightThenSoonestThroughThenNearest) {
  World w;
  SceneObject* const a = &w.createObject("A");
  SceneObject* const b = &w.createObject("B");
  SceneObject* const c = &w.createObject("C");
  auto at = [](SceneObject* e, float distance, float left, bool sight) {
    Sighting s;
    s.enemy = e;
    s.distance = distance;
    s.secondsLeft = left;
    s.inSight = sight;
    return s;
  };
  struct Case {
    const char* what;
    std::vector<Sighting> all;
    const SceneObject* keep;
    const SceneObject* want;
  };
  const Case cases[] = {
      {"nothing in sight", {at(a, 50, 10, false), at(b, 80, kNever, false)}, nullptr, nullptr},
      {"the one that gets through first, though farther",
       {at(a, 50, 60, true), at(b, 200, 20, true)},
       nullptr,
       b},
      {"a hidden runner does not draw the aim", {at(a, 50, 5, false), at(b, 200, 90, true)}, nullptr, b},
      {"wanderers only: the nearest", {at(a, 90, kNever, true), at(b, 40, kNever, true)}, nullptr, b},
      {"one on its way in before any wanderer", {at(a, 20, kNever, true), at(b, 300, 250, true)}, nullptr, b},
      {"the target kept while about as urgent", {at(a, 50, 23, true), at(b, 60, 20, true)}, a, a},
      {"dropped for one much more urgent", {at(a, 50, 60, true), at(b, 60, 20, true)}, a, b},
      {"dropped once out of sight", {at(a, 50, 20, false), at(b, 60, 40, true)}, a, b},
      {"a wanderer kept among wanderers", {at(a, 90, kNever, true), at(b, 40, kNever, true)}, a, a},
      {"a wanderer dropped for one on its way in", {at(a, 20, kNever, true), at(c, 300, 250, true)}, a, c},
  };
  for (const Case& k : cases) {
    const Sighting* got = Autoplay::choose(k.all, k.keep);
    EXPECT_EQ(got ? got->enemy : nullptr, k.want) << k.what;
  }
}

// A flat field with the player's eye at 10 m over the origin.
class AutoplaySurvey : public ::testing::Test {
 protected:
  static constexpr Vec3 kEye{0, 10, 0};
  AutoplaySurvey() {
    WorldConfig cfg;
    cfg.frameTime = 0.02;
    w = std::make_unique<World>(cfg);
    installPhysics(*w);
    installPaths(*w);
    installEnemies(*w);
    SceneEntry e;
    e.index = 3;
    e.name = "Field";
    w->openSceneNow(e);
    player = &w->createObject("Player");
    player->setTag("Player");
    player->setPosition(kEye);
  }
  ~AutoplaySurvey() override { w.reset(); }
  SceneObject& enemy(const char* name, Vec3 at) {
    SceneObject& o = w->createObject(name);
    o.setTag("Enemy");
    o.setPosition(at);
    o.addComponent<StatusGame>();
    o.addComponent<BoxCollider>().size = Vec3(1, 2, 1);
    return o;
  }
  const Sighting& of(const std::vector<Sighting>& all, const SceneObject& e) {
    for (const Sighting& s : all)
      if (s.enemy == &e) return s;
    ADD_FAILURE() << e.name() << " not surveyed";
    return all.front();
  }
  std::unique_ptr<World> w;
  SceneObject* player = nullptr;
};

TEST_F(AutoplaySurvey, SightAndTimeToGetThrough) {
  w->beginBatch();
  // 60 m straight in to the tower at 3 m/s: 20 s.
  SceneObject& route = w->createObject("Route");
  for (int i = 0; i < 3; ++i)
    w->createObject("W" + std::to_string(i), &route).setPosition(Vec3(0, 0, -60 + 30 * i));
  route.addComponent<WaypointPath>().smooth = false;
  SceneObject& runner = enemy("Soldier Runner", Vec3(0, 0, -60));
  auto& f = runner.addComponent<PathFollower>();
  f.path = route.getComponent<WaypointPath>();
  f.speed = 3;
  f.loopType = "none";
  // The same walk round and round never gets through.
  SceneObject& patrol = enemy("Soldier Patrol", Vec3(10, 0, -60));
  auto& p = patrol.addComponent<PathFollower>();
  p.path = route.getComponent<WaypointPath>();
  p.loopType = "loop";
  p.startWaypoint = 1;
  SceneObject& hidden = enemy("Soldier Hidden", Vec3(40, 0, -40));
  SceneObject& wall = w->createObject("Wall");
  wall.setPosition(Vec3(20, 6, -20));
  wall.addComponent<BoxCollider>().size = Vec3(6, 12, 6);
  // At its flying height 100 m out at 10 m/s, with a trigger 60 m wide round the player: its wreck
  // would drift in if shot later than (100 - 30 - its length 10) / 10 - 3 s from now.
  SceneObject& heli = enemy("Heli", Vec3(0, 40, 100));
  auto& h = heli.addComponent<HeliFly>();
  h.flyingHeight = 40;
  h.moveSpeed = 10;
  SceneObject& trigger = w->createObject("Failure Trigger");
  trigger.addComponent<BoxCollider>().size = Vec3(60, 80, 60);
  trigger.getComponent<BoxCollider>()->isTrigger = true;
  trigger.addComponent<LevelFailureForHeli>();
  w->endBatch();
  w->step();

  const auto all = Autoplay::survey(*w, kEye);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_NEAR(of(all, runner).secondsLeft, 20, 0.1);
  EXPECT_TRUE(of(all, runner).inSight);
  EXPECT_EQ(of(all, patrol).secondsLeft, kNever);
  EXPECT_FALSE(of(all, hidden).inSight);
  EXPECT_EQ(of(all, hidden).secondsLeft, kNever);
  EXPECT_NEAR(of(all, heli).secondsLeft, 3, 0.1);
  EXPECT_TRUE(of(all, heli).inSight);

  // Without a trigger a helicopter cannot fail the mission; a dead enemy is not surveyed.
  w->remove(&trigger);
  runner.getComponent<StatusGame>()->hp = 0;
  w->step();
  const auto later = Autoplay::survey(*w, kEye);
  EXPECT_EQ(later.size(), 3u);
  EXPECT_EQ(of(later, heli).secondsLeft, kNever);
}

}  // namespace
}  // namespace rl

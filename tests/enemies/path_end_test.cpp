// SPDX-License-Identifier: MIT
// The end of a path: only "none" lets an enemy through; it fails the mission and is held out of sight
// until a revival sends it back to where it set out (a helicopter at the failure trigger too).
#include <gtest/gtest.h>

#include "enemies_fixture.h"

namespace rl::test {
namespace {

class PathEndTest : public EnemyWorld {};

TEST_F(PathEndTest, OnlyAPathThatDoesNotLoopLetsTheEnemyThrough) {
  struct Case {
    const char* loop;
    bool through;
  };
  const Case cases[] = {
      {"none", true}, {"loop", false}, {"pingPong", false}, {"random", false}, {"yoyo", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loop);
    fresh();
    WaypointPath& p = path(30);
    SceneObject& e = make("Soldier");
    e.setTag("Enemy");
    follow(e, p, c.loop, 10);
    e.addComponent<StatusGame>();
    Ref<SceneObject> enemy = &e;
    seconds(2.9);
    EXPECT_TRUE(enemy);
    EXPECT_FALSE(PathEnd::Failed(*world));
    // 3 s to the last waypoint; then several more passes.
    seconds(0.2);
    ASSERT_TRUE(enemy) << "held, not removed: it is not dealt with";
    EXPECT_EQ(!enemy->active(), c.through) << "hidden the frame it arrives";
    EXPECT_EQ(PathEnd::Failed(*world), c.through);
    EXPECT_EQ(escapedEnemies(*world), c.through ? 1 : 0);
    seconds(20);
    EXPECT_EQ(PathEnd::Failed(*world), c.through);
  }
}

TEST_F(PathEndTest, TheEnemiesThatGotThroughComeBackFromWhereTheySetOut) {
  WaypointPath& p = path(30);
  world->beginBatch();
  SceneObject& walker = make("Soldier");
  walker.setTag("Enemy");
  PathFollower& f = follow(walker, p, "none", 10);
  f.startWaypoint = 1;
  walker.addComponent<StatusGame>();
  world->endBatch();
  make("Player", nullptr, Vec3(0, 50, -100)).setTag("Player");
  failureTrigger(Vec3(0, 50, 0));
  world->beginBatch();
  SceneObject& heli = make("Heli", nullptr, Vec3(0, 50, 40));
  heli.setTag("Enemy");
  heli.addComponent<RigidBody>().isKinematic = true;
  make("Body", &heli).addComponent<BoxCollider>().size = Vec3(2, 2, 6);
  heli.addComponent<StatusGame>();
  HeliFly& fly = heli.addComponent<HeliFly>();
  fly.moveSpeed = 30;
  fly.flyingHeight = 0;
  world->endBatch();
  const Quat heliTurn = heli.rotation();
  seconds(3);
  ASSERT_TRUE(PathEnd::Failed(*world));
  EXPECT_FALSE(walker.active());
  EXPECT_FALSE(heli.active()) << "the helicopter at the trigger got through as well";
  EXPECT_EQ(escapedEnemies(*world), 2);
  EXPECT_EQ(world->countWithTag("Enemy"), 0u);

  EXPECT_EQ(returnEscaped(*world), 2);
  EXPECT_EQ(escapedEnemies(*world), 0);
  EXPECT_TRUE(walker.active());
  EXPECT_EQ(f.waypoint(), 1) << "its own start waypoint";
  EXPECT_FALSE(f.stopped());
  EXPECT_NEAR(glm::distance(walker.position(), Vec3(0, 0, -10)), 0, 1e-3);
  EXPECT_TRUE(heli.active());
  EXPECT_NEAR(glm::distance(heli.position(), Vec3(0, 50, 40)), 0, 1e-3);
  EXPECT_NEAR(std::abs(glm::dot(heli.rotation(), heliTurn)), 1, 1e-5);
  EXPECT_EQ(world->countWithTag("Enemy"), 2u);
  // They come again: the mission can be failed by them once more.
  PathEnd::Failed(*world) = false;
  seconds(3);
  EXPECT_TRUE(PathEnd::Failed(*world));
  EXPECT_EQ(escapedEnemies(*world), 2);
}

TEST_F(PathEndTest, SomethingThatIsNoEnemyStopsAtTheEndWithoutFailingTheMission) {
  WaypointPath& p = path(30);
  SceneObject& cart = make("Supply Cart");
  PathFollower& f = follow(cart, p, "none", 10);
  Ref<SceneObject> alive = &cart;
  seconds(4);
  EXPECT_TRUE(alive);
  EXPECT_TRUE(f.stopped());
  EXPECT_NEAR(glm::distance(cart.position(), Vec3(0, 0, -30)), 0, 1e-3);
  EXPECT_FALSE(PathEnd::Failed(*world));
}

TEST_F(PathEndTest, AnEnemyKilledOnItsPathCannotFailTheMissionUnlessItKeepsFlying) {
  struct Case {
    const char* name;
    int mission;
    bool fails;
  };
  const Case cases[] = {
      {"Soldier", 5, false},
      {"Tank", 5, false},
      {"Heli", 2, false},
      // Missions 4 to 7: a dying helicopter is not stopped and gets through within its 3 seconds.
      {"Heli", 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " in mission " << c.mission);
    fresh();
    LevelManager::levelLoaded(*world) = c.mission;
    WaypointPath& p = path(30);
    world->beginBatch();
    SceneObject& e = make(c.name);
    e.setTag("Enemy");
    follow(e, p, "none", 10);
    StatusGame& s = e.addComponent<StatusGame>();
    world->endBatch();
    seconds(1);
    s.ApplyDamage(100, Vec3(0), -1);
    seconds(5);
    EXPECT_EQ(PathEnd::Failed(*world), c.fails);
    EXPECT_EQ(escapedEnemies(*world), 0) << "a dying enemy is dealt with: nothing comes back";
  }
}

TEST_F(PathEndTest, APausedFollowerResumesOnlyWhenToldOrWhenItsTimeIsUp) {
  WaypointPath& p = path(100);
  SceneObject& a = make("Soldier A");
  PathFollower& timed = follow(a, p, "none", 10);
  SceneObject& b = make("Soldier B");
  PathFollower& held = follow(b, p, "none", 10);
  frames(1);
  timed.Pause(1);
  held.Pause(0);
  const Vec3 aAt = a.position(), bAt = b.position();
  seconds(0.9);
  EXPECT_EQ(a.position(), aAt);
  seconds(0.3);
  EXPECT_NE(a.position(), aAt);
  seconds(20);
  EXPECT_EQ(b.position(), bAt) << "paused with 0 seconds: until resumed";
  held.Resume();
  seconds(0.5);
  EXPECT_NE(b.position(), bAt);
}

}  // namespace
}  // namespace rl::test

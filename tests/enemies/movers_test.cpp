// SPDX-License-Identifier: MIT
// The movers: the climbing and attacking helicopter, the wandering soldier, the failure trigger and
// the per-frame spinners.
#include <gtest/gtest.h>

#include <cmath>

#include "enemies_fixture.h"

namespace rl::test {
namespace {

class MoverTest : public EnemyWorld {};

TEST_F(MoverTest, AHelicopterClimbsToItsHeightFirstUnlessItDestroysItself) {
  struct Case {
    const char* what;
    float startY;
    bool autoDestroy;
    float yAfter1s;
    bool advancedIn1s;  // moved towards the player on the ground plane
  };
  const Case cases[] = {
      {"above its height: flies at once", 150, false, 150, true},
      {"at its height: flies at once", 100, false, 100, true},
      {"on the ground: climbs 5 a second, nothing else", 0, false, 5, false},
      {"AutoDestroy: never climbs, steers at its height", 0, true, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    SceneObject& player = make("Player", nullptr, Vec3(0, 10, 0));
    player.setTag("Player");
    SceneObject& h = make("Heli", nullptr, Vec3(200, c.startY, 0));
    // Facing away from the player: it must turn before it gets closer.
    h.setForward(Vec3(0, 0, -1));
    auto& f = h.addComponent<HeliFly>();
    f.AutoDestroy = c.autoDestroy;
    f.moveSpeed = 20;
    seconds(1);
    EXPECT_NEAR(h.position().y, c.yAfter1s, 1e-3);
    const float flat = glm::length(Vec2(h.position().x, h.position().z));
    EXPECT_EQ(flat < 199.9f, c.advancedIn1s) << "distance " << flat;
    EXPECT_EQ(f.targetObject(), &player);
  }
}

TEST_F(MoverTest, FromTheGroundTheClimbTakesTwentySecondsThenItFliesAtThePlayer) {
  make("Player", nullptr, Vec3(0, 0, 0)).setTag("Player");
  SceneObject& h = make("Heli", nullptr, Vec3(300, 0, 0));
  h.addComponent<HeliFly>().moveSpeed = 10;
  seconds(19.9);
  EXPECT_LT(h.position().y, 100);
  EXPECT_NEAR(h.position().x, 300, 1e-3);
  seconds(0.2);
  EXPECT_GE(h.position().y, 100);
  seconds(10);
  EXPECT_NEAR(h.position().y, 100, 0.5f) << "it flies level";
  EXPECT_LT(h.position().x, 300 - 50) << "and towards the player";
  // Turned to face it on the horizontal plane.
  EXPECT_GT(glm::dot(h.forward(), Vec3(-1, 0, 0)), 0.99f);
}

TEST_F(MoverTest, AnAutoDestroyHelicopterGoesFiftySecondsAfterItsFirstFrame) {
  SceneObject& h = make("Heli", nullptr, Vec3(0, 20, 0));
  h.addComponent<HeliFly>().AutoDestroy = true;
  Ref<SceneObject> heli = &h;
  seconds(49.9);
  EXPECT_TRUE(heli);
  seconds(0.2);
  EXPECT_FALSE(heli);
}

TEST_F(MoverTest, WithoutAPlayerAHelicopterClimbsButNeitherTurnsNorAdvances) {
  SceneObject& h = make("Heli", nullptr, Vec3(5, 99, 5));
  const Quat rot = h.rotation();
  h.addComponent<HeliFly>();
  seconds(2);
  EXPECT_NEAR(h.position().y, 100, 0.2f);
  EXPECT_EQ(Vec2(h.position().x, h.position().z), Vec2(5, 5));
  EXPECT_EQ(h.rotation(), rot);
}

TEST_F(MoverTest, AWanderingSoldierKeepsItsTargetUntilItThinksAgain) {
  SceneObject& s = make("Soldier", nullptr, Vec3(0, 2, 0));
  auto& e = s.addComponent<Enemy>();
  e.timethink = 300;
  e.targetPosition = Vec3(30, 0, 40);
  e.Speed = 4;
  frames(300);
  EXPECT_EQ(e.targetPosition, Vec3(30, 2, 40)) << "kept, at its own height";
  EXPECT_EQ(e.timethink, 0);
  // 300 frames of 0.02 s at 4 a second: 24 of the 50 to go, walking level.
  EXPECT_NEAR(glm::length(s.position() - Vec3(0, 2, 0)), 24, 1e-2);
  EXPECT_FLOAT_EQ(s.position().y, 2);
  EXPECT_GT(glm::dot(s.forward(), glm::normalize(Vec3(30, 0, 40))), 0.999f);

  // Thinks again: a new target in the field, the next think 100 to 499 frames away.
  frames(1);
  EXPECT_NE(e.targetPosition, Vec3(30, 2, 40));
  EXPECT_GE(e.timethink, 100);
  EXPECT_LE(e.timethink, 499);
  for (float v : {e.targetPosition.x, e.targetPosition.z}) {
    EXPECT_GE(v, -200);
    EXPECT_LE(v, 199);
    EXPECT_EQ(v, std::floor(v));
  }
}

TEST_F(MoverTest, AWanderingSoldierStopsOnItsTargetWithoutOvershooting) {
  SceneObject& s = make("Soldier");
  auto& e = s.addComponent<Enemy>();
  e.timethink = 1000;
  e.targetPosition = Vec3(1, 0, 0);
  e.Speed = 3;
  frames(50);
  EXPECT_EQ(s.position(), Vec3(1, 0, 0));
}

TEST_F(MoverTest, AWanderingSoldierKeepsItsRunCyclePlaying) {
  auto clip = std::make_shared<AnimClip>();
  clip->name = "Run";
  clip->duration = 0.8f;
  SceneObject& s = make("Soldier");
  SceneObject& model = make("Model", &s);
  auto& player = model.addComponent<ClipPlayer>();
  player.playOnStart = false;
  player.addState("Idle", clip);
  player.addState("Run", clip);
  auto& e = s.addComponent<Enemy>();
  e.Myself = &model;
  frames(10);
  EXPECT_TRUE(player.isPlaying("Run"));
  // Something else plays: the next frames fade back to "Run".
  player.play("Idle");
  frames(30);
  EXPECT_EQ(player.currentState(), "Run");
  EXPECT_FALSE(player.isPlaying("Idle"));
}

TEST_F(MoverTest, OnlyAnObjectNamedExactlyHeliFailsTheMissionAtTheTrigger) {
  struct Case {
    const char* name;
    bool fails;
  };
  const Case cases[] = {{"Heli", true}, {"Heli2", false}, {"Enemy Heli", false}, {"heli", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    PathEnd::Failed(*world) = true;
    world->setTimeScale(0.1f);
    make("Player", nullptr, Vec3(0, 50, -100)).setTag("Player");
    failureTrigger(Vec3(0, 50, 0));
    frames(1);
    EXPECT_FALSE(PathEnd::Failed(*world)) << "cleared before its first frame";
    EXPECT_EQ(world->timeScale(), 1);

    SceneObject& h = make(c.name, nullptr, Vec3(0, 50, 40));
    h.addComponent<RigidBody>().isKinematic = true;
    make("Body", &h).addComponent<BoxCollider>().size = Vec3(2, 2, 6);
    h.addComponent<HeliFly>().moveSpeed = 30;
    h.getComponent<HeliFly>()->flyingHeight = 0;
    seconds(3);
    EXPECT_LT(h.position().z, 10) << "it reached the trigger";
    EXPECT_EQ(PathEnd::Failed(*world), c.fails);
  }
}

TEST_F(MoverTest, TheSpinnersTurnByFixedAnglesPerFrameWhateverTheFrameTime) {
  SceneObject& dish = make("Dish");
  dish.addComponent<Rotate>();
  SceneObject& rotor = make("Rotor");
  rotor.addComponent<RotateWing>();
  frames(4);
  world->step(0.1);
  // Five frames: 2.5 and 5000 (= 320 after whole turns) degrees about the up axis.
  EXPECT_NEAR(std::abs(glm::dot(dish.rotation(), glm::angleAxis(glm::radians(2.5f), kUp))), 1, 1e-6);
  EXPECT_NEAR(std::abs(glm::dot(rotor.rotation(), glm::angleAxis(glm::radians(320.0f), kUp))), 1, 1e-5);
}

}  // namespace
}  // namespace rl::test

namespace rl::test {
namespace {

class DestinationTest : public EnemyWorld {
 protected:
  // A 40 m floor with a 20 m wall across the way from z = 15 to z = -15.
  void yard() {
    SceneObject& floor = make("Floor", nullptr, Vec3(0, -0.5f, 0));
    floor.addComponent<BoxCollider>().size = Vec3(40, 1, 40);
    SceneObject& wall = make("Wall", nullptr, Vec3(0, 1, 0));
    wall.addComponent<BoxCollider>().size = Vec3(1, 2, 20);
  }
  SceneObject& walker(Vec3 at, SceneObject* target, bool withAgent = true) {
    world->beginBatch();
    SceneObject& o = make("Soldier Nav", nullptr, at);
    if (withAgent) o.addComponent<NavAgent>().speed = 4;
    o.addComponent<DestinationController>().target = target;
    world->endBatch();
    return o;
  }
};

TEST_F(DestinationTest, TheAgentWalksRoundTheWallToTheTargetAndFollowsItWhenItMoves) {
  yard();
  SceneObject& target = make("Target", nullptr, Vec3(8, 0, 0));
  SceneObject& w = walker(Vec3(-8, 0, 0), &target);
  seconds(12);
  EXPECT_LT(glm::distance(Vec2(w.position().x, w.position().z), Vec2(8, 0)), 0.6f);
  EXPECT_TRUE(w.getComponent<NavAgent>()->arrived());
  target.setPosition(Vec3(8, 0, 12));
  seconds(5);
  EXPECT_LT(glm::distance(Vec2(w.position().x, w.position().z), Vec2(8, 12)), 0.6f);
}

TEST_F(DestinationTest, WithoutATargetOrAnAgentNothingMoves) {
  yard();
  SceneObject& target = make("Target", nullptr, Vec3(8, 0, 0));
  SceneObject& noTarget = walker(Vec3(-8, 0, 0), nullptr);
  SceneObject& noAgent = walker(Vec3(-8, 0, 5), &target, false);
  seconds(3);
  EXPECT_NEAR(glm::distance(Vec2(noTarget.position().x, noTarget.position().z), Vec2(-8, 0)), 0, 1e-3);
  EXPECT_EQ(noAgent.position(), Vec3(-8, 0, 5));
  EXPECT_FALSE(noTarget.getComponent<NavAgent>()->hasDestination());
}

}  // namespace
}  // namespace rl::test

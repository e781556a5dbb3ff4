// SPDX-License-Identifier: MIT
// Contact begins: once per begin to every live component on both objects, naming the other object;
// again after the objects part; triggers, moved colliders and colliders that leave.
#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace rl::testing {
namespace {

using Names = std::vector<std::string>;

// A ball dropped from 3 m onto a ground slab whose top is at y = 0.5.
class DropTest : public PhysicsTest {
 protected:
  SceneObject& ground = at("ground", {0, 0, 0});
  SceneObject& ball = at("ball", {0, 3, 0});
  ContactLog* groundLog = nullptr;
  ContactLog* ballLog = nullptr;
  RigidBody* body = nullptr;

  void SetUp() override {
    box(ground, {20, 1, 20});
    groundLog = &ground.addComponent<ContactLog>();
    sphere(ball, 0.5f);
    body = &ball.addComponent<RigidBody>();
    ballLog = &ball.addComponent<ContactLog>();
  }
};

TEST_F(DropTest, LandingIsReportedOnceToEachSide) {
  double landedAt = -1;
  struct Clock : Component {
    double* at;
    void onCollision(const Collision&) override {
      if (*at < 0) *at = world().time();
    }
  };
  ball.addComponent<Clock>().at = &landedAt;
  steps(250);  // five seconds: falls, lands, settles, sleeps
  EXPECT_EQ(groundLog->others(), Names{"ball"});
  EXPECT_EQ(ballLog->others(), Names{"ground"});
  // Falling 2 m takes sqrt(2 * 2 / 9.81) s.
  EXPECT_NEAR(landedAt, std::sqrt(4 / 9.81), 0.03);
  EXPECT_NEAR(ball.position().y, 1, 0.02f);
  ASSERT_EQ(ballLog->hits.size(), 1u);
  // Each side's normal points away from the other object; the point is where they meet.
  EXPECT_NEAR(ballLog->hits[0].normal.y, 1, 1e-3f);
  EXPECT_NEAR(groundLog->hits[0].normal.y, -1, 1e-3f);
  // Found after the step that brought them together: up to one step's fall (6 m/s * 0.02 s) deep.
  EXPECT_NEAR(ballLog->hits[0].point.y, 0.5f, 0.07f);
  EXPECT_NEAR(ballLog->hits[0].point.x, 0, 0.02f);
}

TEST_F(DropTest, PartingAndLandingAgainCountsAgain) {
  steps(100);
  ASSERT_EQ(ballLog->hits.size(), 1u);
  body->setVelocity({0, 4, 0});  // up and away, about 0.8 m
  steps(20);
  EXPECT_GT(ball.position().y, 1.3f);
  EXPECT_EQ(ballLog->hits.size(), 1u) << "in the air";
  steps(100);
  EXPECT_EQ(ballLog->others(), (Names{"ground", "ground"}));
  EXPECT_EQ(groundLog->others(), (Names{"ball", "ball"}));
}

TEST_F(DropTest, RollingAlongTheGroundStaysOneContact) {
  steps(60);
  body->setVelocity({3, 0, 0});
  steps(100);
  EXPECT_GT(ball.position().x, 2);
  EXPECT_EQ(ballLog->hits.size(), 1u);
}

TEST_F(DropTest, OnlyLiveComponentsHear) {
  auto& second = ball.addComponent<ContactLog>();
  auto& off = ball.addComponent<ContactLog>();
  off.setEnabled(false);
  steps(60);
  EXPECT_EQ(second.others(), Names{"ground"});
  EXPECT_TRUE(off.hits.empty());
}

TEST_F(DropTest, LeavingAndComingBackWhileTouchingIsANewContact) {
  steps(100);
  ASSERT_EQ(ballLog->hits.size(), 1u);
  ball.setActive(false);
  steps(2);
  ball.setActive(true);
  steps(5);
  EXPECT_EQ(ballLog->others(), (Names{"ground", "ground"}));
}

TEST_F(DropTest, ReceiverMayRemoveThingsWhileHearing) {
  // Removing its own object and a component of the other from inside the hook must not disturb the
  // rest of the delivery.
  struct Wrecker : Component {
    void onCollision(const Collision& c) override {
      world().remove(&object());
      if (c.other) world().removeComponent(c.other->getComponent<BoxCollider>());
    }
  };
  ball.addComponent<Wrecker>();
  steps(60);
  EXPECT_EQ(groundLog->others(), Names{"ball"});
  EXPECT_TRUE(phys.raycastAll({0, 10, 0}, {0, -1, 0}, 20).empty());
}

TEST_F(PhysicsTest, TriggerHearsWhatPassesThroughWithoutStoppingIt) {
  SceneObject& zone = at("zone", {0, 2, 0});
  box(zone, {4, 0.5f, 4}).isTrigger = true;
  auto& zoneLog = zone.addComponent<ContactLog>();
  SceneObject& ball = at("ball", {0, 4, 0});
  sphere(ball, 0.25f);
  auto& body = ball.addComponent<RigidBody>();
  auto& ballLog = ball.addComponent<ContactLog>();
  steps(40);  // 0.8 s: falls 3.1 m, through the zone
  EXPECT_EQ(zoneLog.others(), Names{"ball"});
  EXPECT_EQ(ballLog.others(), Names{"zone"});
  EXPECT_NEAR(body.velocity().y, -9.81f * 0.8f, 0.1f) << "never slowed";
  EXPECT_LT(ball.position().y, 1.2f);
}

TEST_F(PhysicsTest, StillThingsDoNotTouchEachOther) {
  // A trigger on the ground and a crate inside it: nothing moves, nothing is reported.
  box(at("ground", {0, 0, 0}), {20, 1, 20});
  SceneObject& zone = at("zone", {0, 1, 0});
  box(zone, {4, 2, 4}).isTrigger = true;
  auto& zoneLog = zone.addComponent<ContactLog>();
  box(at("crate", {0, 1, 0}), {1, 1, 1});
  steps(20);
  EXPECT_TRUE(zoneLog.hits.empty()) << zoneLog.others().front();
}

TEST_F(PhysicsTest, ColliderMovedByCodeEntersATrigger) {
  // A helicopter without a rigid body flown by setting its position: it still reaches the trigger.
  SceneObject& zone = at("zone", {10, 5, 0});
  box(zone, {2, 10, 10}).isTrigger = true;
  auto& zoneLog = zone.addComponent<ContactLog>();
  SceneObject& heli = at("Heli01", {0, 5, 0});
  box(heli, {2, 1, 4});
  auto& heliLog = heli.addComponent<ContactLog>();
  for (int i = 0; i < 60; ++i) {
    heli.setPosition(heli.position() + Vec3(0.25f, 0, 0));
    w.step(World::kPhysicsStep);
  }
  EXPECT_EQ(zoneLog.others(), Names{"Heli01"});
  EXPECT_EQ(heliLog.others(), Names{"zone"});
}

TEST_F(PhysicsTest, KinematicBodyPushesADynamicOne) {
  box(at("ground", {0, -0.5f, 0}), {40, 1, 40});
  SceneObject& pusher = at("pusher", {-3, 0.5f, 0});
  box(pusher, {1, 1, 1});
  pusher.addComponent<RigidBody>().isKinematic = true;
  SceneObject& crate = at("crate", {0, 0.5f, 0});
  box(crate, {1, 1, 1});
  crate.addComponent<RigidBody>();
  auto& log = crate.addComponent<ContactLog>();
  steps(10);
  for (int i = 0; i < 100; ++i) {
    pusher.setPosition(pusher.position() + Vec3(0.05f, 0, 0));  // 2.5 m/s
    w.step(World::kPhysicsStep);
  }
  EXPECT_NEAR(pusher.position().x, 2, 1e-4f) << "kinematic bodies go where they are put";
  EXPECT_GT(crate.position().x, 2.5f) << "pushed ahead of the pusher";
  const Names others = log.others();
  EXPECT_NE(std::find(others.begin(), others.end(), "pusher"), others.end());
}

TEST_F(PhysicsTest, PartOfABodyHearsItsOwnContactAndSoDoesTheBody) {
  box(at("ground", {0, 0, 0}), {20, 1, 20});
  SceneObject& tank = at("tank", {0, 3, 0});
  tank.addComponent<RigidBody>();
  auto& tankLog = tank.addComponent<ContactLog>();
  SceneObject& track = at("track", {0, 2.6f, 0}, &tank);
  box(track, {2, 0.2f, 2});
  auto& trackLog = track.addComponent<ContactLog>();
  steps(100);
  EXPECT_EQ(trackLog.others(), Names{"ground"});
  EXPECT_EQ(tankLog.others(), Names{"ground"});
}

TEST_F(PhysicsTest, TriggerCarriedByABodyHearsWhatItFallsOnto) {
  box(at("ground", {0, 0, 0}), {20, 1, 20});
  SceneObject& crate = at("crate", {0, 3, 0});
  box(crate, {1, 1, 1});
  crate.addComponent<RigidBody>();
  SceneObject& sensor = at("sensor", {0, 2.4f, 0}, &crate);
  box(sensor, {0.8f, 0.4f, 0.8f}).isTrigger = true;
  auto& log = sensor.addComponent<ContactLog>();
  steps(100);
  EXPECT_NEAR(crate.position().y, 1, 0.02f) << "the trigger takes no part in the crate's shape";
  EXPECT_NEAR(sensor.position().y, 0.4f, 0.02f) << "it rides along";
  EXPECT_EQ(log.others(), Names{"ground"});
}

}  // namespace
}  // namespace rl::testing

// SPDX-License-Identifier: MIT
// Rigid bodies: forces, torques and impulses change velocity as the laws say; gravity, drag; the body
// drives its object and its object can move it; bodies that leave and come back.
#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace rl::testing {
namespace {

constexpr float kDt = static_cast<float>(World::kPhysicsStep);

// A free body (no gravity, no drag) of mass 2 with one collider, nudged once, measured after one step.
// Inertia: a solid sphere 2/5 m r^2 = 0.2 for r = 0.5; a 1 x 2 x 4 box about x: m (2^2 + 4^2) / 12.
enum class Solid { Sphere, Box };
struct PushCase {
  const char* what;
  Solid solid;
  void (*push)(RigidBody&);
  Vec3 velocity, angularVelocity;
};

TEST_F(PhysicsTest, ForceTorqueAndImpulseChangeVelocity) {
  const PushCase cases[] = {
      {"force",
       Solid::Sphere,
       [](RigidBody& b) {
         b.addForce({10, 0, -4});
       },
       Vec3(10, 0, -4) / 2.0f * kDt,
       {0, 0, 0}},
      {"two forces add",
       Solid::Sphere,
       [](RigidBody& b) {
         b.addForce({10, 0, 0});
         b.addForce({0, 6, 0});
       },
       Vec3(10, 6, 0) / 2.0f * kDt,
       {0, 0, 0}},
      {"impulse",
       Solid::Sphere,
       [](RigidBody& b) {
         b.addImpulse({0, 3, 1});
       },
       {0, 1.5f, 0.5f},
       {0, 0, 0}},
      {"torque on a sphere",
       Solid::Sphere,
       [](RigidBody& b) {
         b.addTorque({0, 1, 0});
       },
       {0, 0, 0},
       {0, 1 / 0.2f * kDt, 0}},
      {"torque on a box",
       Solid::Box,
       [](RigidBody& b) {
         b.addTorque({3, 0, 0});
       },
       {0, 0, 0},
       {3 / (2 * (4 + 16) / 12.0f) * kDt, 0, 0}},
      {"velocity set",
       Solid::Sphere,
       [](RigidBody& b) {
         b.setVelocity({1, 2, 3});
       },
       {1, 2, 3},
       {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SceneObject& o = at("body", {0, 0, 0});
    if (c.solid == Solid::Sphere) sphere(o, 0.5f);
    if (c.solid == Solid::Box) box(o, {1, 2, 4});
    auto& b = o.addComponent<RigidBody>();
    b.mass = 2;
    b.useGravity = false;
    b.angularDrag = 0;
    w.step(kDt);
    c.push(b);
    w.step(kDt);
    const Vec3 v = b.velocity(), av = b.angularVelocity();
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(v[k], c.velocity[k], 1e-4f) << "velocity " << k;
      EXPECT_NEAR(av[k], c.angularVelocity[k], 1e-3f) << "angular velocity " << k;
    }
    // A force or torque lasts one step; the velocity it gave stays.
    w.step(kDt);
    w.step(kDt);
    EXPECT_NEAR(glm::length(b.velocity() - v), 0, 1e-4f);
    EXPECT_NEAR(glm::length(b.angularVelocity() - av), 0, 1e-3f);
    w.remove(&o);
    w.step(kDt);
  }
}

TEST_F(PhysicsTest, ImpulseChangesVelocityAtOnce) {
  SceneObject& o = at("ball", {0, 0, 0});
  sphere(o, 0.5f);
  auto& b = o.addComponent<RigidBody>();
  b.mass = 4;
  b.addImpulse({8, 0, 0});
  EXPECT_NEAR(b.velocity().x, 2, 1e-5f) << "before any step";
}

TEST_F(PhysicsTest, GravityDragAndTheObjectFollowing) {
  const struct {
    const char* what;
    bool gravity;
    float drag;
    Vec3 v0;
  } cases[] = {
      {"falls", true, 0, {0, 0, 0}},
      {"floats", false, 0, {0, 0, 0}},
      {"coasts", false, 0, {2, 0, 0}},
      {"slowed by drag", false, 0.5f, {2, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SceneObject& o = at("body", {0, 10, 0});
    sphere(o, 0.5f);
    auto& b = o.addComponent<RigidBody>();
    b.useGravity = c.gravity;
    b.drag = c.drag;
    b.setVelocity(c.v0);
    const int n = 50;
    Vec3 v = c.v0, p(0, 10, 0);
    for (int i = 0; i < n; ++i) {
      // What one step should do: drag, then gravity, then move at the new velocity.
      v /= 1 + c.drag * kDt;
      if (c.gravity) v.y -= 9.81f * kDt;
      p += v * kDt;
    }
    steps(n);
    EXPECT_NEAR(glm::length(b.velocity() - v), 0, 1e-3f);
    EXPECT_NEAR(glm::length(o.position() - p), 0, 1e-3f) << "the object goes where the body went";
    w.remove(&o);
    w.step(kDt);
  }
}

TEST_F(PhysicsTest, BodyWritesWorldTransformUnderAParent) {
  SceneObject& rig = at("rig", {5, 0, 0});
  rig.setEulerAngles({0, 90, 0});
  SceneObject& o = at("crate", {5, 10, 0}, &rig);
  box(o, {1, 1, 1});
  o.addComponent<RigidBody>();
  steps(25);  // half a second
  const float fall = 0.5f * 9.81f * 0.5f * 0.5f;
  EXPECT_NEAR(o.position().y, 10 - fall, 0.05f);
  EXPECT_NEAR(o.position().x, 5, 1e-3f);
  EXPECT_EQ(o.parent(), &rig);
}

TEST_F(PhysicsTest, SettingTheObjectMovesTheBody) {
  SceneObject& o = at("crate", {0, 0, 0});
  box(o, {1, 1, 1});
  auto& b = o.addComponent<RigidBody>();
  b.useGravity = false;
  b.setVelocity({1, 0, 0});
  steps(5);
  o.setPosition({20, 0, 0});
  o.setEulerAngles({0, 30, 0});
  steps(1);
  EXPECT_NEAR(o.position().x, 20 + kDt, 1e-4f) << "jumped and kept its velocity";
  EXPECT_NEAR(o.eulerAngles().y, 30, 0.01f);
  EXPECT_EQ(phys.raycast({20, 5, 0}, {0, -1, 0}, 10)->object->name(), "crate");
}

TEST_F(PhysicsTest, BodyComesBackWithItsVelocity) {
  SceneObject& o = at("ball", {0, 0, 0});
  sphere(o, 0.5f);
  auto& b = o.addComponent<RigidBody>();
  b.useGravity = false;
  b.setVelocity({3, 0, 0});
  steps(10);
  o.setActive(false);
  steps(10);
  EXPECT_FALSE(b.inPhysicsWorld());
  EXPECT_NEAR(o.position().x, 0.6f, 1e-4f) << "still while out";
  o.setActive(true);
  steps(10);
  EXPECT_NEAR(b.velocity().x, 3, 1e-4f);
  EXPECT_NEAR(o.position().x, 1.2f, 1e-4f);
}

TEST_F(PhysicsTest, CollidersOfARemovedBodyStayAsStaticOnes) {
  SceneObject& o = at("crate", {0, 5, 0});
  box(o, {1, 1, 1});
  auto& b = o.addComponent<RigidBody>();
  steps(10);
  w.removeComponent(&b);
  w.step(kDt);  // the removal takes effect at the end of this frame
  const float y = o.position().y;
  steps(20);
  EXPECT_EQ(o.position().y, y) << "no longer falls";
  auto hit = phys.raycast({0, 20, 0}, {0, -1, 0}, 30);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->body, nullptr);
  EXPECT_NEAR(hit->point.y, y + 0.5f, 0.01f);
}

TEST_F(PhysicsTest, BodyAddedAfterItsCollidersTakesThemOver) {
  SceneObject& o = at("crate", {0, 5, 0});
  box(o, {1, 1, 1});
  SceneObject& lid = at("lid", {0, 5.6f, 0}, &o);
  box(lid, {1, 0.2f, 1});
  steps(5);
  auto& b = o.addComponent<RigidBody>();
  steps(25);
  EXPECT_LT(o.position().y, 4);
  EXPECT_NEAR(lid.position().y - o.position().y, 0.6f, 1e-3f) << "children move with the body";
  auto hit = phys.raycast({0, 20, 0}, {0, -1, 0}, 30);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->object->name(), "lid");
  EXPECT_EQ(hit->body, &b);
  EXPECT_EQ(phys.objectCount(), 1u) << "one body, two parts";
}

TEST_F(PhysicsTest, BodyWithoutCollidersMovesButTouchesNothing) {
  box(at("ground", {0, 0, 0}), {20, 1, 20});
  SceneObject& o = at("ghost", {0, 3, 0});
  auto& b = o.addComponent<RigidBody>();
  steps(50);
  EXPECT_LT(o.position().y, -1) << "fell through the ground";
  EXPECT_LT(b.velocity().y, -9);
  EXPECT_EQ(phys.raycast({0, -1.2f, 5}, {0, 0, -1}, 10).has_value(), false);
}

TEST_F(PhysicsTest, BadMassIsReportedAndReplaced) {
  auto sink = std::make_shared<MemoryLogSink>();
  w.log().addSink(sink);
  SceneObject& o = at("ball", {0, 0, 0});
  sphere(o, 0.5f);
  auto& b = o.addComponent<RigidBody>();
  b.mass = -3;
  b.useGravity = false;
  w.step(kDt);
  b.addImpulse({2, 0, 0});
  EXPECT_NEAR(b.velocity().x, 2, 1e-4f);
  EXPECT_TRUE(sink->contains("mass -3")) << "the log names the bad value";
}

}  // namespace
}  // namespace rl::testing

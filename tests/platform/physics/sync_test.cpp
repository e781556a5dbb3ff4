// SPDX-License-Identifier: MIT
// Only what moved reaches the physics world, and everything that moved does: moves made through a
// parent, a grandparent, a scale or a new parent, for colliders alone and for a body's parts.
#include <functional>

#include "physics_fixture.h"

namespace rl::testing {
namespace {

// A hand on an arm on a body (Root/Arm/Hand), a sphere on the hand; a ray along x at the hand's
// height tells where the physics world has the sphere: hits report the distance from x = -20.
struct SyncCase {
  const char* what;
  bool body;  // a kinematic body on the root makes the sphere one of its parts
  std::function<void(SceneObject& root, SceneObject& arm, SceneObject& hand, World& w)> move;
  float x;  // where the ray says the sphere's centre is along x (0.25 m behind the surface it meets)
};

class MovedBy : public PhysicsTest, public ::testing::WithParamInterface<SyncCase> {};

TEST_P(MovedBy, ThePhysicsWorldSeesTheColliderWhereItsObjectIs) {
  const SyncCase& k = GetParam();
  SceneObject& root = at("Root", {0, 0, 0});
  if (k.body) root.addComponent<RigidBody>().isKinematic = true;
  SceneObject& arm = at("Arm", {0, 1, 0}, &root);
  SceneObject& hand = at("Hand", {0, 2, 0}, &arm);
  sphere(hand, 0.25f);
  steps(2);
  auto hitAt = [&] {
    auto hits = phys.raycastAll({-20, 2, 0}, {1, 0, 0}, 60);
    return hits.empty() ? -1000.0f : hits[0].distance - 20 + 0.25f;
  };
  ASSERT_NEAR(hitAt(), 0, 1e-3f);
  k.move(root, arm, hand, w);
  // Between steps the console's ray asks for a sync; then a step must agree.
  phys.syncTransforms();
  EXPECT_NEAR(hitAt(), k.x, 1e-3f) << k.what << ", synced by hand";
  steps(1);
  EXPECT_NEAR(hitAt(), k.x, 1e-3f) << k.what << ", after a step";
  EXPECT_EQ(hand.getComponent<SphereCollider>()->attachedBody() != nullptr, k.body) << k.what;
}

INSTANTIATE_TEST_SUITE_P(
    Physics, MovedBy,
    ::testing::Values(
        SyncCase{"its grandparent moves", false,
                 [](auto& r, auto&, auto&, auto&) {
                   r.setPosition({3, 0, 0});
                 },
                 3},
        SyncCase{"its parent moves", false,
                 [](auto&, auto& a, auto&, auto&) {
                   a.setLocalPosition({-2, 1, 0});
                 },
                 -2},
        SyncCase{"its parent turns", false,
                 [](auto&, auto& a, auto&, auto&) {
                   a.setLocalPosition({0, 2, 0});
                   a.setLocalEulerAngles({0, 0, 90});  // the hand's 1 m now points along -x
                 },
                 -1},
        SyncCase{"its grandparent grows: the sphere is rebuilt twice as large", false,
                 [](auto& r, auto&, auto&, auto&) {
                   r.setPosition({4, -2, 0});
                   r.setLocalScale({1, 2, 1});  // the hand at y 2 again, its sphere 0.5 m: met 0.25 m sooner
                 },
                 3.75f},
        SyncCase{"its parent is a new one", false,
                 [](auto&, auto& a, auto&, World& w) {
                   auto& other = w.createObject("Other");
                   other.setPosition({6, 0, 0});
                   a.setParent(&other, false);
                 },
                 6},
        SyncCase{"a body part whose parent moves on the body", true,
                 [](auto&, auto& a, auto&, auto&) {
                   a.setLocalPosition({2, 1, 0});
                 },
                 2},
        SyncCase{"the body moves", true,
                 [](auto& r, auto&, auto&, auto&) {
                   r.setPosition({-5, 0, 0});
                 },
                 -5},
        SyncCase{"nothing moves", false, [](auto&, auto&, auto&, auto&) {}, 0}));

TEST_F(PhysicsTest, AStaticColliderMovedThroughItsParentStartsPairingLikeAMovingOne) {
  // A wall under a still parent; the parent carries it into a trigger later.
  SceneObject& zone = at("zone", {10, 0, 0});
  box(zone, {2, 4, 4}).isTrigger = true;
  auto& log = zone.addComponent<ContactLog>();
  SceneObject& carrier = at("Carrier", {0, 0, 0});
  SceneObject& wall = at("Wall", {0, 0, 0}, &carrier);
  box(wall, {1, 1, 1});
  steps(5);
  EXPECT_TRUE(log.others().empty());
  for (int i = 0; i < 40; ++i) {
    carrier.setPosition(carrier.position() + Vec3(0.25f, 0, 0));
    steps(1);
  }
  EXPECT_EQ(log.others(), std::vector<std::string>{"Wall"});
}

TEST_F(PhysicsTest, RemovingManyCollidersAndBodiesLeavesTheRestInPlace) {
  std::vector<SceneObject*> objs;
  for (int i = 0; i < 300; ++i) {
    SceneObject& o = at("c" + std::to_string(i), {static_cast<float>(i), 0, 0});
    if (i % 3 == 0) o.addComponent<RigidBody>().isKinematic = true;
    sphere(o, 0.25f);
    objs.push_back(&o);
  }
  steps(1);
  for (int i = 0; i < 300; ++i)
    if (i % 10 != 7) w.remove(objs[static_cast<size_t>(i)]);
  steps(1);
  EXPECT_EQ(phys.objectCount(), 30u);
  auto hits = phys.raycastAll({-1, 0, 0}, {1, 0, 0}, 400);
  ASSERT_EQ(hits.size(), 30u);
  for (size_t k = 0; k < hits.size(); ++k)
    EXPECT_EQ(hits[k].object->name(), "c" + std::to_string(k * 10 + 7));
}

// A body the step moves is where a ray finds it straight after the step: rays cast between steps (a
// bullet's, a follower's ground ray) must not test it against the bounds it had before it moved.
TEST_F(PhysicsTest, ARayFindsAFastBodyWhereTheStepLeftIt) {
  SceneObject& o = at("Ball", {0, 5, 0});
  sphere(o, 0.1f);
  auto& b = o.addComponent<RigidBody>();
  b.useGravity = false;
  b.setVelocity({25, 0, 0});  // half a metre a step, far more than any margin
  for (int i = 1; i <= 4; ++i) {
    steps(1);
    const float x = o.position().x;
    ASSERT_NEAR(x, 0.5f * static_cast<float>(i), 0.05f) << "step " << i;
    // Straight down through where the object now is.
    EXPECT_EQ(hitNames({x, 10, 0}, {0, -1, 0}, 20), std::vector<std::string>{"Ball"}) << "step " << i;
  }
}

}  // namespace
}  // namespace rl::testing

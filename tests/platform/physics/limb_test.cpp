// SPDX-License-Identifier: MIT
// Colliders on moving limbs keep loose bounds and take their exact pose only when asked: rays,
// sweeps and contacts must each see a limb where the last sync left it, however many small moves it
// made inside its bounds, and never where it is before the next sync.
#include <gtest/gtest.h>

#include <functional>

#include "physics_fixture.h"

namespace rl::testing {
namespace {

constexpr float kStep = 0.02f;  // metres a frame: small enough to stay inside the limb's bounds

// A slab 1 m wide (x), 0.2 m thick and 1 m deep on an arm under a root; it starts at x = 0 and
// creeps along +x by kStep a frame to `to`, turning a little about y as it goes.
class LimbTest : public PhysicsTest {
 protected:
  SceneObject& root = at("Root", {0, 0, 0});
  SceneObject& arm = at("Arm", {0, 0, 0}, &root);
  SceneObject& limb = at("Limb", {0, 0, 0}, &arm);

  void SetUp() override {
    box(limb, {1, 0.2f, 1});
    steps(1);
  }
  void creep(float to) {
    const int n = static_cast<int>(to / kStep + 0.5f);
    for (int i = 1; i <= n; ++i) {
      arm.setLocalPosition({i * kStep, 0, 0});
      limb.setLocalEulerAngles({0, i * 0.01f, 0});
      steps(1);
    }
  }
};

TEST_F(LimbTest, RaysMeetTheLimbWhereItIsAfterEverySmallMove) {
  for (int i = 1; i <= 30; ++i) {
    arm.setLocalPosition({i * kStep, 0, 0});
    steps(1);
    const float x = i * kStep;
    // Down through the limb's far edge: inside it now, past where it was a frame ago.
    const float edge = x + 0.5f - kStep / 2;
    auto hit = phys.raycast({edge, 5, 0}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit.has_value()) << "frame " << i;
    EXPECT_NEAR(hit->distance, 4.9f, 1e-3f) << "frame " << i;
    EXPECT_FALSE(phys.raycast({x + 0.5f + kStep / 2, 5, 0}, {0, -1, 0}, 10).has_value()) << "frame " << i;
    // Along x, it meets the near face.
    auto side = phys.raycast({-5, 0, 0}, {1, 0, 0}, 10);
    ASSERT_TRUE(side.has_value());
    EXPECT_NEAR(side->distance, 5 + x - 0.5f, 1e-3f) << "frame " << i;
  }
}

TEST_F(LimbTest, BetweenSyncsRaysSeeTheLastSyncedPose) {
  creep(0.2f);
  // Moved far and not yet synced: still where the last sync left it, near or far moves alike.
  for (float jump : {0.05f, 30.0f}) {
    SCOPED_TRACE(jump);
    const float before = 0.2f;
    const Vec3 oldLeftEdge{before - 0.5f + 0.01f, 5, 0};
    arm.setLocalPosition({before + jump, 0, 0});
    EXPECT_TRUE(phys.raycast(oldLeftEdge, {0, -1, 0}, 10).has_value());
    phys.syncTransforms();
    EXPECT_FALSE(phys.raycast(oldLeftEdge, {0, -1, 0}, 10).has_value());
    EXPECT_TRUE(phys.raycast({before + jump + 0.5f - 0.01f, 5, 0}, {0, -1, 0}, 10).has_value());
    arm.setLocalPosition({before, 0, 0});
    steps(1);
  }
}

TEST_F(LimbTest, ABallFallsOntoTheLimbWhereItCreptTo) {
  creep(0.6f);  // the slab now spans x 0.1 .. 1.1; where it began (x -0.5 .. 0.5) the ball would miss
  SceneObject& ball = at("Ball", {0.9f, 1.5f, 0});
  sphere(ball, 0.1f);
  ball.addComponent<RigidBody>();
  auto& log = ball.addComponent<ContactLog>();
  auto& limbLog = limb.addComponent<ContactLog>();
  steps(100);
  EXPECT_EQ(log.others(), std::vector<std::string>{"Limb"});
  EXPECT_EQ(limbLog.others(), std::vector<std::string>{"Ball"});
  EXPECT_NEAR(ball.position().y, 0.2f, 0.02f) << "resting on the slab's top at y 0.1";
}

TEST_F(LimbTest, AWalkerIsStoppedByTheLimbWhereItMovedThisFrame) {
  box(at("Floor", {0, -5.5f, 0}), {40, 1, 40});
  SceneObject& walker = at("Walker", {2.5f, -4.8f, 0});  // lands on the floor while the limb creeps
  auto& body = walker.addComponent<CharacterBody>();
  body.height = 10;  // from its feet on the floor to well above the slab at y 0
  body.center = {0, 5, 0};
  creep(0.3f);  // its right face from x 0.5 to 0.8
  // In one frame the limb steps on by 0.3 m and the walker rushes 1.5 m at it: the walker's sweep
  // comes before any contact test of that step, so it alone must put the limb in place.
  arm.setLocalPosition({0.6f, 0, 0});
  body.setDesiredVelocity({-75, 0, 0});
  steps(1);
  EXPECT_NEAR(walker.position().x - body.radius, 1.1f, 0.02f) << "stopped at the slab's new face";
}

}  // namespace
}  // namespace rl::testing

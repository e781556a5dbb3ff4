// SPDX-License-Identifier: MIT
// The character body: stands on what is below, moves at its desired velocity, is stopped by walls,
// reports the velocity it actually moved at, and is not in the way of rays.
#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace rl::testing {
namespace {

constexpr float kDt = static_cast<float>(World::kPhysicsStep);

// A tower top at y = 10 (a slab 20 x 1 x 20 centred at y = 9.5) with a wall at x = 5.
class TowerTest : public PhysicsTest {
 protected:
  SceneObject& player = at("player", {0, 10.5f, 0});
  CharacterBody* body = nullptr;

  void SetUp() override {
    box(at("tower", {0, 9.5f, 0}), {20, 1, 20});
    box(at("wall", {5.5f, 12, 0}), {1, 4, 20});
    body = &player.addComponent<CharacterBody>();
  }
};

TEST_F(TowerTest, FallsOntoTheGroundAndStays) {
  steps(50);
  EXPECT_TRUE(body->grounded());
  EXPECT_NEAR(player.position().y, 10, 0.02f) << "feet on the tower top";
  EXPECT_NEAR(glm::length(body->velocity()), 0, 1e-3f);
  steps(100);
  EXPECT_NEAR(player.position().y, 10, 0.02f) << "does not sink";
}

TEST_F(TowerTest, WalksAtItsDesiredVelocityUntilAWallStopsIt) {
  steps(50);
  body->setDesiredVelocity({2, 0, 0});
  steps(10);
  EXPECT_NEAR(body->velocity().x, 2, 1e-3f);
  EXPECT_NEAR(body->velocity().y, 0, 1e-3f);
  EXPECT_NEAR(player.position().x, 2 * 10 * kDt, 1e-3f);
  steps(150);  // three more seconds: would be at x = 6.4 without the wall at 5
  EXPECT_LE(player.position().x + body->radius, 5.0f);
  EXPECT_GT(player.position().x + body->radius, 4.9f);
  EXPECT_NEAR(body->velocity().x, 0, 1e-3f) << "velocity is what it moved, not what it wanted";
}

TEST_F(TowerTest, SlidesAlongAWallItWalksIntoAtAnAngle) {
  steps(50);
  body->setDesiredVelocity({3, 0, 3});
  steps(150);
  EXPECT_LE(player.position().x + body->radius, 5.0f);
  EXPECT_GT(player.position().z, 7) << "kept going along the wall";
  EXPECT_NEAR(body->velocity().z, 3, 0.05f);
}

TEST_F(TowerTest, MoveAppliesOnceAndWalksOffTheEdge) {
  steps(50);
  body->move({0, 0, -2});
  steps(1);
  EXPECT_NEAR(player.position().z, -2, 1e-3f);
  EXPECT_NEAR(body->velocity().z, -2 / kDt, 1e-2f);
  steps(1);
  EXPECT_NEAR(player.position().z, -2, 1e-3f);
  body->move({0, 0, -9});  // past the edge at z = -10
  steps(30);
  EXPECT_FALSE(body->grounded());
  EXPECT_LT(player.position().y, 9);
  EXPECT_LT(body->velocity().y, -3);
}

TEST_F(TowerTest, RaysPassThroughThePlayer) {
  steps(50);
  auto hit = phys.raycast({-5, 11, 0}, {1, 0, 0}, 20);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->object->name(), "wall");
}

TEST_F(TowerTest, TriggerHearsThePlayer) {
  SceneObject& zone = at("zone", {3, 11, 0});
  box(zone, {1, 2, 2}).isTrigger = true;
  auto& log = zone.addComponent<ContactLog>();
  steps(50);
  body->setDesiredVelocity({2, 0, 0});
  steps(60);
  EXPECT_EQ(log.others(), std::vector<std::string>{"player"});
}

}  // namespace
}  // namespace rl::testing

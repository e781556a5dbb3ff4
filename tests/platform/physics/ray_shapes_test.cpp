// SPDX-License-Identifier: MIT
// The closed-form ray tests: hand-worked cases, then random shapes against the physics library's own
// general convex cast as an independent reference.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <random>

#include "platform/physics/ray_shapes.h"

namespace rl {
namespace {

struct Case {
  const char* what;
  std::optional<ShapeHit> got;
  std::optional<float> distance;  // nothing: a miss
  Vec3 normal{0};
};

TEST(RayShapes, HandWorkedCases) {
  const Quat none(1, 0, 0, 0);
  const Quat yaw45 = glm::angleAxis(glm::radians(45.0f), Vec3(0, 1, 0));
  const float r2 = std::sqrt(2.0f);
  const Case cases[] = {
      {"box face", rayBox({-5, 0, 0}, {1, 0, 0}, {0, 0, 0}, none, {1, 2, 3}), 4, {-1, 0, 0}},
      {"box top", rayBox({0.5f, 9, 0.5f}, {0, -1, 0}, {0, 0, 0}, none, {1, 2, 3}), 7, {0, 1, 0}},
      {"box turned: its edge", rayBox({-5, 0, 0}, {1, 0, 0}, {0, 0, 0}, yaw45, {1, 1, 1}), 5 - r2, {}},
      {"box passed by", rayBox({-5, 2.5f, 0}, {1, 0, 0}, {0, 0, 0}, none, {1, 2, 3}), std::nullopt},
      {"box behind", rayBox({5, 0, 0}, {1, 0, 0}, {0, 0, 0}, none, {1, 2, 3}), std::nullopt},
      {"box parallel inside a slab",
       rayBox({-5, 1.9f, 2.9f}, {1, 0, 0}, {0, 0, 0}, none, {1, 2, 3}),
       4,
       {-1, 0, 0}},
      {"box from inside", rayBox({0.2f, 0, 0}, {0, 0, 1}, {0, 0, 0}, none, {1, 2, 3}), 0, {0, 0, -1}},
      {"sphere", raySphere({0, 0, 10}, {0, 0, -1}, {0, 0, 2}, 1.5f), 6.5f, {0, 0, 1}},
      {"sphere off centre", raySphere({0.6f, 0, 10}, {0, 0, -1}, {0, 0, 0}, 1), 10 - 0.8f, {0.6f, 0, 0.8f}},
      {"sphere missed", raySphere({0, 1.01f, 10}, {0, 0, -1}, {0, 0, 0}, 1), std::nullopt},
      {"sphere behind", raySphere({0, 0, -10}, {0, 0, -1}, {0, 0, 0}, 1), std::nullopt},
      {"sphere from inside", raySphere({0, 0.5f, 0}, {1, 0, 0}, {0, 0, 0}, 1), 0, {-1, 0, 0}},
      // A capsule from y = -1 to y = 1 with radius 0.5.
      {"capsule side", rayCapsule({-5, 0.3f, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, 0.5f), 4.5f, {-1, 0, 0}},
      {"capsule top cap", rayCapsule({0, 9, 0}, {0, -1, 0}, {0, -1, 0}, {0, 1, 0}, 0.5f), 7.5f, {0, 1, 0}},
      {"capsule cap off centre",
       rayCapsule({-5, 1.3f, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, 0.5f),
       5 - 0.4f,
       {-0.8f, 0.6f, 0}},
      {"capsule above its cap", rayCapsule({-5, 1.6f, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, 0.5f),
       std::nullopt},
      {"capsule along its axis from below",
       rayCapsule({0, -9, 0}, {0, 1, 0}, {0, -1, 0}, {0, 1, 0}, 0.5f),
       7.5f,
       {0, -1, 0}},
      {"capsule from inside",
       rayCapsule({0, 0.9f, 0.1f}, {0, 0, 1}, {0, -1, 0}, {0, 1, 0}, 0.5f),
       0,
       {0, 0, -1}},
      {"capsule of no length is a sphere",
       rayCapsule({0, 0, 5}, {0, 0, -1}, {0, 0, 0}, {0, 0, 0}, 1),
       4,
       {0, 0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.got.has_value(), c.distance.has_value());
    if (!c.got) continue;
    EXPECT_NEAR(c.got->distance, *c.distance, 1e-4f);
    EXPECT_NEAR(glm::length(c.got->normal), 1, 1e-4f);
    if (c.normal != Vec3(0)) {
      EXPECT_NEAR(glm::length(c.got->normal - c.normal), 0, 1e-4f);
    }
  }
}

// The library's general convex cast on one shape: distance of the first hit, or nothing.
std::optional<float> referenceCast(btCollisionShape& shape, Vec3 pos, Quat rot, Vec3 o, Vec3 d, float len) {
  btCollisionObject obj;
  obj.setCollisionShape(&shape);
  obj.setWorldTransform(
      btTransform(btQuaternion(rot.x, rot.y, rot.z, rot.w), btVector3(pos.x, pos.y, pos.z)));
  const Vec3 e = o + d * len;
  btTransform from, to;
  from.setIdentity();
  to.setIdentity();
  from.setOrigin({o.x, o.y, o.z});
  to.setOrigin({e.x, e.y, e.z});
  btCollisionWorld::ClosestRayResultCallback cb(from.getOrigin(), to.getOrigin());
  cb.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  btCollisionWorld::rayTestSingle(from, to, &obj, &shape, obj.getWorldTransform(), cb);
  if (!cb.hasHit()) return std::nullopt;
  return cb.m_closestHitFraction * len;
}

TEST(RayShapes, AgreeWithTheLibrarysGeneralCast) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(-1, 1), size(0.3f, 2);
  int hits = 0, misses = 0;
  for (int i = 0; i < 300; ++i) {
    SCOPED_TRACE(i);
    const Vec3 pos(u(rng) * 5, u(rng) * 5, u(rng) * 5);
    const Quat rot = glm::normalize(Quat(u(rng), u(rng), u(rng), u(rng)) + Quat(0.01f, 0, 0, 0));
    const Vec3 o = pos + glm::normalize(Vec3(u(rng), u(rng), u(rng))) * 10.0f;
    const Vec3 d = glm::normalize(pos + Vec3(u(rng), u(rng), u(rng)) * 1.5f - o);
    std::optional<ShapeHit> mine;
    std::optional<float> ref;
    if (i % 3 == 0) {
      const Vec3 h(size(rng), size(rng), size(rng));
      btBoxShape box({h.x, h.y, h.z});
      box.setMargin(0.001f);
      mine = rayBox(o, d, pos, rot, h);
      ref = referenceCast(box, pos, rot, o, d, 30);
    } else if (i % 3 == 1) {
      const float r = size(rng);
      btSphereShape sphere(r);
      mine = raySphere(o, d, pos, r);
      ref = referenceCast(sphere, pos, rot, o, d, 30);
    } else {
      const float r = size(rng) / 2, half = size(rng);
      btCapsuleShape capsule(r, 2 * half);  // along its local y
      const Vec3 axis = rot * Vec3(0, half, 0);
      mine = rayCapsule(o, d, pos - axis, pos + axis, r);
      ref = referenceCast(capsule, pos, rot, o, d, 30);
    }
    if (mine.has_value() != ref.has_value()) {
      const float gap = mine ? mine->distance : *ref;
      ADD_FAILURE() << "one method hit at " << gap << ", the other missed";
      continue;
    }
    if (!mine) {
      ++misses;
      continue;
    }
    ++hits;
    // The general cast is iterative and stops a little short of the surface, never beyond it.
    EXPECT_GE(mine->distance, *ref - 0.002f);
    EXPECT_LE(mine->distance, *ref + 0.05f);
  }
  EXPECT_GT(hits, 100);
  EXPECT_GT(misses, 20);
}

}  // namespace
}  // namespace rl

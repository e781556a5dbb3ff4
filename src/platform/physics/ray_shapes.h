// SPDX-License-Identifier: MIT
#pragma once
// Closed-form ray tests against single shapes. The physics world's ray casts use them for boxes,
// spheres and capsules (exact, and far cheaper than a general convex cast); they also serve wherever a
// handful of known shapes need no physics world.
// Each takes a ray from o along the unit direction d and returns where it first enters the shape: the
// distance along d and the unit surface normal there. A ray that starts inside is met at distance 0
// with the normal -d. Nothing when the ray misses (there is no length limit: compare the distance).
#include <optional>

#include "platform/core/math.h"

namespace rl {

struct ShapeHit {
  float distance;
  Vec3 normal;
};

// An oriented box: centre, rotation and half extents along its own axes (slab test in box space).
std::optional<ShapeHit> rayBox(Vec3 o, Vec3 d, Vec3 center, Quat rotation, Vec3 halfExtents);
std::optional<ShapeHit> raySphere(Vec3 o, Vec3 d, Vec3 center, float radius);
// A capsule: the segment a-b swept by radius.
std::optional<ShapeHit> rayCapsule(Vec3 o, Vec3 d, Vec3 a, Vec3 b, float radius);

}  // namespace rl

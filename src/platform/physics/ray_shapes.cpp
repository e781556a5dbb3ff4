// SPDX-License-Identifier: MIT
#include "platform/physics/ray_shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rl {

namespace {

Vec3 unit(Vec3 v, Vec3 fallback) {
  const float l = glm::length(v);
  return l > 1e-12f ? v / l : fallback;
}

// Entry distance into a sphere, or nothing; 0 when o is inside.
std::optional<float> sphereEntry(Vec3 o, Vec3 d, Vec3 c, float r) {
  const Vec3 m = o - c;
  const float b = glm::dot(m, d);
  const float cc = glm::dot(m, m) - r * r;
  if (cc <= 0) return 0.0f;
  if (b > 0) return std::nullopt;
  const float disc = b * b - cc;
  if (disc < 0) return std::nullopt;
  return -b - std::sqrt(disc);
}

}  // namespace

std::optional<ShapeHit> rayBox(Vec3 o, Vec3 d, Vec3 center, Quat rotation, Vec3 h) {
  // Into the box's frame, where it is an axis-aligned slab on each axis.
  const Quat inv = glm::conjugate(rotation);
  const Vec3 lo = inv * (o - center);
  const Vec3 ld = inv * d;
  float tmin = 0, tmax = std::numeric_limits<float>::infinity();
  int axis = -1;
  for (int i = 0; i < 3; ++i) {
    if (std::abs(ld[i]) < 1e-12f) {
      if (lo[i] < -h[i] || lo[i] > h[i]) return std::nullopt;
      continue;
    }
    float t0 = (-h[i] - lo[i]) / ld[i], t1 = (h[i] - lo[i]) / ld[i];
    if (t0 > t1) std::swap(t0, t1);
    if (t0 > tmin) {
      tmin = t0;
      axis = i;
    }
    tmax = std::min(tmax, t1);
    if (tmin > tmax) return std::nullopt;
  }
  if (axis < 0) return ShapeHit{0, -d};  // starts inside
  Vec3 n(0);
  n[axis] = ld[axis] > 0 ? -1.0f : 1.0f;
  return ShapeHit{tmin, rotation * n};
}

std::optional<ShapeHit> raySphere(Vec3 o, Vec3 d, Vec3 c, float r) {
  auto t = sphereEntry(o, d, c, r);
  if (!t) return std::nullopt;
  if (*t == 0) return ShapeHit{0, -d};
  return ShapeHit{*t, unit(o + d * *t - c, -d)};
}

std::optional<ShapeHit> rayCapsule(Vec3 o, Vec3 d, Vec3 a, Vec3 b, float r) {
  const Vec3 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  if (len2 < 1e-12f) return raySphere(o, d, a, r);
  auto closest = [&](Vec3 p) { return a + ab * std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f); };
  {
    const Vec3 q = closest(o) - o;
    if (glm::dot(q, q) <= r * r) return ShapeHit{0, -d};  // starts inside
  }
  std::optional<float> best;
  auto keep = [&](std::optional<float> t) {
    if (t && (!best || *t < *best)) best = t;
  };
  // The side: an infinite cylinder about ab, limited to the segment's span.
  const Vec3 ao = o - a;
  const float abd = glm::dot(ab, d), abao = glm::dot(ab, ao);
  const float qa = len2 - abd * abd;
  const float qb = len2 * glm::dot(ao, d) - abao * abd;
  const float qc = len2 * glm::dot(ao, ao) - abao * abao - r * r * len2;
  if (qa > 1e-12f) {
    const float disc = qb * qb - qa * qc;
    if (disc >= 0) {
      const float t = (-qb - std::sqrt(disc)) / qa;
      const float s = abao + t * abd;
      if (t >= 0 && s >= 0 && s <= len2) keep(t);
    }
  }
  // The caps.
  keep(sphereEntry(o, d, a, r));
  keep(sphereEntry(o, d, b, r));
  if (!best) return std::nullopt;
  const Vec3 p = o + d * *best;
  return ShapeHit{*best, unit(p - closest(p), -d)};
}

}  // namespace rl

// SPDX-License-Identifier: MIT
#include "platform/paths/waypoint_path.h"

#include <algorithm>
#include <cmath>

#include "platform/core/object.h"
#include "platform/core/view.h"
#include "platform/core/world.h"

namespace rl {

// Reads a path's waypoints into a world-space cache and answers questions about the curve between
// them. Queries reach the cache through ensure, which fills it once; onCreate and Refresh discard
// it first. sample walks the segments through segmentPoint, which uses catmullRom for neighbouring
// waypoints on a smooth path, and both length and redraw build on sample.
Vec3 catmullRom(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t) {
  const float t2 = t * t, t3 = t2 * t;
  // At t = 0 only 2 * p1 remains and at t = 1 only 2 * p2, so after halving the curve meets both
  // waypoints. The slope at p1 is (p2 - p0) / 2, which the previous segment shares, so there is no
  // kink.
  return 0.5f * ((2.0f * p1) + (-p0 + p2) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                 (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * t3);
}

void WaypointPath::onCreate() {
  cached_ = false;
  ensure();
  if (cache_.size() < 2)
    world().log().error("path " + printable(object().path()) + ": " + std::to_string(cache_.size()) +
                        (cache_.size() == 1 ? " waypoint" : " waypoints") +
                        "; a path needs at least two, so nothing follows it");
}

void WaypointPath::ensure() const {
  if (cached_) return;
  // Set even when the result is empty or cut short, so the error below is logged once per read,
  // not on every query.
  cached_ = true;
  cache_.clear();
  const SceneObject& o = object();
  // A single child is enough to set points aside: one child and five points make one waypoint.
  size_t n = o.childCount() > 0 ? o.childCount() : points.size();
  if (n > static_cast<size_t>(kMaxWaypoints)) {
    world().log().error("path " + printable(o.path()) + ": " + std::to_string(n) + " waypoints, more than " +
                        std::to_string(kMaxWaypoints) + "; the rest are left out");
    n = kMaxWaypoints;
  }
  cache_.reserve(n);
  for (size_t i = 0; i < n; ++i)
    cache_.push_back(o.childCount() > 0 ? o.child(i)->position() : o.transformPoint(points[i]));
}

void WaypointPath::Refresh() {
  cached_ = false;
  ensure();
  if (started()) redraw();
}

void WaypointPath::onStart() {
  redraw();
}

void WaypointPath::onRemoved() {
  for (auto& p : pieces_)
    if (p) world().remove(p.get());
  pieces_.clear();
}

void WaypointPath::redraw() {
  // Clears the old boxes before draw is tested, so a Refresh after turning draw off removes the
  // curve.
  onRemoved();
  if (!draw || count() < 2) return;
  constexpr int kPerSegment = 8;
  std::vector<Vec3> pts;
  sample(pts, smooth ? kPerSegment : 1);
  const std::string name = object().name() + " curve";
  for (size_t i = 1; i < pts.size(); ++i) {
    const Vec3 d = pts[i] - pts[i - 1];
    const float len = glm::length(d);
    // Coincident samples have no direction, and d / len would divide by about zero.
    if (len < 1e-4f) continue;
    SceneObject& o = world().createObject(name);
    o.setPosition((pts[i] + pts[i - 1]) * 0.5f);
    o.setForward(d / len);
    auto& shape = o.addComponent<Shape>();
    shape.size = {0.15f, 0.15f, len};
    shape.color = drawColor;
    pieces_.emplace_back(&o);
  }
}

int WaypointPath::count() const {
  ensure();
  return static_cast<int>(cache_.size());
}

Vec3 WaypointPath::point(int i) const {
  ensure();
  // With no waypoints the clamp's upper bound would be -1, below its lower one, which std::clamp
  // doesn't allow.
  if (cache_.empty()) return Vec3(0);
  return cache_[static_cast<size_t>(std::clamp(i, 0, static_cast<int>(cache_.size()) - 1))];
}

Vec3 WaypointPath::segmentPoint(int a, int b, float t, bool closed) const {
  const int n = count();
  if (n == 0) return Vec3(0);
  t = std::clamp(t, 0.0f, 1.0f);
  a = std::clamp(a, 0, n - 1);
  b = std::clamp(b, 0, n - 1);
  const Vec3 pa = point(a), pb = point(b);
  if (!smooth || n < 3) return pa + (pb - pa) * t;
  // The curve is defined forwards; a backward segment is the forward one run the other way.
  auto neighbour = [&](int i) {
    // C++ keeps the sign in %, hence the added n: with four waypoints, -1 becomes 3. An open path
    // repeats its end waypoint instead.
    if (closed) return point((i % n + n) % n);
    return point(std::clamp(i, 0, n - 1));
  };
  auto forward = [&](int i, float u) {
    return catmullRom(neighbour(i - 1), point(i), neighbour(i + 1), neighbour(i + 2), u);
  };
  if (b == a + 1) return forward(a, t);
  if (a == b + 1) return forward(b, 1 - t);
  if (closed && a == n - 1 && b == 0) return forward(n - 1, t);
  // With four waypoints, 0 to 3 on a closed path is the closing segment 3 to 0 run in reverse.
  if (closed && a == 0 && b == n - 1) return forward(n - 1, 1 - t);
  return pa + (pb - pa) * t;
}

float WaypointPath::length(bool closed) const {
  std::vector<Vec3> pts;
  sample(pts, 16, closed);
  float len = 0;
  for (size_t i = 1; i < pts.size(); ++i) len += glm::length(pts[i] - pts[i - 1]);
  return len;
}

void WaypointPath::sample(std::vector<Vec3>& out, int perSegment, bool closed) const {
  const int n = count();
  out.clear();
  if (n == 0) return;
  perSegment = std::clamp(perSegment, 1, 64);
  const int segments = closed ? n : n - 1;
  out.push_back(point(0));
  for (int s = 0; s < segments; ++s) {
    const int a = s, b = (s + 1) % n;
    // Starts at 1 because the previous segment already added the shared point; four waypoints at 8
    // per segment give 25 points when open, 33 when closed.
    for (int k = 1; k <= perSegment; ++k)
      out.push_back(segmentPoint(a, b, static_cast<float>(k) / static_cast<float>(perSegment), closed));
  }
}

}  // namespace rl

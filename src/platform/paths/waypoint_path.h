// SPDX-License-Identifier: MIT
#pragma once
// A waypoint path: content that followers move along. Its waypoints are the object's children in
// order (their world positions), or, when it has no children, its `points` in the object's own space.
// Between waypoints it runs a Catmull-Rom curve through them (`smooth`) or straight lines.
//
// The waypoints are read once, when the path is first used; call Refresh after moving them at run
// time. A path with fewer than two waypoints logs an error when it is created, and followers on it
// stay where they are.
//
//   {"name": "Patrol", "components": [{"type": "WaypointPath", "smooth": true}],
//    "children": [{"name": "A", "position": [0, 0, 0]}, {"name": "B", "position": [10, 0, 0]}]}
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace rl {

class SceneObject;

class WaypointPath : public Component {
 public:
  std::vector<Vec3> points;  // object space; used only when the object has no children
  bool smooth = true;        // Catmull-Rom through the waypoints, else straight segments
  bool draw = false;         // shows the curve as thin boxes (a debug aid; drawn by the window)
  Color drawColor{1, 0.85f, 0.1f, 1};

  // The most waypoints a path takes; more is an error and the path is cut to this many.
  static constexpr int kMaxWaypoints = 4096;

  void onCreate() override;
  void onStart() override;
  void onRemoved() override;

  int count() const;
  // World position of waypoint i (clamped into range); the origin for an empty path.
  Vec3 point(int i) const;
  bool usable() const { return count() >= 2; }
  // Re-reads the waypoints (after moving them or the path at run time), and redraws the curve.
  void Refresh();
  // The objects that show the curve while draw is on (top-level objects named "<path> curve").
  size_t drawnPieces() const { return pieces_.size(); }

  // The point at t in [0, 1] of the way from waypoint a to waypoint b. Neighbouring waypoints (and,
  // when closed, last to first) run along the curve; any other pair (a random route's jumps) runs
  // straight. closed: the curve wraps round at the ends, as a looping follower uses it.
  Vec3 segmentPoint(int a, int b, float t, bool closed) const;
  // Length of the whole path, start to end (closed: back to the start as well).
  float length(bool closed = false) const;
  // Points along the curve for drawing: perSegment points per segment (1 to 64), the end included.
  void sample(std::vector<Vec3>& out, int perSegment, bool closed = false) const;

 private:
  void ensure() const;
  void redraw();
  mutable std::vector<Vec3> cache_;
  mutable bool cached_ = false;
  std::vector<Ref<SceneObject>> pieces_;
};

// Uniform Catmull-Rom: the curve from p1 (t = 0) to p2 (t = 1) with p0 and p3 as neighbours.
Vec3 catmullRom(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t);

}  // namespace rl

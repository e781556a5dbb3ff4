// SPDX-License-Identifier: MIT
#pragma once
// Internal: the scene's walkable geometry and the tiled Recast build.
#include <atomic>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/nav/nav.h"

class dtNavMesh;

namespace rl::nav_detail {

struct Geometry {
  std::vector<float> verts;  // x, y, z
  std::vector<int> tris;     // three vertex indices each
  Vec3 bmin{0}, bmax{0};
  size_t triangleCount() const { return tris.size() / 3; }
};

// The numbers of NavMeshSettings a build reads, copied so that a worker thread can build from them
// while the scene goes on.
struct MeshSettings {
  float cellSize = 0.5f, cellHeight = 0.2f, agentHeight = 2, agentRadius = 0.5f, maxClimb = 0.9f,
        maxSlope = 45;
  int tileCells = 64;
};
MeshSettings meshSettingsOf(const NavMeshSettings& s);

// The static colliders and terrain of the world as triangles; false with *error past the limits.
bool gatherGeometry(World& w, const NavMeshSettings& s, Geometry& g, std::string* error);
// A tiled navigation mesh over the geometry, or null with *error. Touches nothing but its arguments, so
// it may run on any thread; a set *cancel stops it between tiles (null, error "cancelled").
dtNavMesh* buildNavMesh(const Geometry& g, const MeshSettings& s, std::string* error,
                        const std::atomic<bool>* cancel = nullptr);

}  // namespace rl::nav_detail

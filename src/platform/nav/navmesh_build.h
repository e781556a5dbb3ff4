#pragma once
// Internal: the scene's walkable geometry and the tiled Recast build.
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

// The static colliders and terrain of the world as triangles; false with *error past the limits.
bool gatherGeometry(World& w, const NavMeshSettings& s, Geometry& g, std::string* error);
// A tiled navigation mesh over the geometry, or null with *error.
dtNavMesh* buildNavMesh(const Geometry& g, const NavMeshSettings& s, std::string* error);

}  // namespace rl::nav_detail

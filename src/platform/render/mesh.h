// SPDX-License-Identifier: MIT
#pragma once
// Triangle meshes for the Shape primitives, built on the CPU (no GL here, so they test headless).
// Every mesh is a plain triangle list wound counter-clockwise seen from outside; the renderer
// shades each triangle flat from its screen-space derivatives, so no normals are stored.
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/view.h"

namespace rl {

struct MeshVertex {
  Vec3 pos;
  Vec3 tint;  // multiplies the object's colour (terrain shades by height)
};

struct MeshData {
  std::vector<MeshVertex> vertices;  // three per triangle
  Vec3 boundsMin{0}, boundsMax{0};
  size_t triangleCount() const { return vertices.size() / 3; }
};

// Which cached mesh a shape uses and how it is scaled onto it. Box, sphere, cylinder, cone and plane
// share one unit mesh each and take their size as a scale; a capsule's caps must stay round and a
// terrain's heights depend on its size, so those are keyed by their size too.
struct ShapeMesh {
  std::string key;  // empty: nothing to draw (unknown primitive or a zero size)
  Vec3 scale{1};
};
ShapeMesh shapeMesh(const Shape& s);

// Builds the mesh for a key from shapeMesh. An unknown key gives an empty mesh.
MeshData buildMesh(const std::string& key);

bool isKnownPrimitive(const std::string& primitive);

}  // namespace rl

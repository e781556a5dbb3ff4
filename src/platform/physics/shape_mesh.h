// SPDX-License-Identifier: MIT
#pragma once
// The triangles of a Shape, the same ones the drawn mesh and the mesh collider use.
#include <vector>

#include "platform/core/math.h"
#include "platform/core/view.h"

namespace rl {

// A box, plane or terrain Shape in object space, counter-clockwise seen from outside (up faces face
// +y); other primitives give their bounding box.
void shapeTriangles(const Shape& s, std::vector<Vec3>& verts, std::vector<int>& idx);

}  // namespace rl

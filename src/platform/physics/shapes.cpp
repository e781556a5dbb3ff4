// SPDX-License-Identifier: MIT
// Collision shapes from collider settings and the object's Shape.
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "platform/core/object.h"
#include "platform/core/view.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/shape_mesh.h"

namespace rl::physics_detail {

namespace {

constexpr float kMinSize = 1e-4f;

float maxOf(Vec3 v) {
  return std::max({v.x, v.y, v.z});
}

// The triangles of a box, plane or terrain Shape in object space (the drawn mesh's own triangles).
void shapeTrianglesOf(const Shape& s, std::vector<Vec3>& verts, std::vector<int>& idx) {
  const Vec3 o = s.offset;
  auto quad = [&](int a, int b, int c, int d) { idx.insert(idx.end(), {a, b, c, a, c, d}); };
  if (s.primitive == "plane") {
    const float hx = s.size.x / 2, hz = s.size.z / 2;
    verts = {o + Vec3(-hx, 0, -hz), o + Vec3(hx, 0, -hz), o + Vec3(hx, 0, hz), o + Vec3(-hx, 0, hz)};
    quad(0, 1, 2, 3);
    return;
  }
  if (s.primitive == "terrain") {
    const int res = std::clamp(s.terrainResolution, 1, 512);
    const int n = res + 1;
    for (int iz = 0; iz < n; ++iz)
      for (int ix = 0; ix < n; ++ix) {
        const float x = (static_cast<float>(ix) / res - 0.5f) * s.size.x;
        const float z = (static_cast<float>(iz) / res - 0.5f) * s.size.z;
        verts.push_back(o + Vec3(x, s.terrainHeight(x, z), z));
      }
    for (int iz = 0; iz < res; ++iz)
      for (int ix = 0; ix < res; ++ix) {
        const int p00 = iz * n + ix, p10 = p00 + 1, p01 = p00 + n, p11 = p01 + 1;
        idx.insert(idx.end(), {p00, p01, p11, p00, p11, p10});
      }
    return;
  }
  // A box, or the bounding box of a round primitive.
  Vec3 e = s.size;
  if (s.primitive == "sphere") e = Vec3(s.size.x);
  if (s.primitive == "capsule" || s.primitive == "cylinder" || s.primitive == "cone")
    e = Vec3(s.size.x, s.size.y, s.size.x);
  const Vec3 h = e / 2.0f;
  for (int i = 0; i < 8; ++i)
    verts.push_back(o + Vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z));
  quad(0, 2, 3, 1);  // -z
  quad(4, 5, 7, 6);  // +z
  quad(0, 4, 6, 2);  // -x
  quad(1, 3, 7, 5);  // +x
  quad(0, 1, 5, 4);  // -y
  quad(2, 6, 7, 3);  // +y
}

std::unique_ptr<btCollisionShape> meshShape(const MeshCollider& m, Vec3 scale, Entry& e, std::string* error) {
  std::vector<Vec3> verts = m.vertices;
  std::vector<int> idx = m.indices;
  if (verts.empty()) {
    const Shape* s = m.object().getComponent<Shape>();
    if (!s) {
      *error = "has no vertices and its object has no Shape";
      return nullptr;
    }
    shapeTrianglesOf(*s, verts, idx);
  }
  if (idx.empty() || idx.size() % 3 != 0) {
    *error = "needs indices in threes (has " + std::to_string(idx.size()) + ")";
    return nullptr;
  }
  for (int i : idx)
    if (i < 0 || static_cast<size_t>(i) >= verts.size()) {
      *error = "index " + std::to_string(i) + " is outside its " + std::to_string(verts.size()) + " vertices";
      return nullptr;
    }
  e.vertices.clear();
  for (Vec3 v : verts) {
    const Vec3 p = v * scale;
    e.vertices.insert(e.vertices.end(), {p.x, p.y, p.z});
  }
  e.indices = std::move(idx);
  e.mesh = std::make_unique<btTriangleIndexVertexArray>(
      static_cast<int>(e.indices.size() / 3), e.indices.data(), static_cast<int>(3 * sizeof(int)),
      static_cast<int>(verts.size()), e.vertices.data(), static_cast<int>(3 * sizeof(btScalar)));
  e.shapeOffset = Vec3(0);
  return std::make_unique<btBvhTriangleMeshShape>(e.mesh.get(), true);
}

std::unique_ptr<btCollisionShape> terrainShape(const TerrainCollider& t, Vec3 scale, Entry& e,
                                               std::string* error) {
  const Shape* s = t.object().getComponent<Shape>();
  if (!s || s->primitive != "terrain") {
    *error = "needs a Shape with primitive \"terrain\" on its object";
    return nullptr;
  }
  if (s->size.x <= 0 || s->size.z <= 0) {
    *error = "needs a terrain with a positive x and z size";
    return nullptr;
  }
  const int res = std::clamp(s->terrainResolution, 1, 512);
  const int n = res + 1;
  e.heights.assign(static_cast<size_t>(n) * n, 0);
  float lo = 0, hi = 0;
  for (int iz = 0; iz < n; ++iz)
    for (int ix = 0; ix < n; ++ix) {
      const float x = (static_cast<float>(ix) / res - 0.5f) * s->size.x;
      const float z = (static_cast<float>(iz) / res - 0.5f) * s->size.z;
      const float h = s->terrainHeight(x, z);
      e.heights[static_cast<size_t>(iz) * n + ix] = h;
      if (ix == 0 && iz == 0) lo = hi = h;
      lo = std::min(lo, h);
      hi = std::max(hi, h);
    }
  // The drawn terrain splits each cell from (x, z) to (x + 1, z + 1); so does a flipped height field.
  auto shape = std::make_unique<btHeightfieldTerrainShape>(n, n, e.heights.data(), lo, hi, 1, true);
  shape->setLocalScaling(btVector3(s->size.x / res * scale.x, scale.y, s->size.z / res * scale.z));
  // The height field is centred between its lowest and highest point.
  e.shapeOffset = s->offset + Vec3(0, (lo + hi) / 2, 0);
  return shape;
}

}  // namespace

Placement placementOf(const glm::mat4& m, Vec3 localPoint) {
  Placement p;
  const Vec3 c0(m[0]), c1(m[1]), c2(m[2]);
  p.scale = Vec3(glm::length(c0), glm::length(c1), glm::length(c2));
  const Vec3 s = glm::max(p.scale, Vec3(1e-9f));
  p.rot = glm::normalize(glm::quat_cast(glm::mat3(c0 / s.x, c1 / s.y, c2 / s.z)));
  p.pos = Vec3(m * Vec4(localPoint, 1));
  return p;
}

std::unique_ptr<btCollisionShape> buildShape(const Collider& c, Vec3 scale, Entry& e, std::string* error) {
  scale = glm::abs(scale);
  e.shapeOffset = Vec3(0);
  switch (c.kind()) {
    case Collider::Kind::Box: {
      const auto& b = static_cast<const BoxCollider&>(c);
      const Vec3 h = glm::max(glm::abs(b.size) * scale / 2.0f, Vec3(kMinSize));
      auto shape = std::make_unique<btBoxShape>(bt(h));
      // The margin rounds the edges; a thin one keeps rays that clip an edge from passing by it.
      shape->setMargin(std::min(0.01f, std::min({h.x, h.y, h.z}) * 0.5f));
      return shape;
    }
    case Collider::Kind::Sphere: {
      const auto& s = static_cast<const SphereCollider&>(c);
      return std::make_unique<btSphereShape>(std::max(std::abs(s.radius) * maxOf(scale), kMinSize));
    }
    case Collider::Kind::Capsule: {
      const auto& k = static_cast<const CapsuleCollider&>(c);
      if (k.direction < 0 || k.direction > 2) {
        *error = "direction must be 0 (x), 1 (y) or 2 (z), not " + std::to_string(k.direction);
        return nullptr;
      }
      const int a = k.direction;
      const float cross = std::max(scale[(a + 1) % 3], scale[(a + 2) % 3]);
      const float r = std::max(std::abs(k.radius) * cross, kMinSize);
      const float h = std::abs(k.height) * scale[a];
      const float cylinder = std::max(0.0f, h - 2 * r);
      if (a == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
      if (a == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
      return std::make_unique<btCapsuleShape>(r, cylinder);
    }
    case Collider::Kind::Mesh:
      return meshShape(static_cast<const MeshCollider&>(c), scale, e, error);
    case Collider::Kind::Terrain:
      return terrainShape(static_cast<const TerrainCollider&>(c), scale, e, error);
  }
  *error = "has an unknown kind";
  return nullptr;
}

float shapeVolume(const btCollisionShape& s) {
  constexpr float pi = std::numbers::pi_v<float>;
  switch (s.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      const btVector3 h = static_cast<const btBoxShape&>(s).getHalfExtentsWithMargin();
      return 8 * h.x() * h.y() * h.z();
    }
    case SPHERE_SHAPE_PROXYTYPE: {
      const float r = static_cast<const btSphereShape&>(s).getRadius();
      return 4.0f / 3.0f * pi * r * r * r;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& c = static_cast<const btCapsuleShape&>(s);
      const float r = c.getRadius(), h = 2 * c.getHalfHeight();
      return pi * r * r * h + 4.0f / 3.0f * pi * r * r * r;
    }
    default:
      return 1;
  }
}

}  // namespace rl::physics_detail

namespace rl {

void shapeTriangles(const Shape& s, std::vector<Vec3>& verts, std::vector<int>& idx) {
  physics_detail::shapeTrianglesOf(s, verts, idx);
}

}  // namespace rl

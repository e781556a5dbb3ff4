// SPDX-License-Identifier: MIT
// Component registration and the console's "ray".
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>

#include "platform/core/folder.h"
#include "platform/core/object.h"
#include "platform/physics/joints.h"
#include "platform/physics/physics.h"

namespace rl {

namespace {

// A setting that rebuilds the collider's shape when it changes while live.
template <class T, class V>
void colliderSetting(TypeBuilder<T>& b, std::string name, V T::*field, std::string doc) {
  b.template property<V>(
      std::move(name), [field](const T& c) { return c.*field; },
      [field](T& c, V v) {
        c.*field = std::move(v);
        c.refresh();
      },
      std::move(doc));
}

template <class T>
void colliderBase(TypeBuilder<T>& b) {
  b.template property<Vec3>(
      "center", [](const T& c) { return c.center; },
      [](T& c, Vec3 v) {
        c.center = v;
        c.refresh();
      },
      "local offset of the shape from its object");
  b.template property<bool>(
      "isTrigger", [](const T& c) { return c.isTrigger; },
      [](T& c, bool v) {
        c.isTrigger = v;
        c.refresh();
      },
      "reports contact begins but pushes nothing; rays skip it");
}

template <class V>
void bodySetting(TypeBuilder<RigidBody>& b, std::string name, V RigidBody::*field, std::string doc) {
  b.property<V>(
      std::move(name), [field](const RigidBody& r) { return r.*field; },
      [field](RigidBody& r, V v) {
        r.*field = v;
        r.refresh();
      },
      std::move(doc));
}

std::string fixed3(float v) {
  return formatFixed(v, 3);
}

CommandResult runRay(CommandContext& ctx) {
  const auto& a = ctx.args;
  float v[7];
  for (int i = 0; i < 7; ++i)
    if (!parseFloatArg(a[static_cast<size_t>(i)], &v[i]))
      return CommandResult::malformed("ray: \"" + a[static_cast<size_t>(i)] + "\" is not a number");
  std::string mode = a.size() == 8 ? a[7] : "";
  if (!mode.empty() && mode != "count" && mode != "first")
    return CommandResult::malformed("ray: the last word may be \"count\" or \"first\", not \"" + mode + "\"");
  const Vec3 dir(v[3], v[4], v[5]);
  if (glm::length(dir) < 1e-9f) return CommandResult::malformed("ray: the direction is zero");
  if (v[6] < 0) return CommandResult::malformed("ray: the length is negative");
  auto* m = ctx.world.module<PhysicsModule>();
  if (!m) return CommandResult::failed("ray: physics is not running");
  m->syncTransforms();
  const auto hits = m->raycastAll(Vec3(v[0], v[1], v[2]), dir, v[6]);
  if (mode == "count") {
    ctx.out << hits.size() << "\n";
    return CommandResult::ok();
  }
  if (mode == "first") {
    ctx.out << (hits.empty() || !hits.front().object ? std::string("none") : hits.front().object->path())
            << "\n";
    return CommandResult::ok();
  }
  if (hits.empty()) ctx.out << "no hits\n";
  for (const RayHit& h : hits)
    ctx.out << (h.object ? h.object->path() : std::string("?")) << " " << fixed3(h.distance) << " "
            << fixed3(h.point.x) << " " << fixed3(h.point.y) << " " << fixed3(h.point.z) << "\n";
  return CommandResult::ok();
}

}  // namespace

void registerPhysicsComponents(Registry& r) {
  {
    auto b = r.add<BoxCollider>("BoxCollider");
    b.doc("A box collision shape following its object (scale included).");
    colliderBase(b);
    colliderSetting(b, "size", &BoxCollider::size, "full extent along the object's axes");
  }
  {
    auto b = r.add<SphereCollider>("SphereCollider");
    b.doc("A sphere collision shape; it takes the object's largest scale axis.");
    colliderBase(b);
    colliderSetting(b, "radius", &SphereCollider::radius, "metres");
  }
  {
    auto b = r.add<CapsuleCollider>("CapsuleCollider");
    b.doc("A capsule collision shape along one of the object's axes.");
    colliderBase(b);
    colliderSetting(b, "radius", &CapsuleCollider::radius, "metres");
    colliderSetting(b, "height", &CapsuleCollider::height, "end to end, caps included");
    colliderSetting(b, "direction", &CapsuleCollider::direction, "the long axis: 0 x, 1 y, 2 z");
  }
  {
    auto b = r.add<MeshCollider>("MeshCollider");
    b.doc(
        "A static triangle mesh: its vertices and indices, or else the box, plane or terrain Shape on its "
        "object.");
    colliderBase(b);
    colliderSetting(b, "vertices", &MeshCollider::vertices, "object-space points; empty: use the Shape");
    colliderSetting(b, "indices", &MeshCollider::indices, "three vertex indices per triangle");
  }
  {
    auto b = r.add<TerrainCollider>("TerrainCollider");
    b.doc("A height field from the terrain Shape on its object: the drawn terrain's own heights.");
    colliderBase(b);
  }
  {
    auto b = r.add<RigidBody>("RigidBody");
    b.doc("A body moved by physics, shaped by the colliders on its object and children.");
    bodySetting(b, "mass", &RigidBody::mass, "kilograms");
    bodySetting(b, "useGravity", &RigidBody::useGravity, "falls under gravity");
    bodySetting(b, "isKinematic", &RigidBody::isKinematic, "follows its object and pushes others");
    b.setting("drag", &RigidBody::drag, "linear drag per second");
    b.setting("angularDrag", &RigidBody::angularDrag, "angular drag per second");
    b.property<Vec3>(
        "velocity", [](const RigidBody& rb) { return rb.velocity(); },
        [](RigidBody& rb, Vec3 v) { rb.setVelocity(v); }, "metres per second");
  }
  {
    auto b = r.add<CharacterBody>("CharacterBody");
    b.doc("The player's upright capsule: moved by sweeps, slides along walls, stands on the ground.");
    b.setting("radius", &CharacterBody::radius);
    b.setting("height", &CharacterBody::height, "end to end");
    b.setting("center", &CharacterBody::center, "the capsule's centre from the object's origin");
    b.setting("snapDistance", &CharacterBody::snapDistance, "ground this far below is followed");
    b.setting("useGravity", &CharacterBody::useGravity);
    b.property<Vec3>(
        "desiredVelocity", [](const CharacterBody& c) { return c.desiredVelocity(); },
        [](CharacterBody& c, Vec3 v) { c.setDesiredVelocity(v); }, "metres per second");
  }
  registerJointComponents(r);
}

namespace {

constexpr CommandSpec kCommands[] = {
    {"ray", "ray <x y z> <dx dy dz> <length> [count|first]", 7, 8,
     "Casts a ray and prints every collider hit, nearest first, one per line: object path, distance and "
     "point (3 decimals), or \"no hits\"; \"count\" prints the number of hits, \"first\" the nearest "
     "object's path (or \"none\").",
     "ray 0 1.5 0 0 0 -1 100", runRay},
};

}  // namespace

const Folder& physicsFolder() {
  static const Folder f{"platform/physics", registerPhysicsComponents, kCommands};
  return f;
}

}  // namespace rl

// SPDX-License-Identifier: MIT
// Rigid bodies: their compound shapes, mass and inertia, forces, and the write-back after a step.
#include <algorithm>
#include <cmath>

#include "platform/core/object.h"
#include "platform/physics/physics_internal.h"

namespace rl {

using physics_detail::bt;
using physics_detail::describeCollider;
using physics_detail::Entry;
using physics_detail::Placement;
using physics_detail::placementOf;
using physics_detail::quat;
using physics_detail::relativeTo;
using physics_detail::Role;
using physics_detail::sameScale;
using physics_detail::vec;
namespace g = physics_detail;

namespace {

bool samePlacement(const Placement& a, const Placement& b) {
  return a.pos == b.pos && a.rot == b.rot && a.scale == b.scale;
}

}  // namespace

void PhysicsModule::Impl::createBody(RigidBody& b) {
  Entry& e = newEntry(Role::Body);
  e.body = &b;
  b.entry_ = &e;
  const SceneObject& o = b.object();
  e.lastPos = o.position();
  e.lastRot = o.rotation();
  // A placeholder shape until the body is built below.
  e.shape = std::make_unique<btSphereShape>(0.5f);
  btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, e.shape.get());
  auto body = std::make_unique<btRigidBody>(info);
  body->setUserPointer(&e);
  body->setWorldTransform(bt(e.lastPos, e.lastRot));
  body->setInterpolationWorldTransform(body->getWorldTransform());
  body->setLinearVelocity(bt(b.velocity_));
  body->setAngularVelocity(bt(b.angularVelocity_));
  body->setDamping(0, 0);
  e.obj = std::move(body);
  b.watchMoves(true);
  // Take over the colliders below that now have this body as their nearest.
  std::vector<Collider*> below;
  o.getComponentsInChildren<Collider>(below);
  for (Collider* c : below) {
    if (!c->live() || !c->inPhysicsWorld()) continue;
    if (nearestBody(c->object()) != &b) continue;
    detachCollider(*c);
    attachCollider(*c);
  }
  markDirty(e);
}

void PhysicsModule::Impl::rebuildBody(Entry& e) {
  e.dirty = false;
  RigidBody& b = *e.body;
  auto* rb = static_cast<btRigidBody*>(e.obj.get());
  removeFromWorld(e);
  const Placement self{b.object().position(), b.object().rotation(), Vec3(1)};
  rb->setWorldTransform(bt(self.pos, self.rot));
  rb->setInterpolationWorldTransform(rb->getWorldTransform());
  e.lastPos = self.pos;
  e.lastRot = self.rot;
  // No tree over the parts: a figure has a dozen, and keeping a tree in step as its limbs move cost
  // more than looking at every part when something comes near.
  auto comp = std::make_unique<btCompoundShape>(false, static_cast<int>(e.members.size()));
  std::vector<std::unique_ptr<btCollisionShape>> parts;
  std::vector<Collider*> members;
  std::vector<Placement> placements;
  for (Collider* c : e.members) {
    const Placement p = placementOf(c->object().worldMatrix(), c->center);
    Entry scratch;
    std::string error;
    auto shape = g::buildShape(*c, p.scale, scratch, &error);
    if (!shape) {
      world.log().error(describeCollider(*c) + " " + error + "; it is left out of the physics world");
      c->body_ = nullptr;
      c->watchMoves(false);
      continue;
    }
    const Placement rel = relativeTo(self, p);
    comp->addChildShape(bt(rel.pos, rel.rot), shape.get());
    parts.push_back(std::move(shape));
    members.push_back(c);
    placements.push_back(rel);
  }
  e.members = std::move(members);
  e.memberPlacement = std::move(placements);

  // Mass shared by volume; each part's inertia moved to the body's origin (off-diagonal terms dropped).
  const bool dynamic = !b.isKinematic;
  float mass = b.mass;
  if (dynamic && !(mass > 0)) {
    world.log().warning("RigidBody on \"" + b.object().path() + "\" has mass " + std::to_string(mass) +
                        "; using 1");
    mass = 1;
  }
  btVector3 inertia(0, 0, 0);
  if (dynamic) {
    float total = 0;
    for (auto& s : parts) total += g::shapeVolume(*s);
    if (parts.empty() || !(total > 0)) {
      const float i = 0.4f * mass * 0.25f;
      inertia = btVector3(i, i, i);
    } else {
      for (size_t k = 0; k < parts.size(); ++k) {
        const float m = mass * g::shapeVolume(*parts[k]) / total;
        btVector3 local;
        parts[k]->calculateLocalInertia(m, local);
        const glm::mat3 r = glm::mat3_cast(e.memberPlacement[k].rot);
        const Vec3 d = e.memberPlacement[k].pos;
        for (int axis = 0; axis < 3; ++axis) {
          float v = 0;
          for (int j = 0; j < 3; ++j) v += r[j][axis] * r[j][axis] * local[j];
          v += m * (glm::dot(d, d) - d[axis] * d[axis]);
          inertia[axis] += v;
        }
      }
    }
  }
  const bool empty = parts.empty();
  std::unique_ptr<btCollisionShape> shape;
  if (empty)
    shape = std::make_unique<btSphereShape>(0.5f);
  else
    shape = std::move(comp);
  rb->setCollisionShape(shape.get());
  e.shape = std::move(shape);
  e.parts = std::move(parts);
  rb->setMassProps(dynamic ? mass : 0, inertia);
  rb->updateInertiaTensor();
  int flags = rb->getCollisionFlags() &
              ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (!dynamic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  rb->setCollisionFlags(flags);
  rb->setFlags(b.useGravity ? (rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY)
                            : (rb->getFlags() | BT_DISABLE_WORLD_GRAVITY));
  if (dynamic) {
    e.group = g::kDynamic;
    e.mask = -1;
    rb->forceActivationState(ACTIVE_TAG);
    rb->activate(true);
  } else {
    e.group = g::kKinematic;
    e.mask = g::kDynamic | g::kSensor | g::kCharacter;
    rb->forceActivationState(DISABLE_DEACTIVATION);
    rb->setLinearVelocity(btVector3(0, 0, 0));
    rb->setAngularVelocity(btVector3(0, 0, 0));
  }
  // A body without colliders moves but touches nothing.
  if (empty) e.mask = 0;
  addToWorld(e);
  rb->setGravity(b.useGravity && dynamic ? dyn.getGravity() : btVector3(0, 0, 0));
}

void PhysicsModule::Impl::destroyBody(RigidBody& b) {
  Entry* e = b.entry_;
  if (!e) return;
  joints.bodyGone(b);
  auto* rb = static_cast<btRigidBody*>(e->obj.get());
  b.velocity_ = vec(rb->getLinearVelocity());
  b.angularVelocity_ = vec(rb->getAngularVelocity());
  // Its colliders (parts and riders) find their new place at the next flush.
  std::vector<Collider*> affected = e->members;
  for (Collider* c : affected) c->body_ = nullptr;
  for (Entry* r : e->riders) affected.push_back(r->collider);
  e->riders.clear();
  e->members.clear();
  b.entry_ = nullptr;
  b.watchMoves(false);
  destroyEntry(e);
  for (Collider* c : affected) {
    c->watchMoves(false);
    if (c->entry_) {
      Entry* ce = c->entry_;
      c->entry_ = nullptr;
      destroyEntry(ce);
    }
    if (c->live() && !c->pending_) {
      c->pending_ = true;
      pendingColliders.push_back(c);
    }
  }
}

void PhysicsModule::Impl::syncBody(Entry& e) {
  RigidBody& b = *e.body;
  auto* rb = static_cast<btRigidBody*>(e.obj.get());
  const SceneObject& o = b.object();
  const Vec3 pos = o.position();
  const Quat rot = o.rotation();
  const bool moved = pos != e.lastPos || rot != e.lastRot;
  if (moved) {
    rb->setWorldTransform(bt(pos, rot));
    if (!b.isKinematic) {
      // Set from outside: the body jumps there.
      rb->setInterpolationWorldTransform(rb->getWorldTransform());
      rb->activate(true);
    }
    e.lastPos = pos;
    e.lastRot = rot;
    if (e.inWorld) dyn.updateSingleAabb(rb);
  }
  // Parts that moved relative to the body (animated children) follow it.
  if (e.members.empty()) return;
  auto* comp = dynamic_cast<btCompoundShape*>(e.shape.get());
  if (!comp) return;
  const Placement self{pos, rot, Vec3(1)};
  bool changed = false;
  for (size_t i = 0; i < e.members.size() && i < e.memberPlacement.size(); ++i) {
    Collider* c = e.members[i];
    const Placement rel = relativeTo(self, placementOf(c->object().worldMatrix(), c->center));
    if (samePlacement(rel, e.memberPlacement[i])) continue;
    if (!sameScale(rel.scale, e.memberPlacement[i].scale)) {
      markDirty(e);
      return;
    }
    const float dp = glm::length(rel.pos - e.memberPlacement[i].pos);
    const float dr = 1 - std::abs(glm::dot(rel.rot, e.memberPlacement[i].rot));
    if (dp < 1e-5f && dr < 1e-9f) continue;
    e.memberPlacement[i] = rel;
    comp->updateChildTransform(static_cast<int>(i), bt(rel.pos, rel.rot), false);
    changed = true;
  }
  if (changed) {
    comp->recalculateLocalAabb();
    if (e.inWorld) dyn.updateSingleAabb(rb);
  }
}

void PhysicsModule::Impl::applyForces(double dt) {
  const float fdt = static_cast<float>(dt);
  for (Entry* ep : bodyEntries) {
    Entry& e = *ep;
    if (!e.inWorld) continue;
    RigidBody& b = *e.body;
    auto* rb = static_cast<btRigidBody*>(e.obj.get());
    if (b.isKinematic) {
      b.force_ = b.torque_ = Vec3(0);
      continue;
    }
    if (b.force_ != Vec3(0) || b.torque_ != Vec3(0)) {
      rb->applyCentralForce(bt(b.force_));
      rb->applyTorque(bt(b.torque_));
      rb->activate(true);
      b.force_ = b.torque_ = Vec3(0);
    }
    if (b.drag > 0) rb->setLinearVelocity(rb->getLinearVelocity() / (1 + b.drag * fdt));
    if (b.angularDrag > 0) rb->setAngularVelocity(rb->getAngularVelocity() / (1 + b.angularDrag * fdt));
  }
}

void PhysicsModule::Impl::writeBack() {
  // A body below another body (a limb of a limp figure) is written after it, or the parent's move
  // would carry the child away from where its own body put it.
  // Sorted by depth, then by place among the entries: the order of a stable sort, without the buffer
  // a stable sort allocates each step.
  writeOrder.clear();
  for (Entry* ep : bodyEntries) {
    Entry& e = *ep;
    if (!e.inWorld || e.body->isKinematic) continue;
    if (!static_cast<btRigidBody*>(e.obj.get())->isActive()) continue;
    uint64_t depth = 0;
    for (const SceneObject* p = e.body->object().parent(); p; p = p->parent()) ++depth;
    writeOrder.emplace_back(depth << 32 | e.index, &e);
  }
  std::sort(writeOrder.begin(), writeOrder.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [key, ep] : writeOrder) {
    Entry& e = *ep;
    auto* rb = static_cast<btRigidBody*>(e.obj.get());
    const btTransform& t = rb->getWorldTransform();
    SceneObject& o = e.body->object();
    o.setPositionAndRotation(vec(t.getOrigin()), quat(t.getRotation()));
    // Keep what the object reads back, so an untouched object isn't taken for a jump.
    e.lastPos = o.position();
    e.lastRot = o.rotation();
  }
}

}  // namespace rl

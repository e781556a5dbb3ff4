// SPDX-License-Identifier: MIT
// Colliders in the physics world: alone (static, trigger, mesh, terrain, riders) or as a body's part.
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
using physics_detail::Role;
using physics_detail::sameScale;
namespace g = physics_detail;

namespace {

// How far a loose collider may move before its bounds are refitted: at least this room all round, and
// as far ahead as it goes in this many syncs at its speed, up to a limit.
constexpr float kLooseRoom = 0.1f;
constexpr float kAheadSyncs = 200;
constexpr float kMaxAhead = 4;

bool joinsBody(const Collider& c) {
  return !c.isTrigger && (c.kind() == Collider::Kind::Box || c.kind() == Collider::Kind::Sphere ||
                          c.kind() == Collider::Kind::Capsule);
}

}  // namespace

void PhysicsModule::Impl::attachCollider(Collider& c) {
  RigidBody* b = nearestBody(c.object());
  if (b && joinsBody(c)) {
    b->entry_->members.push_back(&c);
    c.body_ = b;
    c.watchMoves(true);
    markDirty(*b->entry_);
    return;
  }
  const Placement p = placementOf(c.object().worldMatrix(), c.center);
  Entry tmp;
  std::string error;
  auto shape = g::buildShape(c, p.scale, tmp, &error);
  if (!shape) {
    world.log().error(describeCollider(c) + " " + error + "; it is left out of the physics world");
    return;
  }
  Entry& e = newEntry(Role::Collider);
  e.collider = &c;
  e.rider = b;
  e.trigger = c.isTrigger;
  e.moving = b != nullptr;
  e.vertices = std::move(tmp.vertices);
  e.indices = std::move(tmp.indices);
  e.heights = std::move(tmp.heights);
  e.mesh = std::move(tmp.mesh);
  e.shapeOffset = tmp.shapeOffset;
  e.shape = std::move(shape);
  e.builtScale = p.scale;
  e.lastWorld = c.object().worldMatrix();
  e.obj = std::make_unique<btCollisionObject>();
  e.obj->setCollisionShape(e.shape.get());
  e.obj->setUserPointer(&e);
  const Placement at = placementOf(e.lastWorld, c.center + e.shapeOffset);
  e.obj->setWorldTransform(bt(at.pos, at.rot));
  e.obj->setInterpolationWorldTransform(e.obj->getWorldTransform());
  int flags = e.moving ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (e.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  e.obj->setCollisionFlags(flags);
  if (e.trigger) {
    e.group = g::kSensor;
    e.mask = g::kDynamic | g::kKinematic | g::kCharacter | (e.moving ? g::kStatic : 0);
  } else if (e.moving) {
    e.group = g::kKinematic;
    e.mask = g::kDynamic | g::kSensor | g::kCharacter;
  } else {
    e.group = g::kStatic;
    e.mask = g::kDynamic | g::kCharacter | g::kSensor;
  }
  // Still things sleep so the world skips their bounds; moving things never do.
  e.obj->forceActivationState(e.moving || e.trigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  c.entry_ = &e;
  if (b) b->entry_->riders.push_back(&e);
  c.watchMoves(true);
  addToWorld(e);
  if (e.moving) loosen(e);
}

void PhysicsModule::Impl::detachCollider(Collider& c) {
  if (c.body_) {
    RigidBody* b = c.body_;
    c.body_ = nullptr;
    if (Entry* e = b->entry_) {
      auto it = std::find(e->members.begin(), e->members.end(), &c);
      if (it != e->members.end()) {
        const size_t i = static_cast<size_t>(it - e->members.begin());
        e->members.erase(it);
        // The part leaves the compound now (its shape is freed here); the order of the remaining parts
        // is put right when the body is rebuilt, before anything reads it again.
        if (auto* comp = dynamic_cast<btCompoundShape*>(e->shape.get());
            comp && static_cast<int>(i) < comp->getNumChildShapes())
          comp->removeChildShapeByIndex(static_cast<int>(i));
        if (i < e->parts.size()) e->parts.erase(e->parts.begin() + static_cast<long>(i));
        if (i < e->memberPlacement.size())
          e->memberPlacement.erase(e->memberPlacement.begin() + static_cast<long>(i));
        if (e->inWorld) dyn.updateSingleAabb(e->obj.get());
        markDirty(*e);
      }
    }
  }
  if (Entry* e = c.entry_) {
    c.entry_ = nullptr;
    destroyEntry(e);
  }
  c.watchMoves(false);
}

bool PhysicsModule::Impl::syncCollider(Entry& e) {
  Collider& c = *e.collider;
  const glm::mat4 m = c.object().worldMatrix();
  if (m == e.lastWorld) return true;
  if (e.loose) return syncLoose(e, m);
  const Placement p = placementOf(m, c.center + e.shapeOffset);
  // A new size needs a new shape.
  if (!sameScale(p.scale, e.builtScale)) return false;
  e.lastWorld = m;
  e.obj->setWorldTransform(bt(p.pos, p.rot));
  if (!e.moving) {
    // Something moved a static collider: from now on it pairs like a kinematic body.
    removeFromWorld(e);
    e.moving = true;
    e.obj->setCollisionFlags((e.obj->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                             btCollisionObject::CF_KINEMATIC_OBJECT);
    if (e.trigger) {
      e.mask |= g::kStatic;
    } else {
      e.group = g::kKinematic;
      e.mask = g::kDynamic | g::kSensor | g::kCharacter;
    }
    e.obj->forceActivationState(DISABLE_DEACTIVATION);
    addToWorld(e);
    loosen(e);
    return true;
  }
  dyn.updateSingleAabb(e.obj.get());
  return true;
}

bool PhysicsModule::Impl::syncLoose(Entry& e, const glm::mat4& m) {
  // The size test of a full placement on squared lengths, as this runs for every moving limb every
  // frame.
  for (int i = 0; i < 3; ++i) {
    const float sq = m[i][0] * m[i][0] + m[i][1] * m[i][1] + m[i][2] * m[i][2];
    if (!(sq >= e.sizeSqMin[i] && sq <= e.sizeSqMax[i])) return false;
  }
  e.lastWorld = m;
  ++e.syncsSinceFit;
  const Vec3 p = e.collider->center + e.shapeOffset;
  bool inside = true;
  Vec3 at;
  for (int i = 0; i < 3; ++i) {
    at[i] = m[0][i] * p.x + m[1][i] * p.y + m[2][i] * p.z + m[3][i];
    inside = inside && at[i] - e.reach >= e.looseMin[i] && at[i] + e.reach <= e.looseMax[i];
  }
  if (inside) {
    e.stale = true;
    return true;
  }
  settle(e);
  fitLoose(e, at);
  return true;
}

void PhysicsModule::Impl::loosen(Entry& e) {
  if (e.trigger || !e.inWorld) return;
  const int kind = e.shape->getShapeType();
  if (kind != BOX_SHAPE_PROXYTYPE && kind != SPHERE_SHAPE_PROXYTYPE && kind != CAPSULE_SHAPE_PROXYTYPE)
    return;
  btVector3 centre;
  btScalar radius = 0;
  e.shape->getBoundingSphere(centre, radius);
  e.reach = centre.length() + radius + gContactBreakingThreshold;
  for (int i = 0; i < 3; ++i) {
    // sameScale's tolerance, taken around the built size.
    const float b = std::abs(e.builtScale[i]), t = 1e-5f * std::max(b, 1.0f);
    e.sizeSqMin[i] = std::max(b - t, 0.0f) * std::max(b - t, 0.0f);
    e.sizeSqMax[i] = (b + t) * (b + t);
  }
  e.loose = true;
  settle(e);
  fitLoose(e, Vec3(e.lastWorld * Vec4(e.collider->center + e.shapeOffset, 1)));
}

void PhysicsModule::Impl::fitLoose(Entry& e, Vec3 at) {
  // Room to swing for a while, and stretched ahead along the way it has been going, so a walking
  // figure's limbs refit every few dozen frames, not every frame.
  const float r = e.reach + std::max(kLooseRoom, e.reach);
  const Vec3 perSync = e.syncsSinceFit > 0 ? (at - e.fitAt) / static_cast<float>(e.syncsSinceFit) : Vec3(0);
  const Vec3 ahead = glm::clamp(perSync * kAheadSyncs, Vec3(-kMaxAhead), Vec3(kMaxAhead));
  e.looseMin = glm::min(at - r, at - r + ahead);
  e.looseMax = glm::max(at + r, at + r + ahead);
  e.fitAt = at;
  e.syncsSinceFit = 0;
  if (!e.inWorld) return;
  broadphase.setAabb(e.obj->getBroadphaseHandle(), bt(e.looseMin), bt(e.looseMax), &dispatcher);
}

namespace physics_detail {

void settle(Entry& e) {
  const Placement p = placementOf(e.lastWorld, e.collider->center + e.shapeOffset);
  e.obj->setWorldTransform(bt(p.pos, p.rot));
  e.stale = false;
}

void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
  for (btBroadphaseProxy* proxy : {pair.m_pProxy0, pair.m_pProxy1})
    if (Entry* e = entryOf(proxy)) settleIfStale(*e);
  btCollisionDispatcher::defaultNearCallback(pair, d, info);
}

}  // namespace physics_detail

Collider* PhysicsModule::Impl::colliderOf(const Entry& e, int part) const {
  if (e.role == Role::Collider) return e.collider;
  if (e.role == Role::Body && !e.members.empty()) {
    const size_t i =
        part >= 0 && static_cast<size_t>(part) < e.members.size() ? static_cast<size_t>(part) : 0;
    return e.members[i];
  }
  return nullptr;
}

}  // namespace rl

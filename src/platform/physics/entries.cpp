// SPDX-License-Identifier: MIT
// The module's state: the physics world, its entries and the work queued for the next flush.
#include <algorithm>

#include "platform/core/object.h"
#include "platform/physics/physics_internal.h"

namespace rl {

using physics_detail::Entry;
using physics_detail::eraseValue;
using physics_detail::Role;

namespace physics_detail {

namespace {
const RigidBody* movesWith(const Entry& e) {
  return e.role == Role::Body ? e.body : e.role == Role::Collider ? e.rider : nullptr;
}
}  // namespace

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
  if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
      !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
    return false;
  auto* ea = entryOf(a);
  auto* eb = entryOf(b);
  if (!ea || !eb) return true;
  const RigidBody* ba = movesWith(*ea);
  return !ba || ba != movesWith(*eb);
}

}  // namespace physics_detail

PhysicsModule::Impl::Impl(World& w) : world(w) {
  dyn.setGravity(btVector3(0, -9.81f, 0));
  // Resting and static things keep their bounds; whatever moves is refreshed where it moves.
  dyn.setForceUpdateAllAabbs(false);
  // Moving things get bounds stretched ahead along their motion, so a limb swinging a few centimetres
  // a frame leaves its bounds (and has its pairs looked for again) every few frames, not every frame.
  broadphase.setVelocityPrediction(1);
  dyn.getPairCache()->setOverlapFilterCallback(&pairFilter);
  dispatcher.setNearCallback(&physics_detail::nearCallback);
}

PhysicsModule::Impl::~Impl() {
  // Constraints hold pointers to the bodies: they go first.
  joints.clear();
  for (auto& e : entries) {
    if (e->inWorld) removeFromWorld(*e);
    if (e->collider) e->collider->entry_ = nullptr;
    if (e->body) {
      for (Collider* c : e->members) c->body_ = nullptr;
      e->body->entry_ = nullptr;
    }
    if (e->character) e->character->entry_ = nullptr;
  }
  entries.clear();
}

Entry& PhysicsModule::Impl::newEntry(Role role) {
  auto e = std::make_unique<Entry>();
  e->serial = nextSerial++;
  e->role = role;
  e->index = entries.size();
  if (auto* list = roleList(role)) {
    e->roleIndex = list->size();
    list->push_back(e.get());
  }
  entries.push_back(std::move(e));
  return *entries.back();
}

void PhysicsModule::Impl::destroyEntry(Entry* e) {
  if (e->inWorld) removeFromWorld(*e);
  // Each list is looked at only when the entry is in it: removing many costs what they are.
  if (e->dirty) eraseValue(dirtyBodies, e);
  if (e->syncQueued) {
    eraseValue(movedColliders, e);
    eraseValue(movedBodies, e);
    eraseValue(movedCharacters, e);
  }
  if (e->rider && e->rider->entry_) eraseValue(e->rider->entry_->riders, e);
  if (e->touches > 0) {
    size_t kept = 0;
    for (size_t k = 0; k < touching.size(); ++k) {
      auto [a, b] = touchingEntries[k];
      if (a == e || b == e) {
        --a->touches;
        --b->touches;
        continue;
      }
      touching[kept] = touching[k];
      touchingEntries[kept++] = touchingEntries[k];
    }
    touching.resize(kept);
    touchingEntries.resize(kept);
  }
  if (auto* list = roleList(e->role); list && e->roleIndex < list->size() && (*list)[e->roleIndex] == e) {
    (*list)[e->roleIndex] = list->back();
    (*list)[e->roleIndex]->roleIndex = e->roleIndex;
    list->pop_back();
  }
  const size_t i = e->index;
  if (i < entries.size() && entries[i].get() == e) {
    std::swap(entries[i], entries.back());
    entries[i]->index = i;
    entries.pop_back();
  }
}

void PhysicsModule::Impl::addToWorld(Entry& e) {
  if (e.inWorld || !e.obj) return;
  if (e.role == Role::Body)
    dyn.addRigidBody(static_cast<btRigidBody*>(e.obj.get()), e.group, e.mask);
  else
    dyn.addCollisionObject(e.obj.get(), e.group, e.mask);
  e.inWorld = true;
  dyn.updateSingleAabb(e.obj.get());
}

void PhysicsModule::Impl::removeFromWorld(Entry& e) {
  if (!e.inWorld) return;
  if (e.role == Role::Body)
    dyn.removeRigidBody(static_cast<btRigidBody*>(e.obj.get()));
  else
    dyn.removeCollisionObject(e.obj.get());
  e.inWorld = false;
}

RigidBody* PhysicsModule::Impl::nearestBody(const SceneObject& start) const {
  for (const SceneObject* o = &start; o; o = o->parent())
    for (RigidBody* r : o->getComponents<RigidBody>())
      if (r->live() && r->entry_) return r;
  return nullptr;
}

void PhysicsModule::Impl::flush() {
  if (pendingBodies.empty() && pendingColliders.empty() && pendingCharacters.empty() && dirtyBodies.empty())
    return;
  // Bodies first, so the colliders that arrive with them join them.
  auto bodies = std::move(pendingBodies);
  pendingBodies.clear();
  for (RigidBody* b : bodies) {
    b->pending_ = false;
    if (b->live() && !b->entry_) createBody(*b);
  }
  auto colliders = std::move(pendingColliders);
  pendingColliders.clear();
  for (Collider* c : colliders) {
    c->pending_ = false;
    if (c->live() && !c->inPhysicsWorld()) attachCollider(*c);
  }
  auto chars = std::move(pendingCharacters);
  pendingCharacters.clear();
  for (CharacterBody* c : chars) {
    c->pending_ = false;
    if (c->live() && !c->entry_) createCharacter(*c);
  }
  auto dirty = std::move(dirtyBodies);
  dirtyBodies.clear();
  for (Entry* e : dirty) rebuildBody(*e);
}

void PhysicsModule::Impl::queueSync(std::vector<Entry*>& list, Entry& e) {
  if (e.syncQueued) return;
  e.syncQueued = true;
  list.push_back(&e);
}

void PhysicsModule::Impl::markDirty(Entry& e) {
  if (e.dirty) return;
  e.dirty = true;
  dirtyBodies.push_back(&e);
}

}  // namespace rl

// SPDX-License-Identifier: MIT
// The physics module: the order of a step, and the calls the components and the game make.
#include <algorithm>

#include "platform/core/object.h"
#include "platform/physics/physics_internal.h"

namespace rl {

using physics_detail::bt;
using physics_detail::Entry;
using physics_detail::eraseValue;
using physics_detail::Role;
using physics_detail::vec;

// Pending components are flushed first so that they have entries before moves are delivered. The
// three moved lists are then worked through in turn: colliders, bodies, characters.
void PhysicsModule::Impl::sync() {
  flush();
  // Only what moved since the last sync: the watched objects list their moves as they happen, so
  // static colliders that never move cost nothing here.
  delivering = true;
  // Delivery ends up in colliderMoved, bodyMoved and characterMoved, which fill the lists read
  // below; the flag lets colliderMoved sync a loose collider on the spot.
  world.deliverMoves();
  delivering = false;
  // Swapping leaves the source list empty, and clearing the flags lets its entries queue again.
  // The result is the one shared buffer, so finish a list before taking the next.
  auto take = [this](std::vector<Entry*>& from) -> std::vector<Entry*>& {
    syncing.clear();
    std::swap(from, syncing);
    for (Entry* e : syncing) e->syncQueued = false;
    return syncing;
  };
  // Rebuilding waits until the walk is over, and holds colliders rather than entries because
  // detaching may replace the entry.
  std::vector<Collider*> resized;
  for (Entry* e : take(movedColliders))
    if (!syncCollider(*e)) resized.push_back(e->collider);
  for (Collider* c : resized) {
    // Rebuilt where it is now; it has moved, so it stays a moving collider.
    detachCollider(*c);
    attachCollider(*c);
    // The entry is read afresh and may be null. A zero matrix equals no object's world matrix, so
    // this sync can't mistake the collider for an unmoved one.
    if (Entry* e = c->entry_; e && !e->moving) {
      e->lastWorld = glm::mat4(0);
      syncCollider(*e);
    }
  }
  for (Entry* e : take(movedBodies)) syncBody(*e);
  for (Entry* ep : take(movedCharacters)) {
    Entry& e = *ep;
    const Vec3 feet = e.character->object().position();
    // Only position counts: the capsule keeps an identity rotation, so turning the object changes
    // nothing here.
    if (feet != e.lastPos) {
      e.lastPos = feet;
      e.obj->setWorldTransform(bt(feet + e.character->center, Quat(1, 0, 0, 0)));
      // StepWorld refreshes bounds for active dynamic bodies only, so a moved character needs it
      // done here.
      dyn.updateSingleAabb(e.obj.get());
    }
  }
  syncing.clear();
  flush();
  // Joints come last, since a constraint needs both its bodies in the world.
  joints.flush();
}

PhysicsModule::PhysicsModule(World& w) : impl_(std::make_unique<Impl>(w)) {}
PhysicsModule::~PhysicsModule() = default;

void PhysicsModule::frameStart(World&) {
  impl_->sync();
}

void PhysicsModule::syncTransforms() {
  impl_->sync();
}

void PhysicsModule::physicsStep(World&, double dt) {
  Impl& m = *impl_;
  m.sync();
  for (Entry* e : m.characterEntries) m.moveCharacter(*e, dt);
  m.applyForces(dt);
  // With zero substeps Bullet advances once by exactly dt (0.02 moves it 0.02 s) and keeps no
  // remainder.
  m.dyn.stepSimulation(static_cast<btScalar>(dt), 0);
  m.writeBack();
  m.contacts();
}

Vec3 PhysicsModule::gravity() const {
  return vec(impl_->dyn.getGravity());
}

void PhysicsModule::setGravity(Vec3 gv) {
  impl_->dyn.setGravity(bt(gv));
  // Bullet's own setGravity passes the value to awake bodies only; sleeping ones get it here and
  // are woken, or they would stay at rest under the old gravity.
  for (Entry* e : impl_->bodyEntries)
    if (e->inWorld && e->body->useGravity && !e->body->isKinematic) {
      auto* rb = static_cast<btRigidBody*>(e->obj.get());
      rb->setGravity(bt(gv));
      rb->activate(true);
    }
}

size_t PhysicsModule::objectCount() const {
  impl_->flush();
  return static_cast<size_t>(impl_->dyn.getNumCollisionObjects());
}

void PhysicsModule::addCollider(Collider& c) {
  if (c.inPhysicsWorld() || c.pending_) return;
  c.pending_ = true;
  impl_->pendingColliders.push_back(&c);
}

void PhysicsModule::removeCollider(Collider& c) {
  // The pending list holds raw pointers, so a collider leaving before the flush must be taken out
  // of it.
  if (c.pending_) {
    c.pending_ = false;
    eraseValue(impl_->pendingColliders, &c);
  }
  impl_->detachCollider(c);
}

void PhysicsModule::addBody(RigidBody& b) {
  if (b.entry_ || b.pending_) return;
  b.pending_ = true;
  impl_->pendingBodies.push_back(&b);
}

void PhysicsModule::removeBody(RigidBody& b) {
  if (b.pending_) {
    b.pending_ = false;
    eraseValue(impl_->pendingBodies, &b);
  }
  impl_->destroyBody(b);
}

void PhysicsModule::refreshBody(RigidBody& b) {
  if (!b.entry_) return;
  impl_->markDirty(*b.entry_);
  impl_->flush();
}

void PhysicsModule::addCharacter(CharacterBody& c) {
  if (c.entry_ || c.pending_) return;
  c.pending_ = true;
  impl_->pendingCharacters.push_back(&c);
}

void PhysicsModule::removeCharacter(CharacterBody& c) {
  if (c.pending_) {
    c.pending_ = false;
    eraseValue(impl_->pendingCharacters, &c);
  }
  if (Entry* e = c.entry_) {
    c.entry_ = nullptr;
    impl_->destroyEntry(e);
  }
  c.watchMoves(false);
}

void PhysicsModule::colliderMoved(Collider& c) {
  // During the sync's own delivery of moves a loose limb is checked there and then; only a resize
  // waits for the sync's list.
  Impl& m = *impl_;
  // A loose, unqueued collider is synced at once during delivery. One that moves between syncs, or
  // whose syncCollider returns false for a resize, is queued.
  if (Entry* e = c.entry_)
    if (!(m.delivering && e->loose && !e->syncQueued && m.syncCollider(*e)))
      m.queueSync(m.movedColliders, *e);
  if (c.body_ && c.body_->entry_) impl_->queueSync(impl_->movedBodies, *c.body_->entry_);
}

void PhysicsModule::bodyMoved(RigidBody& b) {
  if (b.entry_) impl_->queueSync(impl_->movedBodies, *b.entry_);
}

void PhysicsModule::characterMoved(CharacterBody& c) {
  if (c.entry_) impl_->queueSync(impl_->movedCharacters, *c.entry_);
}

void PhysicsModule::applyImpulse(RigidBody& b, Vec3 j) {
  // Flushing first gives a body added moments ago its entry, so the impulse isn't lost.
  impl_->flush();
  if (!b.entry_) return;
  auto* rb = static_cast<btRigidBody*>(b.entry_->obj.get());
  if (b.isKinematic) return;
  // The velocity changes by impulse over mass: 10 on a 2 kg body adds 5 m/s. A sleeping body must
  // be woken to move.
  rb->applyCentralImpulse(bt(j));
  rb->activate(true);
}

void PhysicsModule::setBodyVelocity(RigidBody& b, Vec3 v, bool angular) {
  impl_->flush();
  if (!b.entry_) return;
  auto* rb = static_cast<btRigidBody*>(b.entry_->obj.get());
  if (angular)
    rb->setAngularVelocity(bt(v));
  else
    rb->setLinearVelocity(bt(v));
  rb->activate(true);
}

Vec3 PhysicsModule::bodyVelocity(const RigidBody& b, bool angular) const {
  // Nothing is flushed here, so a body still pending reports its stored velocity.
  if (!b.entry_) return angular ? b.angularVelocity_ : b.velocity_;
  auto* rb = static_cast<const btRigidBody*>(b.entry_->obj.get());
  return vec(angular ? rb->getAngularVelocity() : rb->getLinearVelocity());
}

PhysicsModule& installPhysics(World& w) {
  if (auto* m = w.module<PhysicsModule>()) return *m;
  return w.addModule(std::make_unique<PhysicsModule>(w));
}

}  // namespace rl

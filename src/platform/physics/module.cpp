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

void PhysicsModule::Impl::sync() {
  flush();
  std::vector<Collider*> resized;
  for (auto& e : entries)
    if (e->role == Role::Collider && !syncCollider(*e)) resized.push_back(e->collider);
  for (Collider* c : resized) {
    // Rebuilt where it is now; it has moved, so it stays a moving collider.
    detachCollider(*c);
    attachCollider(*c);
    if (Entry* e = c->entry_; e && !e->moving) {
      e->lastWorld = glm::mat4(0);
      syncCollider(*e);
    }
  }
  for (auto& e : entries)
    if (e->role == Role::Body) syncBody(*e);
  for (auto& ep : entries) {
    Entry& e = *ep;
    if (e.role != Role::Character) continue;
    const Vec3 feet = e.character->object().position();
    if (feet != e.lastPos) {
      e.lastPos = feet;
      e.obj->setWorldTransform(bt(feet + e.character->center, Quat(1, 0, 0, 0)));
      dyn.updateSingleAabb(e.obj.get());
    }
  }
  flush();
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
  for (size_t i = 0; i < m.entries.size(); ++i)
    if (m.entries[i]->role == Role::Character) m.moveCharacter(*m.entries[i], dt);
  m.applyForces(dt);
  m.dyn.stepSimulation(static_cast<btScalar>(dt), 0);
  m.writeBack();
  m.contacts();
}

Vec3 PhysicsModule::gravity() const {
  return vec(impl_->dyn.getGravity());
}

void PhysicsModule::setGravity(Vec3 gv) {
  impl_->dyn.setGravity(bt(gv));
  for (auto& e : impl_->entries)
    if (e->role == Role::Body && e->inWorld && e->body->useGravity && !e->body->isKinematic) {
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
  if (c.inPhysicsWorld()) return;
  if (std::find(impl_->pendingColliders.begin(), impl_->pendingColliders.end(), &c) ==
      impl_->pendingColliders.end())
    impl_->pendingColliders.push_back(&c);
}

void PhysicsModule::removeCollider(Collider& c) {
  eraseValue(impl_->pendingColliders, &c);
  impl_->detachCollider(c);
}

void PhysicsModule::addBody(RigidBody& b) {
  if (b.entry_) return;
  if (std::find(impl_->pendingBodies.begin(), impl_->pendingBodies.end(), &b) == impl_->pendingBodies.end())
    impl_->pendingBodies.push_back(&b);
}

void PhysicsModule::removeBody(RigidBody& b) {
  eraseValue(impl_->pendingBodies, &b);
  impl_->destroyBody(b);
}

void PhysicsModule::refreshBody(RigidBody& b) {
  if (!b.entry_) return;
  impl_->markDirty(*b.entry_);
  impl_->flush();
}

void PhysicsModule::addCharacter(CharacterBody& c) {
  if (c.entry_) return;
  if (std::find(impl_->pendingCharacters.begin(), impl_->pendingCharacters.end(), &c) ==
      impl_->pendingCharacters.end())
    impl_->pendingCharacters.push_back(&c);
}

void PhysicsModule::removeCharacter(CharacterBody& c) {
  eraseValue(impl_->pendingCharacters, &c);
  if (Entry* e = c.entry_) {
    c.entry_ = nullptr;
    impl_->destroyEntry(e);
  }
}

void PhysicsModule::applyImpulse(RigidBody& b, Vec3 j) {
  impl_->flush();
  if (!b.entry_) return;
  auto* rb = static_cast<btRigidBody*>(b.entry_->obj.get());
  if (b.isKinematic) return;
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
  if (!b.entry_) return angular ? b.angularVelocity_ : b.velocity_;
  auto* rb = static_cast<const btRigidBody*>(b.entry_->obj.get());
  return vec(angular ? rb->getAngularVelocity() : rb->getLinearVelocity());
}

PhysicsModule& installPhysics(World& w) {
  if (auto* m = w.module<PhysicsModule>()) return *m;
  return w.addModule(std::make_unique<PhysicsModule>(w));
}

}  // namespace rl

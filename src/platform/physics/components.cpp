// SPDX-License-Identifier: MIT
// The physics components' own calls: each forwards to the module when it is installed.
#include "platform/core/world.h"
#include "platform/physics/physics_internal.h"

namespace rl {

Collider::~Collider() = default;

// The answer depends on how far the collider has got: body_ when it is part of a body's shape, the
// rider's body when it has an entry of its own (null if it stands alone), and before either is
// set, a search up the parents.
RigidBody* Collider::attachedBody() const {
  if (body_) return body_;
  if (entry_) return entry_->rider;
  // Starts at the collider's own object, so a body beside it wins over one on a parent. A live
  // body counts here even before it has an entry.
  for (const SceneObject* o = &object(); o; o = o->parent())
    for (RigidBody* r : o->getComponents<RigidBody>())
      if (r->live()) return r;
  return nullptr;
}

// Taken out and added again, so that whatever was built from the old fields is replaced.
void Collider::refresh() {
  if (!live()) return;
  if (auto* m = world().module<PhysicsModule>()) {
    m->removeCollider(*this);
    m->addCollider(*this);
  }
}

void Collider::onLive() {
  if (auto* m = world().module<PhysicsModule>()) {
    physics_ = m;
    m->addCollider(*this);
  }
}

void Collider::onNotLive() {
  if (auto* m = world().module<PhysicsModule>()) m->removeCollider(*this);
}

void Collider::onMoved() {
  // Only the module makes a component watch its moves, so it is there.
  if (physics_) physics_->colliderMoved(*this);
}

RigidBody::~RigidBody() = default;

void RigidBody::addForce(Vec3 f) {
  force_ += f;
}
void RigidBody::addTorque(Vec3 t) {
  torque_ += t;
}

void RigidBody::addImpulse(Vec3 j) {
  if (entry_) {
    world().module<PhysicsModule>()->applyImpulse(*this, j);
  } else if (mass > 0 && !isKinematic) {
    // With no entry yet the impulse goes straight into the stored velocity: 6 along x on a mass of
    // 2 adds 3. A mass of zero or less, or a kinematic body, leaves it unchanged.
    velocity_ += j / mass;
  }
}

Vec3 RigidBody::velocity() const {
  return entry_ ? world().module<PhysicsModule>()->bodyVelocity(*this, false) : velocity_;
}
void RigidBody::setVelocity(Vec3 v) {
  velocity_ = v;
  if (entry_) world().module<PhysicsModule>()->setBodyVelocity(*this, v, false);
}
Vec3 RigidBody::angularVelocity() const {
  return entry_ ? world().module<PhysicsModule>()->bodyVelocity(*this, true) : angularVelocity_;
}
void RigidBody::setAngularVelocity(Vec3 w) {
  angularVelocity_ = w;
  if (entry_) world().module<PhysicsModule>()->setBodyVelocity(*this, w, true);
}

void RigidBody::refresh() {
  if (!live()) return;
  if (auto* m = world().module<PhysicsModule>()) m->refreshBody(*this);
}

void RigidBody::onLive() {
  if (auto* m = world().module<PhysicsModule>()) {
    physics_ = m;
    m->addBody(*this);
  }
}
void RigidBody::onNotLive() {
  if (auto* m = world().module<PhysicsModule>()) m->removeBody(*this);
}
void RigidBody::onMoved() {
  if (physics_) physics_->bodyMoved(*this);
}

CharacterBody::~CharacterBody() = default;

void CharacterBody::onLive() {
  if (auto* m = world().module<PhysicsModule>()) {
    physics_ = m;
    m->addCharacter(*this);
  }
}
void CharacterBody::onNotLive() {
  if (auto* m = world().module<PhysicsModule>()) m->removeCharacter(*this);
}
void CharacterBody::onMoved() {
  if (physics_) physics_->characterMoved(*this);
}

}  // namespace rl

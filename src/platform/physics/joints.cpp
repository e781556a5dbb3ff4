// SPDX-License-Identifier: MIT
#include "platform/physics/joints.h"

#include <algorithm>
#include <cmath>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_internal.h"

namespace rl {

using physics_detail::bt;

namespace {

// A NaN length fails the first comparison and an infinite one the second, so a zero, tiny or
// broken vector yields the fallback instead of spreading through the frames.
Vec3 unitOr(Vec3 v, Vec3 fallback) {
  const float l = glm::length(v);
  return l > 1e-6f && std::isfinite(l) ? v / l : fallback;
}

// Expects a unit vector. The helper axis switches to y once v lies within about 26 degrees of x,
// because a cross product of near-parallel vectors is too short to normalize.
Vec3 perpendicular(Vec3 v) {
  const Vec3 other = std::abs(v.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
  return glm::normalize(glm::cross(v, other));
}

// The joint's frame in its own object's axes: at the anchor, with the axis as the frame's x (cone-twist)
// or z (hinge), as Bullet reads them.
btTransform ownFrame(const Joint& j) {
  const Vec3 p = unitOr(j.axis, Vec3(1, 0, 0));
  const Vec3 q = perpendicular(p);
  const Vec3 r = glm::cross(p, q);
  glm::mat3 m;
  // Both column orders are cyclic turns of the same right-handed p, q, r, so the matrix stays a
  // pure rotation, which quat_cast needs. An axis of (0, 0, 1) gives q = (0, 1, 0) and r = (-1, 0,
  // 0).
  if (j.kind() == Joint::Kind::Hinge)
    m = glm::mat3(q, r, p);  // x, y, z columns
  else
    m = glm::mat3(p, q, r);
  return btTransform(bt(glm::normalize(glm::quat_cast(m))), bt(j.anchor));
}

btTransform restFrame(const Joint& j) {
  return btTransform(bt(j.restRotation()), bt(j.restPosition()));
}

// NaN and infinity become 0, since std::clamp would let a NaN through.
float clampDegrees(float v, float lo, float hi) {
  return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0f;
}

}  // namespace

// ---------------------------------------------------------------- the components

Joint::~Joint() = default;

RigidBody* Joint::body() const {
  return object().getComponent<RigidBody>();
}

// Stores this object's pose in the connected body's axes, or in the world's when there is none.
// With the other body unrotated at (1, 0, 0) and this object at (1, 2, 0), restPos_ is (0, 2, 0).
void Joint::captureRest() {
  const SceneObject& o = object();
  const Vec3 pos = o.position();
  const Quat rot = o.rotation();
  if (RigidBody* c = connectedBody.get()) {
    const SceneObject& co = c->object();
    const Quat inv = glm::conjugate(co.rotation());
    restPos_ = inv * (pos - co.position());
    restRot_ = glm::normalize(inv * rot);
  } else {
    restPos_ = pos;
    restRot_ = rot;
  }
}

void Joint::connect(RigidBody* other) {
  connectedBody = other;
  // Remembers that a body was asked for, so an empty handle later on is told apart from a joint
  // meant to hold to the world.
  hadConnected_ = other != nullptr;
  // The rest pose must be taken before the refresh, as the constraint's frames are made from it.
  captureRest();
  refresh();
}

// Rebuilds the constraint but keeps the captured rest pose, so changing a limit in mid-swing
// doesn't move the zero angle.
void Joint::refresh() {
  if (!live()) return;
  if (auto* m = world().module<PhysicsModule>()) {
    m->removeJoint(*this);
    m->addJoint(*this);
  }
}

void Joint::onCreate() {
  hadConnected_ = static_cast<bool>(connectedBody);
  captureRest();
}

void Joint::onLive() {
  if (auto* m = world().module<PhysicsModule>()) m->addJoint(*this);
}

void Joint::onNotLive() {
  if (auto* m = world().module<PhysicsModule>()) m->removeJoint(*this);
}

// How far the anchor has drifted from where the rest pose puts it on the other side; 0 while the
// joint holds exactly.
float Joint::separation() const {
  const SceneObject& o = object();
  const Vec3 here = o.position() + o.rotation() * anchor;
  Vec3 held;
  if (RigidBody* c = connectedBody.get()) {
    const SceneObject& co = c->object();
    held = co.position() + co.rotation() * (restPos_ + restRot_ * anchor);
  } else {
    held = restPos_ + restRot_ * anchor;
  }
  return glm::length(here - held);
}

Quat Joint::relativeRotation() const {
  const Quat base = connectedBody ? connectedBody->object().rotation() : Quat(1, 0, 0, 0);
  // Rest: rot = base * restRot. Now: rot = base * restRot * delta.
  return glm::normalize(glm::conjugate(base * restRot_) * object().rotation());
}

float HingeJoint::angle() const {
  const Quat d = relativeRotation();
  const Vec3 a = unitOr(axis, Vec3(1, 0, 0));
  const float s = glm::dot(Vec3(d.x, d.y, d.z), a);
  // Takes only the turn about the axis, leaving out any tilt. A quaternion and its negation are
  // the same rotation but can come out a full turn apart: for 90 degrees the negated one gives 2 *
  // -135 = -270, which the wrap below brings back to 90.
  float deg = glm::degrees(2 * std::atan2(s, d.w));
  if (deg > 180) deg -= 360;
  if (deg < -180) deg += 360;
  return deg;
}

// ---------------------------------------------------------------- the module's part

void PhysicsModule::addJoint(Joint& j) {
  impl_->joints.add(j);
}

void PhysicsModule::removeJoint(Joint& j) {
  impl_->joints.remove(j);
}

namespace physics_detail {

JointSet::~JointSet() {
  clear();
}

void JointSet::clear() {
  for (Item& it : items_) drop(it);
  items_.clear();
  waiting_ = false;
}

// Only queues the joint, and adding it twice has no effect; the constraint is made in flush(),
// when the bodies it needs may have entered the world.
void JointSet::add(Joint& j) {
  for (const Item& it : items_)
    if (it.joint == &j) return;
  items_.push_back(Item{&j, nullptr, nullptr, nullptr});
  waiting_ = true;
}

void JointSet::remove(Joint& j) {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i].joint == &j) {
      drop(items_[i]);
      items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}

// Undoes the constraint but leaves the item in the list. It must leave the world before it is
// freed, as the world keeps only a pointer to it.
void JointSet::drop(Item& it) {
  if (!it.constraint) return;
  dyn_.removeConstraint(it.constraint.get());
  it.constraint.reset();
  it.own = it.connected = nullptr;
  it.joint->acting_ = false;
}

// The constraint refers to both Bullet bodies, so it has to go while they still exist. The item
// stays and waits, so the joint is built again if its bodies come back.
void JointSet::bodyGone(const RigidBody& b) {
  for (Item& it : items_)
    if (it.constraint && (it.own == &b || it.connected == &b)) {
      drop(it);
      waiting_ = true;
    }
}

void JointSet::flush() {
  if (!waiting_) return;
  // Cleared first, then set again by each joint that still can't be built, so those are retried at
  // the next flush and a settled set costs nothing.
  waiting_ = false;
  for (Item& it : items_) {
    if (it.constraint) continue;
    build(it);
    if (!it.constraint) waiting_ = true;
  }
}

// Returns without a constraint whenever a body isn't ready; flush() reads that as a reason to keep
// waiting.
void JointSet::build(Item& it) {
  Joint& j = *it.joint;
  RigidBody* own = j.body();
  if (!own || !own->live() || !own->entry_ || !own->entry_->inWorld) return;
  RigidBody* other = j.connectedBody.get();
  // The connected body was removed: the joint has nothing left to hold on to.
  if (j.hadConnected_ && !other) return;
  if (other == own) return;
  if (other && (!other->live() || !other->entry_ || !other->entry_->inWorld)) return;
  auto* rbOwn = static_cast<btRigidBody*>(own->entry_->obj.get());
  // Without a connected body the joint holds to Bullet's shared fixed body, which is why the rest
  // pose is then kept in world space.
  btRigidBody& rbOther =
      other ? *static_cast<btRigidBody*>(other->entry_->obj.get()) : btTypedConstraint::getFixedBody();
  const btTransform frameOwn = ownFrame(j);
  // The same joint frame seen from the other side through the rest pose. The two coincide at rest,
  // so limits count from there.
  const btTransform frameOther = restFrame(j) * frameOwn;
  std::unique_ptr<btTypedConstraint> c;
  if (j.kind() == Joint::Kind::Hinge) {
    auto& h = static_cast<HingeJoint&>(j);
    auto hinge = std::make_unique<btHingeConstraint>(rbOther, *rbOwn, frameOther, frameOwn);
    if (h.useLimits) {
      // Swapped limits are put in order, and the sign change swaps the ends: -30 to 90 degrees is
      // passed on as -90 to 30.
      const float lo = clampDegrees(h.minAngle, -180, 180), hi = clampDegrees(h.maxAngle, -180, 180);
      // Bullet measures the first body's turn from the second: the opposite sign of this object's.
      hinge->setLimit(glm::radians(-std::max(lo, hi)), glm::radians(-std::min(lo, hi)));
    }
    c = std::move(hinge);
  } else {
    auto& k = static_cast<ConeTwistJoint&>(j);
    auto cone = std::make_unique<btConeTwistConstraint>(rbOther, *rbOwn, frameOther, frameOwn);
    const float swing = glm::radians(clampDegrees(k.swingLimit, 0, 180));
    cone->setLimit(swing, swing, glm::radians(clampDegrees(k.twistLimit, 0, 180)));
    c = std::move(cone);
  }
  // Bullet's flag asks whether to turn off collisions between the linked bodies, hence the
  // negation.
  dyn_.addConstraint(c.get(), !j.enableCollision);
  // A sleeping body wouldn't respond to the new constraint until something else woke it.
  rbOwn->activate(true);
  if (other) rbOther.activate(true);
  it.constraint = std::move(c);
  it.own = own;
  it.connected = other;
  j.acting_ = true;
}

}  // namespace physics_detail

// ---------------------------------------------------------------- registration

namespace {

template <class T>
void connectedSetting(TypeBuilder<T>& b) {
  b.template property<Ref<RigidBody>>(
      "connectedBody", [](const T& j) { return j.connectedBody; },
      [](T& j, Ref<RigidBody> v) {
        // Before creation only the handle is stored, as onCreate() captures the rest pose later;
        // afterwards connect() takes a new rest pose from where the objects are now.
        if (j.created())
          j.connect(v.get());
        else
          j.connectedBody = v;
      },
      "the other body; none: the world");
}

// C is separate from T so that a field of the Joint base can be registered on a derived type. Each
// write goes through refresh(), so a live joint is rebuilt with the new value.
template <class T, class C, class V>
void jointSetting(TypeBuilder<T>& b, std::string name, V C::*field, std::string doc) {
  b.template property<V>(
      std::move(name), [field](const T& j) { return j.*field; },
      [field](T& j, V v) {
        j.*field = v;
        j.refresh();
      },
      std::move(doc));
}

// What every joint has: the other body, where the two meet, the axis and whether they still collide.
template <class T>
void jointBase(TypeBuilder<T>& b, const char* axisDoc) {
  connectedSetting(b);
  jointSetting(b, "anchor", &Joint::anchor, "where the two meet, in this object's axes");
  jointSetting(b, "axis", &Joint::axis, axisDoc);
  jointSetting(b, "enableCollision", &Joint::enableCollision, "the two bodies still collide");
}

}  // namespace

void registerJointComponents(Registry& r) {
  {
    auto b = r.add<HingeJoint>("HingeJoint");
    b.doc("Holds its object's rigid body to another (or to the world) so that it turns about one axis.");
    jointBase(b, "the hinge axis, in this object's axes");
    jointSetting(b, "useLimits", &HingeJoint::useLimits, "keep the angle between minAngle and maxAngle");
    jointSetting(b, "minAngle", &HingeJoint::minAngle, "degrees from the rest pose, -180 to 180");
    jointSetting(b, "maxAngle", &HingeJoint::maxAngle, "degrees from the rest pose, -180 to 180");
  }
  {
    auto b = r.add<ConeTwistJoint>("ConeTwistJoint");
    b.doc("A ball joint: its axis swings inside a cone and twists a limited angle about itself.");
    jointBase(b, "the twist axis, in this object's axes");
    jointSetting(b, "swingLimit", &ConeTwistJoint::swingLimit,
                 "degrees the axis may swing from rest, 0 to 180");
    jointSetting(b, "twistLimit", &ConeTwistJoint::twistLimit, "degrees of twist either way, 0 to 180");
  }
}

}  // namespace rl

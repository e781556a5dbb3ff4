// SPDX-License-Identifier: MIT
#pragma once
// Joints between rigid bodies: a hinge (one axis, with limits) and a cone-twist (a ball joint whose
// swing is held inside a cone and whose twist about its axis is limited), as for limbs of a limp body.
//
// A joint sits on an object with a RigidBody and holds it to its connected body (or, without one, to
// the place in the world where it was created). The pose of the two when the joint is created is its
// rest pose: limits are measured from it. The anchor and the axis are in the joint object's own axes,
// in metres (the object's scale does not apply). The joint acts while it and both bodies are in the
// physics world; when the connected body is removed the joint lets go for good, it does not fall back
// to holding its body to the world. Two bodies held by a joint do not collide with each other unless
// enableCollision is set.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"

namespace rl {

class RigidBody;
namespace physics_detail {
class JointSet;
}

class Joint : public Component {
 public:
  enum class Kind { Hinge, ConeTwist };

  Ref<RigidBody> connectedBody;  // null: held to the world
  Vec3 anchor{0};                // where the two meet, in this object's axes
  Vec3 axis{1, 0, 0};            // hinge axis, or the cone-twist joint's twist axis
  bool enableCollision = false;

  ~Joint() override;
  Kind kind() const { return kind_; }
  // The RigidBody on this object.
  RigidBody* body() const;
  // Acting in the physics world now.
  bool inPhysicsWorld() const { return acting_; }
  // Takes the two bodies' present pose as the rest pose (done on creation).
  void captureRest();
  // Holds this body to `other` (null: the world) from now on, with the present pose as the rest pose.
  // For joints made in code, whose creation hook has run before their settings were given.
  void connect(RigidBody* other);
  // Rebuilds the constraint after its anchor, axis or limits changed at run time (the registered
  // setters do this themselves).
  void refresh();
  // How far apart, in metres, the anchor on this object and the anchor as the connected body holds it
  // are now: 0 for a joint that holds perfectly.
  float separation() const;
  // Rotation of this object from its rest pose relative to the connected body (or the world).
  Quat relativeRotation() const;
  // Rest pose of this object relative to the connected body's object (or the world).
  Vec3 restPosition() const { return restPos_; }
  Quat restRotation() const { return restRot_; }
  bool heldToWorld() const { return !hadConnected_; }

  void onCreate() override;
  void onLive() override;
  void onNotLive() override;

 protected:
  explicit Joint(Kind k) : kind_(k) {}

 private:
  friend class physics_detail::JointSet;
  Kind kind_;
  Vec3 restPos_{0};
  Quat restRot_{1, 0, 0, 0};
  bool hadConnected_ = false;
  bool acting_ = false;
};

// Turns about one axis only; the angle (degrees, right-handed about the axis, 0 at rest) stays in
// [minAngle, maxAngle] when useLimits is set.
class HingeJoint : public Joint {
 public:
  HingeJoint() : Joint(Kind::Hinge) {}
  bool useLimits = true;
  float minAngle = -45;
  float maxAngle = 45;
  // The angle now, degrees.
  float angle() const;
};

// A ball joint: the axis may swing up to swingLimit degrees from where it rests and twist about itself
// up to twistLimit degrees either way.
class ConeTwistJoint : public Joint {
 public:
  ConeTwistJoint() : Joint(Kind::ConeTwist) {}
  float swingLimit = 45;
  float twistLimit = 20;
};

// Registers HingeJoint and ConeTwistJoint (registerPhysicsComponents calls it).
void registerJointComponents(Registry& r);

}  // namespace rl

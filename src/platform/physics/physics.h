// SPDX-License-Identifier: MIT
#pragma once
// Physics on Bullet: colliders, rigid bodies, the player's character body, contact-begin events and
// ray casts that return every collider along a segment, nearest first.
//
// Each physics step (0.02 s, after the components' physics-step hooks) the module copies moved
// objects into the physics world, steps it, writes the rigid bodies' positions and rotations back to
// their objects and then calls onCollision on every live component of both objects of each contact
// that began during the step. A component that stops being live (disabled, its object deactivated or
// removed) leaves the physics world at once and comes back when it is live again.
//
// Units are metres, seconds and kilograms; gravity is (0, -9.81, 0).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/folder.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"

namespace rl {

class RigidBody;
class PhysicsModule;
class Joint;

namespace physics_detail {
struct Entry;
class JointSet;
}  // namespace physics_detail

// One collider hit by a ray. A ray reports each collider once, at the point where it first meets it; a
// ray that starts inside a box, sphere or capsule meets it at distance 0.
struct RayHit {
  Ref<SceneObject> object;        // the collider's object
  Component* collider = nullptr;  // the Collider that was hit
  Vec3 point{0};
  Vec3 normal{0};             // unit surface normal at the point, facing the ray
  float distance = 0;         // from the ray's origin
  RigidBody* body = nullptr;  // the rigid body the collider moves with, if any
};

// Base of every collider. The shape follows its object's world transform, scale included (a sphere
// takes the largest scale axis, a capsule the largest of its two cross axes). Colliders without a live
// RigidBody on their object or an ancestor are static; box, sphere and capsule colliders under a body
// become part of that body's shape. Mesh and terrain colliders and triggers never push anything: under
// a body they ride along with it without adding to its shape.
class Collider : public Component {
 public:
  enum class Kind { Box, Sphere, Capsule, Mesh, Terrain };

  Vec3 center{0};          // local offset of the shape from its object
  bool isTrigger = false;  // reports contact begins but pushes nothing and is skipped by rays by default

  ~Collider() override;
  Kind kind() const { return kind_; }
  // The nearest live RigidBody on this object or an ancestor.
  RigidBody* attachedBody() const;
  // Rebuilds the shape after its settings changed at run time (settings set through the registry do
  // this themselves).
  void refresh();
  // In the physics world now.
  bool inPhysicsWorld() const { return entry_ != nullptr || body_ != nullptr; }

  void onLive() override;
  void onNotLive() override;
  void onMoved() override;

 protected:
  explicit Collider(Kind k) : kind_(k) {}

 private:
  friend class PhysicsModule;
  Kind kind_;
  bool pending_ = false;                    // waiting for the next flush
  PhysicsModule* physics_ = nullptr;        // the module it joined when it went live
  physics_detail::Entry* entry_ = nullptr;  // its own collision object (static, trigger, mesh, terrain)
  RigidBody* body_ = nullptr;               // the body whose shape it is part of
};

class BoxCollider : public Collider {
 public:
  BoxCollider() : Collider(Kind::Box) {}
  Vec3 size{1, 1, 1};  // full extent along the object's axes
};

class SphereCollider : public Collider {
 public:
  SphereCollider() : Collider(Kind::Sphere) {}
  float radius = 0.5f;
};

class CapsuleCollider : public Collider {
 public:
  CapsuleCollider() : Collider(Kind::Capsule) {}
  float radius = 0.5f;
  float height = 2;   // end to end, caps included; never less than the diameter
  int direction = 1;  // the long axis: 0 x, 1 y, 2 z
};

// A static triangle mesh: the explicit vertices and indices when given, otherwise the box, plane or
// terrain of the Shape on the same object (other primitives use the shape's bounding box).
class MeshCollider : public Collider {
 public:
  MeshCollider() : Collider(Kind::Mesh) {}
  std::vector<Vec3> vertices;  // object space
  std::vector<int> indices;    // three per triangle
};

// A height field from the terrain Shape on the same object (primitive "terrain"): the same heights,
// grid and triangles as the drawn terrain.
class TerrainCollider : public Collider {
 public:
  TerrainCollider() : Collider(Kind::Terrain) {}
};

// A body moved by the physics world using the colliders on its object and its children as its shape.
// After each step it writes its object's world position and rotation; setting the object's transform
// between steps moves the body there. Kinematic bodies follow their object and push dynamic ones.
// Without colliders the body still moves (as a 1 m sphere for its inertia) but touches nothing.
class RigidBody : public Component {
 public:
  float mass = 1;
  bool useGravity = true;
  bool isKinematic = false;
  float drag = 0;  // linear: each step the velocity is divided by (1 + drag * dt)
  float angularDrag = 0.05f;

  ~RigidBody() override;
  // Force and torque (world space, at the centre) added between steps apply during the next step only.
  void addForce(Vec3 force);
  void addTorque(Vec3 torque);
  // Changes the velocity at once by impulse / mass.
  void addImpulse(Vec3 impulse);
  Vec3 velocity() const;
  void setVelocity(Vec3 v);
  Vec3 angularVelocity() const;  // radians per second, world space
  void setAngularVelocity(Vec3 w);
  // Re-reads mass, gravity and kinematic settings after a change at run time.
  void refresh();
  bool inPhysicsWorld() const { return entry_ != nullptr; }

  void onLive() override;
  void onNotLive() override;
  void onMoved() override;

 private:
  friend class PhysicsModule;
  friend class physics_detail::JointSet;
  physics_detail::Entry* entry_ = nullptr;
  bool pending_ = false;
  PhysicsModule* physics_ = nullptr;
  Vec3 velocity_{0}, angularVelocity_{0};  // kept while out of the physics world
  Vec3 force_{0}, torque_{0};
};

// The player's body: an upright kinematic capsule moved by sweeps, sliding along walls and standing on
// whatever is below. velocity() is what it actually moved at during the last step.
class CharacterBody : public Component {
 public:
  float radius = 0.4f;
  float height = 1.8f;        // end to end
  Vec3 center{0, 0.9f, 0};    // the capsule's centre from the object's origin (its feet by default)
  float snapDistance = 0.3f;  // a grounded body follows ground this far below it
  bool useGravity = true;

  ~CharacterBody() override;
  // Moves by delta during the next step (added to the desired velocity's motion).
  void move(Vec3 delta) { pendingMove_ += delta; }
  void setDesiredVelocity(Vec3 v) { desired_ = v; }
  Vec3 desiredVelocity() const { return desired_; }
  Vec3 velocity() const { return velocity_; }
  bool grounded() const { return grounded_; }
  bool inPhysicsWorld() const { return entry_ != nullptr; }

  void onLive() override;
  void onNotLive() override;
  void onMoved() override;

 private:
  friend class PhysicsModule;
  physics_detail::Entry* entry_ = nullptr;
  bool pending_ = false;
  PhysicsModule* physics_ = nullptr;
  Vec3 pendingMove_{0}, desired_{0}, velocity_{0};
  float fallSpeed_ = 0;
  bool grounded_ = false;
};

class PhysicsModule : public Module {
 public:
  explicit PhysicsModule(World& w);
  ~PhysicsModule() override;

  // Steps the physics world and delivers the contact begins of the step.
  void physicsStep(World& w, double dt) override;
  // Copies the moves of the last frame into the physics world, so casts made in physics-step hooks
  // see them.
  void frameStart(World& w) override;

  // Every collider the segment origin + dir * [0, length] meets, nearest first (ties in creation
  // order). A zero dir or a negative length meets nothing. Triggers only when includeTriggers.
  std::vector<RayHit> raycastAll(Vec3 origin, Vec3 dir, float length, bool includeTriggers = false) const;
  std::optional<RayHit> raycast(Vec3 origin, Vec3 dir, float length, bool includeTriggers = false) const;
  // Copies objects moved since the last sync into the physics world now (ray casts between a move and
  // the next step need it; the console's ray does it).
  void syncTransforms();

  Vec3 gravity() const;
  void setGravity(Vec3 g);
  // Collision objects in the physics world (bodies count once however many colliders they have).
  size_t objectCount() const;

  // Used by the components.
  void addCollider(Collider& c);
  void removeCollider(Collider& c);
  void addBody(RigidBody& b);
  void removeBody(RigidBody& b);
  void refreshBody(RigidBody& b);
  void addCharacter(CharacterBody& c);
  void removeCharacter(CharacterBody& c);
  void applyImpulse(RigidBody& b, Vec3 impulse);
  void setBodyVelocity(RigidBody& b, Vec3 v, bool angular);
  Vec3 bodyVelocity(const RigidBody& b, bool angular) const;
  // Their objects moved: synced at the next sync.
  void colliderMoved(Collider& c);
  void bodyMoved(RigidBody& b);
  void characterMoved(CharacterBody& c);
  // Joints (joints.h): a joint acts once both its bodies are in the physics world.
  void addJoint(Joint& j);
  void removeJoint(Joint& j);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Adds the physics module to the world (or returns the one already there). Install it before making
// the objects: components that became live earlier are not in the physics world.
PhysicsModule& installPhysics(World& w);
void registerPhysicsComponents(Registry& r);
// The physics folder: its component types and the command ray.
const Folder& physicsFolder();

}  // namespace rl

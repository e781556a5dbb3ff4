// SPDX-License-Identifier: MIT
#pragma once
// The module's private state: one Entry per collision object in the Bullet world.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/object.h"
#include "platform/physics/physics.h"

namespace rl {
namespace physics_detail {

// Collision groups: who pairs with whom for contacts. Rays and sweeps filter on their own.
enum Group : int {
  kDynamic = 1,
  kStatic = 2,
  kKinematic = 4,
  kSensor = 16,
  kCharacter = 32,
};

enum class Role { Collider, Body, Character };

// Where a collider sits in the world and how large it is there.
struct Placement {
  Vec3 pos{0};
  Quat rot{1, 0, 0, 0};
  Vec3 scale{1};
};

struct Entry {
  uint64_t serial = 0;
  size_t index = 0;      // in the module's entries
  size_t roleIndex = 0;  // in the module's list of bodies or of characters
  Role role = Role::Collider;
  Collider* collider = nullptr;        // Role::Collider
  RigidBody* body = nullptr;           // Role::Body
  CharacterBody* character = nullptr;  // Role::Character
  RigidBody* rider = nullptr;          // Role::Collider: the body it moves with (never part of its shape)
  bool trigger = false;
  bool moving = false;  // a collider that has moved (or rides a body): pairs like a kinematic body
  bool inWorld = false;
  bool dirty = false;       // a body whose shape must be rebuilt
  bool syncQueued = false;  // its object (or a part's) moved since the last sync
  // Sync state, first after the flags: the sync of a moving limb reads little else.
  glm::mat4 lastWorld{0};  // the object's world matrix at the last sync
  // A moving primitive that is not a trigger (a hit zone on a bone, say) keeps loose bounds in the
  // broadphase and takes its exact pose only when a ray, sweep or contact test is about to read it:
  // most frames nothing near it asks, and the bounds need refitting only when it leaves them.
  bool loose = false;
  bool stale = false;  // lastWorld has not reached the collision object yet
  float reach = 0;     // holds the shape's bounds (and the contact margin) at any rotation
  Vec3 looseMin{0}, looseMax{0};
  Vec3 sizeSqMin{0}, sizeSqMax{0};  // squared lengths of the world axes its shape was built for
  Vec3 fitAt{0};                    // where its bounds were last fitted
  int syncsSinceFit = 0;            // syncs that moved it since
  Vec3 shapeOffset{0};              // object-space offset of the shape's origin from the collider's centre
  int touches = 0;                  // pairs it is in among those touching
  std::vector<Entry*> riders;       // a body's: the collider entries that move with it
  int group = 0, mask = 0;

  std::unique_ptr<btCollisionObject> obj;  // a btRigidBody for bodies
  std::unique_ptr<btCollisionShape> shape;
  std::vector<std::unique_ptr<btCollisionShape>> parts;  // a body's compound children
  std::vector<Collider*> members;                        // the colliders behind the parts, same order
  std::vector<Placement> memberPlacement;                // relative to the body, as built

  // Geometry a concave shape points into.
  std::vector<btScalar> vertices;
  std::vector<int> indices;
  std::vector<float> heights;
  std::unique_ptr<btTriangleIndexVertexArray> mesh;

  Vec3 builtScale{1};
  Vec3 lastPos{0};
  Quat lastRot{1, 0, 0, 0};
};

inline btVector3 bt(Vec3 v) {
  return {v.x, v.y, v.z};
}
inline Vec3 vec(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline btQuaternion bt(Quat q) {
  return {q.x, q.y, q.z, q.w};
}
inline Quat quat(const btQuaternion& q) {
  return Quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform bt(Vec3 p, Quat q) {
  return btTransform(bt(q), bt(p));
}

template <class T>
void eraseValue(std::vector<T>& v, const T& x) {
  v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

inline bool sameScale(Vec3 a, Vec3 b) {
  return glm::all(glm::lessThanEqual(glm::abs(a - b), Vec3(1e-5f) * glm::max(glm::abs(a), Vec3(1))));
}

// The placement of a collider relative to its body's object (position and rotation only).
inline Placement relativeTo(const Placement& body, const Placement& p) {
  const Quat inv = glm::conjugate(body.rot);
  return {inv * (p.pos - body.pos), glm::normalize(inv * p.rot), p.scale};
}

// "BoxCollider on \"a/b\"", for the log.
inline std::string describeCollider(const Collider& c) {
  const std::string& t = c.typeName();
  return (t.empty() ? std::string("collider") : t) + " on \"" + c.object().path() + "\"";
}

// Puts a loose collider's pose as of its last sync into its collision object. Safe during a
// broadphase walk: its bounds already hold that pose.
void settle(Entry& e);
inline void settleIfStale(Entry& e) {
  if (e.stale) settle(e);
}
// The entry behind a collision object the physics world hands back.
inline Entry* entryOf(const btCollisionObject* o) {
  return static_cast<Entry*>(o->getUserPointer());
}
inline Entry* entryOf(const btBroadphaseProxy* p) {
  return entryOf(static_cast<const btCollisionObject*>(p->m_clientObject));
}
// Before a pair's contact test: both sides in place.
void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info);

// The world placement of a collider's centre on an object: position, rotation and the size of the
// object's axes (scale), read from the world matrix.
Placement placementOf(const glm::mat4& world, Vec3 localPoint);

// A shape for a collider at a scale (absolute values); null with *error set when it can't be built.
// Concave geometry is kept in the entry.
std::unique_ptr<btCollisionShape> buildShape(const Collider& c, Vec3 scale, Entry& e, std::string* error);
// Volume of a convex collider's shape, for sharing a body's mass between its parts.
float shapeVolume(const btCollisionShape& s);

// Pairs for contacts: the groups and masks, and never two parts of the same moving body (a body and
// the triggers it carries, say).
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
};

// The constraints of the joints. A constraint exists while its joint is live and both its bodies are in
// the physics world; it goes before either body's Bullet object does.
class JointSet {
 public:
  explicit JointSet(btDiscreteDynamicsWorld& dyn) : dyn_(dyn) {}
  ~JointSet();
  JointSet(const JointSet&) = delete;
  JointSet& operator=(const JointSet&) = delete;
  void add(Joint& j);
  void remove(Joint& j);
  // The body is leaving the physics world: the constraints on it go now.
  void bodyGone(const RigidBody& b);
  // Builds the constraints of joints whose bodies are now in the world.
  void flush();
  void clear();

 private:
  struct Item {
    Joint* joint = nullptr;
    std::unique_ptr<btTypedConstraint> constraint;
    const RigidBody* own = nullptr;
    const RigidBody* connected = nullptr;
  };
  void build(Item& it);
  void drop(Item& it);
  btDiscreteDynamicsWorld& dyn_;
  std::vector<Item> items_;
  bool waiting_ = false;
};

// The physics world. Every static or kinematic object (colliders, kinematic bodies, characters) has
// its bounds refreshed by the module's sync when it moves, so a step refreshes only the bodies it
// moves itself; the world's own pass would refresh every awake kinematic thing a second time.
class StepWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  // Only rigid bodies can be dynamic, so their list is all the step needs to look at.
  void updateAabbs() override {
    if (m_forceUpdateAllAabbs) return btDiscreteDynamicsWorld::updateAabbs();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* o = m_nonStaticRigidBodies[i];
      if (o->isActive() && !o->isStaticOrKinematicObject()) updateSingleAabb(o);
    }
  }
};

}  // namespace physics_detail

struct PhysicsModule::Impl {
  using Entry = physics_detail::Entry;

  explicit Impl(World& w);
  ~Impl();

  World& world;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  physics_detail::StepWorld dyn{&dispatcher, &broadphase, &solver, &config};
  physics_detail::PairFilter pairFilter;
  physics_detail::JointSet joints{dyn};
  // Write-back order, parents before children: reused each step.
  std::vector<std::pair<uint64_t, Entry*>> writeOrder;  // (depth, place among the entries), entry

  std::vector<std::unique_ptr<Entry>> entries;
  // The bodies and the characters among them: a step looks at these, not at every collider.
  std::vector<Entry*> bodyEntries, characterEntries;
  std::vector<Entry*>* roleList(physics_detail::Role role) {
    return role == physics_detail::Role::Body        ? &bodyEntries
           : role == physics_detail::Role::Character ? &characterEntries
                                                     : nullptr;
  }
  std::vector<Collider*> pendingColliders;
  std::vector<RigidBody*> pendingBodies;
  std::vector<CharacterBody*> pendingCharacters;
  std::vector<Entry*> dirtyBodies;
  uint64_t nextSerial = 1;

  // Pairs of entry serials (lower first) touching after the last step, sorted. The contact pass
  // reuses its buffers step after step, so a step with contacts allocates nothing once warm.
  using Pair = std::pair<uint64_t, uint64_t>;
  std::vector<Pair> touching;
  struct ContactCandidate {
    Pair key;
    float depth;
    int order;  // manifold index: the first of equally near points wins
    const btPersistentManifold* manifold;
    int point;
  };
  // The entries of each touching pair, in the same order, so each entry counts its pairs.
  std::vector<std::pair<Entry*, Entry*>> touchingEntries;
  // Entries whose objects moved since the last sync, in the order they were told.
  std::vector<Entry*> movedColliders, movedBodies, movedCharacters;
  std::vector<Entry*> syncing;  // the list being synced, swapped with one of those
  bool delivering = false;      // the sync is delivering the world's moves
  struct ContactEvent {
    Ref<SceneObject> receiver;
    Collision hit;
  };
  std::vector<ContactCandidate> contactCandidates;
  std::vector<Pair> touchingNow;
  std::vector<std::pair<Entry*, Entry*>> touchingEntriesNow;
  std::vector<ContactEvent> contactEvents;
  std::vector<Ref<Component>> contactReceivers;

  // Lifecycle of entries.
  Entry& newEntry(physics_detail::Role role);
  void destroyEntry(Entry* e);
  void addToWorld(Entry& e);
  void removeFromWorld(Entry& e);
  void flush();

  RigidBody* nearestBody(const SceneObject& o) const;
  void attachCollider(Collider& c);
  void detachCollider(Collider& c);
  void createBody(RigidBody& b);
  void destroyBody(RigidBody& b);
  void rebuildBody(Entry& e);
  void markDirty(Entry& e);
  void queueSync(std::vector<Entry*>& list, Entry& e);
  void createCharacter(CharacterBody& c);

  // Per step.
  void sync();
  // False when the collider's scale changed and its shape must be rebuilt.
  bool syncCollider(Entry& e);
  bool syncLoose(Entry& e, const glm::mat4& m);
  // Makes a moving collider loose when its kind allows, with bounds around its pose now.
  void loosen(Entry& e);
  void fitLoose(Entry& e, Vec3 at);
  void syncBody(Entry& e);
  void moveCharacter(Entry& e, double dt);
  void applyForces(double dt);
  void writeBack();
  void contacts();

  // Sweeps the character's capsule; the hit fraction and normal, or nothing.
  struct SweepHit {
    float fraction;
    Vec3 normal;
  };
  std::optional<SweepHit> sweep(Entry& e, const btConvexShape& shape, Vec3 from, Vec3 to) const;

  // The collider and object a contact or ray on an entry (and compound part) stands for.
  Collider* colliderOf(const Entry& e, int part) const;
};

}  // namespace rl

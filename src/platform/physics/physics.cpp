/*
 * Mirrors scene components into a Bullet world, steps it and reports new contacts. Components
 * queue themselves when they become live, and flush() turns the queues into entries: bodies first,
 * then colliders, which join the nearest body's compound shape or get a collision object of their
 * own, then characters, and last the rebuild of dirty bodies. A step carries scene moves into
 * Bullet, moves characters, applies forces, simulates, writes dynamic bodies back to their objects
 * and compares contacts with the step before. Entries own the Bullet objects and shapes, while
 * Bullet and the components hold plain pointers to them, so removal has to clear those pointers
 * before an entry is freed.
 */
#include "platform/physics/physics.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/physics/physics_internal.h"

namespace rl {

using physics_detail::bt;
using physics_detail::Entry;
using physics_detail::Placement;
using physics_detail::placementOf;
using physics_detail::quat;
using physics_detail::Role;
using physics_detail::vec;
namespace g = physics_detail;

namespace {

// A contact begins when the surfaces come this close and ends when they part by more than the
// second distance; the gap between them keeps a resting contact from flickering.
constexpr float kBeginDistance = 0.005f;
constexpr float kEndDistance = 0.02f;

// Colliders that pass become parts of their body's compound shape. Triggers and other kinds below
// a body get their own kinematic object and ride along.
bool joinsBody(const Collider& c) {
  return !c.isTrigger && (c.kind() == Collider::Kind::Box || c.kind() == Collider::Kind::Sphere ||
                          c.kind() == Collider::Kind::Capsule);
}

template <class T>
void eraseValue(std::vector<T>& v, const T& x) {
  v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

bool samePlacement(const Placement& a, const Placement& b) {
  return a.pos == b.pos && a.rot == b.rot && a.scale == b.scale;
}

// The tolerance is 1e-5 up to size 1 and grows with the scale above that, so a scale of 100 may
// differ by 0.001. Scales read back from a turning matrix vary by rounding, and each apparent
// change would cost a new shape.
bool sameScale(Vec3 a, Vec3 b) {
  return glm::all(glm::lessThanEqual(glm::abs(a - b), Vec3(1e-5f) * glm::max(glm::abs(a), Vec3(1))));
}

// The placement of a collider relative to its body's object (position and rotation only).
Placement relativeTo(const Placement& body, const Placement& p) {
  // The scale is passed on as it is, because the shape is built at world size and a body's
  // transform carries no scale.
  const Quat inv = glm::conjugate(body.rot);
  return {inv * (p.pos - body.pos), glm::normalize(inv * p.rot), p.scale};
}

std::string describeCollider(const Collider& c) {
  const std::string& t = c.typeName();
  return (t.empty() ? std::string("collider") : t) + " on \"" + c.object().path() + "\"";
}

}  // namespace

// ---------------------------------------------------------------- components

Collider::~Collider() = default;

// A joined part knows its body, and a collider with its own entry knows the one it rides on,
// possibly none. Before either exists, the nearest live body at or above the object is the answer,
// even if that body has no entry yet.
RigidBody* Collider::attachedBody() const {
  if (body_) return body_;
  if (entry_) return entry_->rider;
  for (const SceneObject* o = &object(); o; o = o->parent())
    for (RigidBody* r : o->getComponents<RigidBody>())
      if (r->live()) return r;
  return nullptr;
}

void Collider::refresh() {
  if (!live()) return;
  if (auto* m = world().module<PhysicsModule>()) {
    // addCollider() ignores a collider already in the world, so it is taken out first. The new
    // shape is built at the next flush.
    m->removeCollider(*this);
    m->addCollider(*this);
  }
}

void Collider::onLive() {
  if (auto* m = world().module<PhysicsModule>()) m->addCollider(*this);
}

void Collider::onNotLive() {
  if (auto* m = world().module<PhysicsModule>()) m->removeCollider(*this);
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
    // Outside the world the impulse turns directly into speed: 10 on a mass of 2 adds 5.
    // createBody() later hands that velocity to Bullet.
    velocity_ += j / mass;
  }
}

Vec3 RigidBody::velocity() const {
  return entry_ ? world().module<PhysicsModule>()->bodyVelocity(*this, false) : velocity_;
}
void RigidBody::setVelocity(Vec3 v) {
  // The stored copy is what createBody() starts from; once the body has an entry, velocity() reads
  // Bullet instead.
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
  if (auto* m = world().module<PhysicsModule>()) m->addBody(*this);
}
void RigidBody::onNotLive() {
  if (auto* m = world().module<PhysicsModule>()) m->removeBody(*this);
}

CharacterBody::~CharacterBody() = default;

void CharacterBody::onLive() {
  if (auto* m = world().module<PhysicsModule>()) m->addCharacter(*this);
}
void CharacterBody::onNotLive() {
  if (auto* m = world().module<PhysicsModule>()) m->removeCharacter(*this);
}

// ---------------------------------------------------------------- the module's state

namespace physics_detail {

namespace {
// Null for characters and for colliders without a body, which the pair filter takes as free to
// meet anything.
const RigidBody* movesWith(const Entry& e) {
  return e.role == Role::Body ? e.body : e.role == Role::Collider ? e.rider : nullptr;
}
}  // namespace

// Both sides must accept the other's group. Two entries that move with the same body are then kept
// apart, so a trigger riding on a body does not report that body.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
  if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
      !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
    return false;
  // A proxy leads to its collision object, whose user pointer is the Entry set when the object was
  // made.
  auto* ea = static_cast<const Entry*>(static_cast<btCollisionObject*>(a->m_clientObject)->getUserPointer());
  auto* eb = static_cast<const Entry*>(static_cast<btCollisionObject*>(b->m_clientObject)->getUserPointer());
  if (!ea || !eb) return true;
  const RigidBody* ba = movesWith(*ea);
  return !ba || ba != movesWith(*eb);
}

}  // namespace physics_detail

PhysicsModule::Impl::Impl(World& w) : world(w) {
  dyn.setGravity(btVector3(0, -9.81f, 0));
  // Resting and static things keep their bounds; whatever moves is refreshed where it moves.
  dyn.setForceUpdateAllAabbs(false);
  // Bullet keeps this pointer, so the filter must live as long as the pair cache uses it.
  dyn.getPairCache()->setOverlapFilterCallback(&pairFilter);
}

PhysicsModule::Impl::~Impl() {
  // Constraints hold pointers to the bodies: they go first.
  joints.clear();
  // Components can outlive the module, so their pointers into the entries are cleared before the
  // entries are freed.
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

// Entries are held by unique_ptr, so the returned reference stays valid when the vector grows.
// Serials count up and are not reused, so touching can name pairs by them even after an entry is
// gone.
Entry& PhysicsModule::Impl::newEntry(Role role) {
  auto e = std::make_unique<Entry>();
  e->serial = nextSerial++;
  e->role = role;
  entries.push_back(std::move(e));
  return *entries.back();
}

// Removes the entry from the world, the dirty list and the touching pairs, then frees it. Pointers
// held by components are the caller's job. The last entry takes the freed place, so entries must
// not be walked while this runs.
void PhysicsModule::Impl::destroyEntry(Entry* e) {
  if (e->inWorld) removeFromWorld(*e);
  eraseValue(dirtyBodies, e);
  // Forgotten pairs count as ended: a component that comes back gets a new serial and its contact
  // begins anew.
  for (auto it = touching.begin(); it != touching.end();)
    it = (it->first == e->serial || it->second == e->serial) ? touching.erase(it) : std::next(it);
  auto it = std::find_if(entries.begin(), entries.end(), [&](auto& p) { return p.get() == e; });
  if (it != entries.end()) {
    std::swap(*it, entries.back());
    entries.pop_back();
  }
}

// Group and mask must be final here, since Bullet copies them into the broadphase proxy when the
// object is added.
void PhysicsModule::Impl::addToWorld(Entry& e) {
  if (e.inWorld || !e.obj) return;
  if (e.role == Role::Body)
    dyn.addRigidBody(static_cast<btRigidBody*>(e.obj.get()), e.group, e.mask);
  else
    dyn.addCollisionObject(e.obj.get(), e.group, e.mask);
  e.inWorld = true;
  // Automatic refreshing of all bounds is switched off, so the bounds are brought up to date by
  // hand.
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

// Starts with the object itself and skips bodies without an entry, which is why flush() creates
// bodies before it attaches colliders.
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
  // The queue is emptied before the loop, so that whatever the loop queues goes into a fresh list
  // and not the one being walked.
  pendingBodies.clear();
  for (RigidBody* b : bodies)
    if (b->live() && !b->entry_) createBody(*b);
  auto colliders = std::move(pendingColliders);
  pendingColliders.clear();
  for (Collider* c : colliders)
    if (c->live() && !c->inPhysicsWorld()) attachCollider(*c);
  auto chars = std::move(pendingCharacters);
  pendingCharacters.clear();
  for (CharacterBody* c : chars)
    if (c->live() && !c->entry_) createCharacter(*c);
  // Taken last, so one rebuild covers all the colliders that joined a body in this flush.
  auto dirty = std::move(dirtyBodies);
  dirtyBodies.clear();
  for (Entry* e : dirty) rebuildBody(*e);
}

void PhysicsModule::Impl::markDirty(Entry& e) {
  // The flag keeps an entry in the list once, however often it is marked; rebuildBody() clears it.
  if (e.dirty) return;
  e.dirty = true;
  dirtyBodies.push_back(&e);
}

// ---------------------------------------------------------------- colliders

void PhysicsModule::Impl::attachCollider(Collider& c) {
  RigidBody* b = nearestBody(c.object());
  if (b && joinsBody(c)) {
    // A joined collider gets no entry. Its shape is built when the body is rebuilt, at the end of
    // the same flush.
    b->entry_->members.push_back(&c);
    c.body_ = b;
    markDirty(*b->entry_);
    return;
  }
  const Placement p = placementOf(c.object().worldMatrix(), c.center);
  // The shape is built against a temporary entry, so a failure leaves nothing behind in entries or
  // in Bullet's world.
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
  // Moving a vector hands over its buffer without copying, so a shape that points into these
  // arrays stays valid. The entry keeps them for as long as it keeps the shape.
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
  // Computed again because the shape's own offset is known only after it has been built.
  const Placement at = placementOf(e.lastWorld, c.center + e.shapeOffset);
  e.obj->setWorldTransform(bt(at.pos, at.rot));
  e.obj->setInterpolationWorldTransform(e.obj->getWorldTransform());
  // A collider riding on a body moves with the scene, hence kinematic; without a body it starts
  // out static.
  int flags = e.moving ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (e.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  e.obj->setCollisionFlags(flags);
  // A pair needs consent from both masks. Static colliders do not look for each other, and a still
  // trigger does not look for them either, but a moving trigger does. Kinematic colliders meet
  // dynamic bodies, characters and triggers, not static colliders.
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
  addToWorld(e);
}

// Handles both homes a collider can have, a place among a body's members or an entry of its own,
// and does nothing when it has neither.
void PhysicsModule::Impl::detachCollider(Collider& c) {
  if (c.body_) {
    RigidBody* b = c.body_;
    c.body_ = nullptr;
    if (Entry* e = b->entry_) {
      auto it = std::find(e->members.begin(), e->members.end(), &c);
      if (it != e->members.end()) {
        // The same index names the collider in members, parts and memberPlacement. Bullet fills a
        // removed child's slot with the last child, so taking 0 out of 0, 1, 2 leaves its children
        // as 2, 1 while the lists here hold 1, 2.
        const size_t i = static_cast<size_t>(it - e->members.begin());
        e->members.erase(it);
        // The part leaves the compound now (its shape is freed here); the order of the remaining parts
        // is put right when the body is rebuilt, before anything reads it again.
        if (auto* comp = dynamic_cast<btCompoundShape*>(e->shape.get());
            comp && static_cast<int>(i) < comp->getNumChildShapes())
          comp->removeChildShapeByIndex(static_cast<int>(i));
        // The part's shape is freed by this erase, so the compound must have let go of it first.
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
}

// Returns false when the size changed. The entry is then left untouched and the caller must detach
// and attach the collider to get a new shape.
bool PhysicsModule::Impl::syncCollider(Entry& e) {
  Collider& c = *e.collider;
  const glm::mat4 m = c.object().worldMatrix();
  if (m == e.lastWorld) return true;
  const Placement p = placementOf(m, c.center + e.shapeOffset);
  // A new size needs a new shape.
  if (!sameScale(p.scale, e.builtScale)) return false;
  e.lastWorld = m;
  e.obj->setWorldTransform(bt(p.pos, p.rot));
  // The object leaves the world while its flags, group and mask change, because the broadphase
  // proxy holds copies made when it was added. Later moves skip this block.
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
  }
  dyn.updateSingleAabb(e.obj.get());
  return true;
}

// part is the child index Bullet reports for a compound shape. A negative or too large index falls
// back to the first member; a character or a body without members gives null.
Collider* PhysicsModule::Impl::colliderOf(const Entry& e, int part) const {
  if (e.role == Role::Collider) return e.collider;
  if (e.role == Role::Body && !e.members.empty()) {
    const size_t i =
        part >= 0 && static_cast<size_t>(part) < e.members.size() ? static_cast<size_t>(part) : 0;
    return e.members[i];
  }
  return nullptr;
}

// ---------------------------------------------------------------- bodies

void PhysicsModule::Impl::createBody(RigidBody& b) {
  Entry& e = newEntry(Role::Body);
  e.body = &b;
  // Set before the search for colliders below, as nearestBody() only finds bodies that have an
  // entry.
  b.entry_ = &e;
  const SceneObject& o = b.object();
  e.lastPos = o.position();
  e.lastRot = o.rotation();
  // A placeholder shape until the body is built below.
  e.shape = std::make_unique<btSphereShape>(0.5f);
  // Mass 1 is provisional, like the shape. There is no motion state: poses are written to the body
  // directly and read back by writeBack().
  btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, e.shape.get());
  auto body = std::make_unique<btRigidBody>(info);
  body->setUserPointer(&e);
  body->setWorldTransform(bt(e.lastPos, e.lastRot));
  // Bullet derives motion from this second transform, so leaving it at the origin would look like
  // a sudden move.
  body->setInterpolationWorldTransform(body->getWorldTransform());
  body->setLinearVelocity(bt(b.velocity_));
  body->setAngularVelocity(bt(b.angularVelocity_));
  // Bullet's own damping stays off because applyForces() applies drag itself.
  body->setDamping(0, 0);
  e.obj = std::move(body);
  // Take over the colliders below that now have this body as their nearest.
  std::vector<Collider*> below;
  o.getComponentsInChildren<Collider>(below);
  for (Collider* c : below) {
    if (!c->live() || !c->inPhysicsWorld()) continue;
    // A collider with another body between it and this one stays where it is.
    if (nearestBody(c->object()) != &b) continue;
    detachCollider(*c);
    attachCollider(*c);
  }
  // The body is not in the world yet; the rebuild at the end of the flush adds it.
  markDirty(e);
}

// Builds shape, mass, inertia and collision class anew from the component and its members. The
// btRigidBody itself is kept, so constraints that refer to it stay valid and a dynamic body keeps
// its velocity.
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
  auto comp = std::make_unique<btCompoundShape>();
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
      // The collider drops out of the members, so later rebuilds do not try it again.
      c->body_ = nullptr;
      continue;
    }
    const Placement rel = relativeTo(self, p);
    // The compound refers to the part without owning it; parts keeps it alive. Children, parts,
    // members and placements are filled together so that one index fits all four.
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
  // Written as a negated test so that NaN is caught along with zero and negative values. The
  // component's own mass is not changed.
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
      // The inertia of a solid ball of radius 0.5, 2/5 of the mass times 0.25: a mass of 2 gives
      // 0.2 about each axis.
      const float i = 0.4f * mass * 0.25f;
      inertia = btVector3(i, i, i);
    } else {
      for (size_t k = 0; k < parts.size(); ++k) {
        // With a mass of 4 and parts of volume 1 and 3, the parts get 1 and 3.
        const float m = mass * g::shapeVolume(*parts[k]) / total;
        btVector3 local;
        parts[k]->calculateLocalInertia(m, local);
        const glm::mat3 r = glm::mat3_cast(e.memberPlacement[k].rot);
        const Vec3 d = e.memberPlacement[k].pos;
        for (int axis = 0; axis < 3; ++axis) {
          float v = 0;
          // Turns the part's inertia into the body's axes. r[j][axis] is how much of the part's
          // axis j points along the body's axis, and its square weighs that axis's inertia.
          for (int j = 0; j < 3; ++j) v += r[j][axis] * r[j][axis] * local[j];
          // Adds the mass times the squared distance from the axis. A part of mass 3 at (0, 2, 0)
          // adds 12 about x and z and nothing about y.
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
  // The body is pointed at the new shape before the next two lines free the old compound and its
  // parts.
  rb->setCollisionShape(shape.get());
  e.shape = std::move(shape);
  e.parts = std::move(parts);
  // Mass 0 makes Bullet treat the body as immovable and flag it static, which is why the flags are
  // cleared and set again after this call.
  rb->setMassProps(dynamic ? mass : 0, inertia);
  rb->updateInertiaTensor();
  int flags = rb->getCollisionFlags() &
              ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (!dynamic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  rb->setCollisionFlags(flags);
  // With the flag set, Bullet does not give the body the world's gravity when it is added or when
  // the world's gravity changes.
  rb->setFlags(b.useGravity ? (rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY)
                            : (rb->getFlags() | BT_DISABLE_WORLD_GRAVITY));
  if (dynamic) {
    e.group = g::kDynamic;
    e.mask = -1;
    // Forced, because a body that was kinematic until now is still in DISABLE_DEACTIVATION, a
    // state the ordinary setter does not leave.
    rb->forceActivationState(ACTIVE_TAG);
    rb->activate(true);
  } else {
    e.group = g::kKinematic;
    e.mask = g::kDynamic | g::kSensor | g::kCharacter;
    rb->forceActivationState(DISABLE_DEACTIVATION);
    // Clears what is left from a time as a dynamic body, so contacts do not see speed that is not
    // there.
    rb->setLinearVelocity(btVector3(0, 0, 0));
    rb->setAngularVelocity(btVector3(0, 0, 0));
  }
  // A body without colliders moves but touches nothing.
  if (empty) e.mask = 0;
  addToWorld(e);
  // Has to follow setMassProps(), since Bullet stores mass times gravity, and addToWorld(), since
  // adding a body can set its gravity.
  rb->setGravity(b.useGravity && dynamic ? dyn.getGravity() : btVector3(0, 0, 0));
}

void PhysicsModule::Impl::destroyBody(RigidBody& b) {
  Entry* e = b.entry_;
  if (!e) return;
  // The constraints refer to the Bullet body, so they go while it still exists.
  joints.bodyGone(b);
  auto* rb = static_cast<btRigidBody*>(e->obj.get());
  // Saved in the component, so a body that becomes live again starts with the motion it had.
  b.velocity_ = vec(rb->getLinearVelocity());
  b.angularVelocity_ = vec(rb->getAngularVelocity());
  // Its colliders (parts and riders) find their new place at the next flush.
  std::vector<Collider*> affected = e->members;
  for (Collider* c : affected) c->body_ = nullptr;
  // Riders are gathered before anything is destroyed, because destroyEntry() reorders entries.
  for (auto& other : entries)
    if (other->role == Role::Collider && other->rider == &b) affected.push_back(other->collider);
  e->members.clear();
  b.entry_ = nullptr;
  destroyEntry(e);
  for (Collider* c : affected) {
    if (c->entry_) {
      Entry* ce = c->entry_;
      c->entry_ = nullptr;
      destroyEntry(ce);
    }
    // When attached again, the collider joins or rides on the next body above, or stands alone as
    // a static collider if there is none.
    if (c->live()) pendingColliders.push_back(c);
  }
}

void PhysicsModule::Impl::syncBody(Entry& e) {
  RigidBody& b = *e.body;
  auto* rb = static_cast<btRigidBody*>(e.obj.get());
  const SceneObject& o = b.object();
  const Vec3 pos = o.position();
  const Quat rot = o.rotation();
  // lastPos and lastRot hold what the object read back after the last write, so a difference means
  // that something other than the simulation moved it.
  const bool moved = pos != e.lastPos || rot != e.lastRot;
  if (moved) {
    rb->setWorldTransform(bt(pos, rot));
    // A kinematic body keeps its old interpolation transform: Bullet works out its velocity from
    // the difference, so it pushes what it touches instead of appearing there.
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
      // Shapes are built to size, so a scale change needs a full rebuild, which the second flush
      // in sync() does.
      markDirty(e);
      return;
    }
    const float dp = glm::length(rel.pos - e.memberPlacement[i].pos);
    // The absolute value treats q and -q as the same rotation. Changes below the limits leave the
    // stored placement alone, so a slow drift adds up until it counts.
    const float dr = 1 - std::abs(glm::dot(rel.rot, e.memberPlacement[i].rot));
    if (dp < 1e-5f && dr < 1e-9f) continue;
    e.memberPlacement[i] = rel;
    // false puts off the compound's bounds, which are computed once after all parts have moved.
    // Mass and inertia stay as the last rebuild set them.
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
  for (auto& ep : entries) {
    Entry& e = *ep;
    if (e.role != Role::Body || !e.inWorld) continue;
    RigidBody& b = *e.body;
    auto* rb = static_cast<btRigidBody*>(e.obj.get());
    if (b.isKinematic) {
      // Forces added to a kinematic body are thrown away, or they would pile up and strike all at
      // once when it turns dynamic.
      b.force_ = b.torque_ = Vec3(0);
      continue;
    }
    // Only a real force wakes the body, so idle bodies can fall asleep. The sums are cleared after
    // use: a force acts for one step and must be added again for the next.
    if (b.force_ != Vec3(0) || b.torque_ != Vec3(0)) {
      rb->applyCentralForce(bt(b.force_));
      rb->applyTorque(bt(b.torque_));
      rb->activate(true);
      b.force_ = b.torque_ = Vec3(0);
    }
    // Dividing slows the body without ever reversing it, however large the drag: a speed of 10
    // with drag 2 and a step of 0.5 becomes 5.
    if (b.drag > 0) rb->setLinearVelocity(rb->getLinearVelocity() / (1 + b.drag * fdt));
    if (b.angularDrag > 0) rb->setAngularVelocity(rb->getAngularVelocity() / (1 + b.angularDrag * fdt));
  }
}

void PhysicsModule::Impl::writeBack() {
  // A body below another body (a limb of a limp figure) is written after it, or the parent's move
  // would carry the child away from where its own body put it.
  writeOrder.clear();
  for (auto& ep : entries) {
    Entry& e = *ep;
    if (e.role != Role::Body || !e.inWorld || e.body->isKinematic) continue;
    // A sleeping body has not moved, so its object is left alone.
    if (!static_cast<btRigidBody*>(e.obj.get())->isActive()) continue;
    // Counts the ancestors, 0 for a root object; sorting by it puts every parent before its
    // children.
    int depth = 0;
    for (const SceneObject* p = e.body->object().parent(); p; p = p->parent()) ++depth;
    writeOrder.emplace_back(depth, &e);
  }
  std::stable_sort(writeOrder.begin(), writeOrder.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [depth, ep] : writeOrder) {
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

// ---------------------------------------------------------------- stepping

void PhysicsModule::Impl::sync() {
  flush();
  std::vector<Collider*> resized;
  // Resized colliders are only collected here, since detaching them would reorder entries during
  // the walk.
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
  // Bodies come after the colliders with entries of their own, and may mark themselves dirty for
  // the flush near the end.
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

// Reduces Bullet's manifolds to the closest point for each pair of entries, finds the pairs that
// were not touching after the last step, and then calls onCollision for those. A contact that goes
// on is not reported again.
void PhysicsModule::Impl::contacts() {
  struct Candidate {
    float depth;
    const btPersistentManifold* manifold;
    int point;
  };
  // Keyed by serials rather than pointers, so events come in order of creation and not of memory
  // addresses. Several manifolds between the same two entries share one key.
  std::map<std::pair<uint64_t, uint64_t>, Candidate> near;
  const int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int pts = m->getNumContacts();
    if (pts == 0) continue;
    auto* a = static_cast<const Entry*>(m->getBody0()->getUserPointer());
    auto* b = static_cast<const Entry*>(m->getBody1()->getUserPointer());
    if (!a || !b) continue;
    int best = 0;
    // Distances are negative where the shapes overlap, so the smallest one is the deepest point.
    for (int p = 1; p < pts; ++p)
      if (m->getContactPoint(p).getDistance() < m->getContactPoint(best).getDistance()) best = p;
    const float d = m->getContactPoint(best).getDistance();
    // Bullet may list the two bodies either way round; entries 7 and 3 give the key (3, 7) in both
    // cases.
    const auto key = std::minmax(a->serial, b->serial);
    auto it = near.find(key);
    if (it == near.end() || d < it->second.depth) near[key] = {d, m, best};
  }

  struct Event {
    Ref<SceneObject> receiver;
    Collision hit;
  };
  std::vector<Event> events;
  decltype(touching) now;
  for (auto& [key, cand] : near) {
    const bool was = touching.count(key) > 0;
    // A pair that is too far apart, or has no contact points left, does not get into now, and that
    // is how a contact ends.
    if (cand.depth > (was ? kEndDistance : kBeginDistance)) continue;
    now.insert(key);
    if (was) continue;
    const btManifoldPoint& pt = cand.manifold->getContactPoint(cand.point);
    const auto* ea = static_cast<const Entry*>(cand.manifold->getBody0()->getUserPointer());
    const auto* eb = static_cast<const Entry*>(cand.manifold->getBody1()->getUserPointer());
    const Vec3 point = vec((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
    const Vec3 normalOnB = vec(pt.m_normalWorldOnB);  // from B toward A
    // Each side: the collider's object hears it, and its body's object when that is another one.
    // The other side is named by its body's object when it has one, else by its collider's object.
    auto sideObjects = [&](const Entry& e, int part, SceneObject*& hitObj, SceneObject*& owner) {
      hitObj = owner = nullptr;
      if (e.role == Role::Body) owner = &e.body->object();
      if (e.role == Role::Character) owner = &e.character->object();
      if (Collider* c = colliderOf(e, part)) hitObj = &c->object();
      if (!hitObj) hitObj = owner;
      if (!owner) owner = hitObj;
    };
    SceneObject *ha, *oa, *hb, *ob;
    sideObjects(*ea, pt.m_index0, ha, oa);
    sideObjects(*eb, pt.m_index1, hb, ob);
    if (!ha || !hb) continue;
    auto add = [&](SceneObject* hit, SceneObject* owner, SceneObject* other, Vec3 normal) {
      events.push_back({Ref<SceneObject>(hit), Collision{Ref<SceneObject>(other), point, normal}});
      if (owner != hit)
        events.push_back({Ref<SceneObject>(owner), Collision{Ref<SceneObject>(other), point, normal}});
    };
    // Each side receives the normal that points toward itself, hence the changed sign on the
    // second call.
    add(ha, oa, ob, normalOnB);
    add(hb, ob, oa, -normalOnB);
  }
  // Stored before any handler runs: a handler may remove components, and destroyEntry() must then
  // find the current pairs.
  touching = std::move(now);

  for (Event& ev : events) {
    SceneObject* o = ev.receiver.get();
    if (!o || !o->active()) continue;
    // A handler may add or remove components or destroy objects. The loop therefore walks a copied
    // list of references and checks each one just before its call.
    std::vector<Ref<Component>> comps;
    for (auto& c : o->components()) comps.emplace_back(c.get());
    for (auto& r : comps)
      if (Component* c = r.get(); c && c->live()) c->onCollision(ev.hit);
  }
}

// ---------------------------------------------------------------- the module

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
  // Indexed, with the size read on each pass, so the loop does not depend on iterators into
  // entries.
  for (size_t i = 0; i < m.entries.size(); ++i)
    if (m.entries[i]->role == Role::Character) m.moveCharacter(*m.entries[i], dt);
  m.applyForces(dt);
  // A substep count of 0 makes Bullet take dt whole, as one step.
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
      // Set for each body because Bullet passes a changed world gravity only to those that are
      // awake.
      auto* rb = static_cast<btRigidBody*>(e->obj.get());
      rb->setGravity(bt(gv));
      rb->activate(true);
    }
}

size_t PhysicsModule::objectCount() const {
  // Waiting components are added first, so the count includes them.
  impl_->flush();
  return static_cast<size_t>(impl_->dyn.getNumCollisionObjects());
}

void PhysicsModule::addCollider(Collider& c) {
  if (c.inPhysicsWorld()) return;
  // Searched so that a collider asked for twice before a flush is queued once.
  if (std::find(impl_->pendingColliders.begin(), impl_->pendingColliders.end(), &c) ==
      impl_->pendingColliders.end())
    impl_->pendingColliders.push_back(&c);
}

void PhysicsModule::removeCollider(Collider& c) {
  // A collider may be waiting, attached or neither; both calls do nothing when their case does not
  // apply.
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
  // Rebuilds at once, so the new settings hold when this returns. A body without an entry needs
  // none of this, as its first rebuild reads them.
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
  // Gives a waiting body its entry before the impulse is applied.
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
  // A sleeping body would keep the new velocity without moving.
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

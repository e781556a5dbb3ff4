// SPDX-License-Identifier: MIT
// Ray casts and the character body's sweeps.
#include <algorithm>
#include <cmath>

#include "platform/core/object.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/ray_shapes.h"

namespace rl {

using physics_detail::bt;
using physics_detail::Entry;
using physics_detail::Role;
using physics_detail::vec;

namespace {

bool wantedByRay(const btBroadphaseProxy* proxy, bool includeTriggers) {
  if (proxy->m_collisionFilterMask == 0) return false;  // a body without colliders
  const Entry* e = physics_detail::entryOf(proxy);
  // The player's capsule is skipped: the player's own shots start inside it.
  if (!e || e->role == Role::Character) return false;
  return includeTriggers || !e->trigger;
}

// One hit of a ray on a collision object (and compound part), before colliders are looked up.
struct RawHit {
  const Entry* entry;
  int part;
  float distance;
  Vec3 normal;
};

// Hits on concave shapes (meshes, terrain) from the physics world's own per-shape test.
struct ConcaveHits : btCollisionWorld::AllHitsRayResultCallback {
  using AllHitsRayResultCallback::AllHitsRayResultCallback;
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    parts.push_back(r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
    return AllHitsRayResultCallback::addSingleResult(r, normalInWorld);
  }
  btAlignedObjectArray<int> parts;
};

// Walks the broadphase's tree along the ray; boxes, spheres and capsules (alone or as a body's parts)
// get the closed-form test, anything else the physics world's test for its shape.
struct RayCaster : btBroadphaseRayCallback {
  RayCaster(Vec3 origin, Vec3 dir, float length, bool triggers)
      : o(origin), d(dir), length(length), includeTriggers(triggers) {
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = d[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / d[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = length;
  }

  bool process(const btBroadphaseProxy* proxy) override {
    if (!wantedByRay(proxy, includeTriggers)) return true;
    auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
    Entry* e = physics_detail::entryOf(proxy);
    physics_detail::settleIfStale(*e);
    const btCollisionShape* shape = obj->getCollisionShape();
    const btTransform& t = obj->getWorldTransform();
    if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
      const auto* comp = static_cast<const btCompoundShape*>(shape);
      bool closedForm = true;
      for (int i = 0; i < comp->getNumChildShapes() && closedForm; ++i)
        closedForm = convexKind(comp->getChildShape(i));
      if (closedForm) {
        for (int i = 0; i < comp->getNumChildShapes(); ++i)
          cast(e, i, *comp->getChildShape(i), t * comp->getChildTransform(i));
        return true;
      }
    } else if (convexKind(shape)) {
      cast(e, -1, *shape, t);
      return true;
    }
    concave(obj, e, *shape, t);
    return true;
  }

  static bool convexKind(const btCollisionShape* s) {
    const int k = s->getShapeType();
    return k == BOX_SHAPE_PROXYTYPE || k == SPHERE_SHAPE_PROXYTYPE || k == CAPSULE_SHAPE_PROXYTYPE;
  }

  void cast(const Entry* e, int part, const btCollisionShape& s, const btTransform& t) {
    const Vec3 c = vec(t.getOrigin());
    std::optional<ShapeHit> h;
    switch (s.getShapeType()) {
      case BOX_SHAPE_PROXYTYPE:
        h = rayBox(o, d, c, physics_detail::quat(t.getRotation()),
                   vec(static_cast<const btBoxShape&>(s).getHalfExtentsWithMargin()));
        break;
      case SPHERE_SHAPE_PROXYTYPE:
        h = raySphere(o, d, c, static_cast<const btSphereShape&>(s).getRadius());
        break;
      case CAPSULE_SHAPE_PROXYTYPE: {
        const auto& cap = static_cast<const btCapsuleShape&>(s);
        const Vec3 axis = vec(t.getBasis().getColumn(cap.getUpAxis())) * cap.getHalfHeight();
        h = rayCapsule(o, d, c - axis, c + axis, cap.getRadius());
        break;
      }
      default:
        break;
    }
    if (h && h->distance <= length) hits.push_back({e, part, h->distance, h->normal});
  }

  void concave(btCollisionObject* obj, const Entry* e, const btCollisionShape& s, const btTransform& t) {
    const btVector3 from = bt(o), to = bt(o + d * length);
    ConcaveHits cb(from, to);
    btTransform tf, tt;
    tf.setIdentity();
    tt.setIdentity();
    tf.setOrigin(from);
    tt.setOrigin(to);
    btCollisionWorld::rayTestSingle(tf, tt, obj, &s, t, cb);
    for (int i = 0; i < cb.m_hitFractions.size(); ++i)
      hits.push_back({e, cb.parts[i], cb.m_hitFractions[i] * length, vec(cb.m_hitNormalWorld[i])});
  }

  Vec3 o, d;
  float length;
  bool includeTriggers;
  std::vector<RawHit> hits;
};

}  // namespace

std::vector<RayHit> PhysicsModule::raycastAll(Vec3 origin, Vec3 dir, float length,
                                              bool includeTriggers) const {
  Impl& m = *impl_;
  m.flush();
  std::vector<RayHit> out;
  const float dl = glm::length(dir);
  if (!(dl > 1e-12f) || !(length >= 0) || !std::isfinite(length) || !std::isfinite(dl)) return out;
  const Vec3 d = dir / dl;
  RayCaster caster(origin, d, length, includeTriggers);
  m.broadphase.rayTest(bt(origin), bt(origin + d * length), caster);

  // One hit per collider: where the ray first meets it (a mesh is met at each triangle it crosses).
  std::sort(caster.hits.begin(), caster.hits.end(),
            [](const RawHit& a, const RawHit& b) { return a.distance < b.distance; });
  std::vector<const Collider*> seen;
  for (const RawHit& h : caster.hits) {
    Collider* c = m.colliderOf(*h.entry, h.part);
    if (!c || std::find(seen.begin(), seen.end(), c) != seen.end()) continue;
    seen.push_back(c);
    Vec3 n = h.normal;
    const float nl = glm::length(n);
    n = nl > 1e-12f ? n / nl : -d;
    if (glm::dot(n, d) > 0) n = -n;
    out.push_back(
        {Ref<SceneObject>(&c->object()), c, origin + d * h.distance, n, h.distance, c->attachedBody()});
  }
  std::stable_sort(out.begin(), out.end(), [](const RayHit& a, const RayHit& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.collider->creationOrder() < b.collider->creationOrder();
  });
  return out;
}

std::optional<RayHit> PhysicsModule::raycast(Vec3 origin, Vec3 dir, float length,
                                             bool includeTriggers) const {
  auto all = raycastAll(origin, dir, length, includeTriggers);
  if (all.empty()) return std::nullopt;
  return std::move(all.front());
}

// ---------------------------------------------------------------- the character body

namespace {

constexpr float kSkin = 0.01f;  // the gap a character keeps from what it stands on or walks into

// The nearest thing in the character's way, skipping itself, its own object's colliders and triggers.
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
  SweepCallback(const btVector3& from, const btVector3& to, const Entry& self)
      : ClosestConvexResultCallback(from, to), self(self) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (proxy->m_collisionFilterMask == 0) return false;
    Entry* e = physics_detail::entryOf(proxy);
    if (!e || e == &self || e->trigger || e->role == Role::Character) return false;
    const SceneObject& me = self.character->object();
    const SceneObject* owner = e->role == Role::Body ? &e->body->object() : &e->collider->object();
    if (owner == &me || owner->isDescendantOf(&me)) return false;
    physics_detail::settleIfStale(*e);
    return true;
  }

  const Entry& self;
};

}  // namespace

void PhysicsModule::Impl::createCharacter(CharacterBody& c) {
  Entry& e = newEntry(Role::Character);
  e.character = &c;
  const float r = std::max(c.radius, 0.01f);
  const float cyl = std::max(0.0f, c.height - 2 * r);
  e.shape = std::make_unique<btCapsuleShape>(r, cyl);
  e.obj = std::make_unique<btCollisionObject>();
  e.obj->setCollisionShape(e.shape.get());
  e.obj->setUserPointer(&e);
  e.obj->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
  e.obj->forceActivationState(DISABLE_DEACTIVATION);
  e.lastPos = c.object().position();
  e.obj->setWorldTransform(bt(e.lastPos + c.center, Quat(1, 0, 0, 0)));
  c.watchMoves(true);
  e.group = physics_detail::kCharacter;
  e.mask = physics_detail::kDynamic | physics_detail::kKinematic | physics_detail::kSensor;
  c.entry_ = &e;
  addToWorld(e);
}

std::optional<PhysicsModule::Impl::SweepHit> PhysicsModule::Impl::sweep(Entry& e, const btConvexShape& shape,
                                                                        Vec3 from, Vec3 to) const {
  if (glm::length(to - from) < 1e-7f) return std::nullopt;
  const btVector3 f = bt(from), t = bt(to);
  SweepCallback cb(f, t, e);
  const btQuaternion up(0, 0, 0, 1);
  dyn.convexSweepTest(&shape, btTransform(up, f), btTransform(up, t), cb);
  if (!cb.hasHit()) return std::nullopt;
  Vec3 n = vec(cb.m_hitNormalWorld);
  const float nl = glm::length(n);
  return SweepHit{static_cast<float>(cb.m_closestHitFraction), nl > 1e-9f ? n / nl : Vec3(0, 1, 0)};
}

void PhysicsModule::Impl::moveCharacter(Entry& e, double dt) {
  CharacterBody& c = *e.character;
  SceneObject& o = c.object();
  const float fdt = static_cast<float>(dt);
  const auto& shape = static_cast<const btConvexShape&>(*e.shape);
  const Vec3 start = o.position();
  Vec3 motion = c.desired_ * fdt + c.pendingMove_;
  c.pendingMove_ = Vec3(0);

  if (c.useGravity && !c.grounded_) c.fallSpeed_ += -dyn.getGravity().y() * fdt;
  if (!c.useGravity || c.grounded_) c.fallSpeed_ = 0;

  // Across: slide along what is in the way, twice at most.
  Vec3 p = start;
  Vec3 across(motion.x, 0, motion.z);
  for (int i = 0; i < 3 && glm::length(across) > 1e-6f; ++i) {
    auto hit = sweep(e, shape, p + c.center, p + c.center + across);
    if (!hit) {
      p += across;
      break;
    }
    const float len = glm::length(across);
    const Vec3 dirn = across / len;
    const float travel = std::max(0.0f, hit->fraction * len - kSkin);
    p += dirn * travel;
    // What is left goes along the surface that stopped it.
    Vec3 rest = dirn * (len - travel);
    rest -= hit->normal * glm::dot(rest, hit->normal);
    rest.y = 0;
    across = rest;
  }

  // Up and down: fall (or step down by the snap distance while grounded) onto what is below.
  const float vertical = motion.y - c.fallSpeed_ * fdt;
  if (vertical > 0) {
    auto hit = sweep(e, shape, p + c.center, p + c.center + Vec3(0, vertical, 0));
    p.y += hit ? std::max(0.0f, hit->fraction * vertical - kSkin) : vertical;
    if (hit) c.fallSpeed_ = 0;
    c.grounded_ = false;
  } else {
    const float reach = -vertical + (c.grounded_ ? c.snapDistance : 0) + kSkin;
    auto hit = sweep(e, shape, p + c.center, p + c.center - Vec3(0, reach, 0));
    if (hit && hit->normal.y > 0.5f) {
      p.y -= std::max(0.0f, hit->fraction * reach - kSkin);
      c.grounded_ = true;
      c.fallSpeed_ = 0;
    } else {
      p.y += vertical;
      c.grounded_ = false;
    }
  }

  c.velocity_ = fdt > 0 ? (p - start) / fdt : Vec3(0);
  if (p != start) o.setPosition(p);
  e.lastPos = o.position();
  e.obj->setWorldTransform(bt(e.lastPos + c.center, Quat(1, 0, 0, 0)));
  dyn.updateSingleAabb(e.obj.get());
}

}  // namespace rl

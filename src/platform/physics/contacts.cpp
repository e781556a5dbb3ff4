// Contact begins: which pairs touch after a step, and the collision hooks they call.
#include <algorithm>
#include <map>

#include "platform/core/object.h"
#include "platform/physics/physics_internal.h"

namespace rl {

using physics_detail::Entry;
using physics_detail::Role;
using physics_detail::vec;

namespace {

// A contact begins when the surfaces come this close and ends when they part by more than the
// second distance; the gap between them keeps a resting contact from flickering.
constexpr float kBeginDistance = 0.005f;
constexpr float kEndDistance = 0.02f;

}  // namespace

void PhysicsModule::Impl::contacts() {
  struct Candidate {
    float depth;
    const btPersistentManifold* manifold;
    int point;
  };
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
    for (int p = 1; p < pts; ++p)
      if (m->getContactPoint(p).getDistance() < m->getContactPoint(best).getDistance()) best = p;
    const float d = m->getContactPoint(best).getDistance();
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
    if (cand.depth > (was ? kEndDistance : kBeginDistance)) continue;
    auto* ea = static_cast<Entry*>(cand.manifold->getBody0()->getUserPointer());
    auto* eb = static_cast<Entry*>(cand.manifold->getBody1()->getUserPointer());
    now.emplace(key, std::make_pair(ea, eb));
    if (was) continue;
    const btManifoldPoint& pt = cand.manifold->getContactPoint(cand.point);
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
    add(ha, oa, ob, normalOnB);
    add(hb, ob, oa, -normalOnB);
  }
  // Each entry counts its touching pairs, so removing one that touches nothing looks at none.
  for (auto& [key, pair] : touching) {
    --pair.first->touches;
    --pair.second->touches;
  }
  for (auto& [key, pair] : now) {
    ++pair.first->touches;
    ++pair.second->touches;
  }
  touching = std::move(now);

  for (Event& ev : events) {
    SceneObject* o = ev.receiver.get();
    if (!o || !o->active()) continue;
    std::vector<Ref<Component>> comps;
    for (auto& c : o->components()) comps.emplace_back(c.get());
    for (auto& r : comps)
      if (Component* c = r.get(); c && c->live()) c->onCollision(ev.hit);
  }
}

}  // namespace rl

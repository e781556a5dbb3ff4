// SPDX-License-Identifier: MIT
// Contact begins: which pairs touch after a step, and the collision hooks they call.
#include <algorithm>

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
  // The nearest point of each touching pair: every manifold's nearest point, then the nearest per pair.
  auto& near = contactCandidates;
  near.clear();
  const int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int pts = m->getNumContacts();
    if (pts == 0) continue;
    auto* a = physics_detail::entryOf(m->getBody0());
    auto* b = physics_detail::entryOf(m->getBody1());
    if (!a || !b) continue;
    int best = 0;
    for (int p = 1; p < pts; ++p)
      if (m->getContactPoint(p).getDistance() < m->getContactPoint(best).getDistance()) best = p;
    near.push_back({std::minmax(a->serial, b->serial), m->getContactPoint(best).getDistance(), i, m, best});
  }
  std::sort(near.begin(), near.end(), [](const ContactCandidate& x, const ContactCandidate& y) {
    if (x.key != y.key) return x.key < y.key;
    if (x.depth != y.depth) return x.depth < y.depth;
    return x.order < y.order;
  });

  auto& events = contactEvents;
  events.clear();
  auto& now = touchingNow;
  now.clear();
  auto& nowEntries = touchingEntriesNow;
  nowEntries.clear();
  for (size_t i = 0; i < near.size(); ++i) {
    if (i > 0 && near[i].key == near[i - 1].key) continue;  // a farther point of a pair already seen
    const ContactCandidate& cand = near[i];
    const Pair key = cand.key;
    const bool was = std::binary_search(touching.begin(), touching.end(), key);
    if (cand.depth > (was ? kEndDistance : kBeginDistance)) continue;
    auto* ea = physics_detail::entryOf(cand.manifold->getBody0());
    auto* eb = physics_detail::entryOf(cand.manifold->getBody1());
    now.push_back(key);
    nowEntries.emplace_back(ea, eb);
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
  for (auto& [a, b] : touchingEntries) {
    --a->touches;
    --b->touches;
  }
  for (auto& [a, b] : touchingEntriesNow) {
    ++a->touches;
    ++b->touches;
  }
  std::swap(touching, now);  // sorted, as the candidates were
  std::swap(touchingEntries, touchingEntriesNow);

  // Hooks may add or remove components and objects: each receiver's components are taken first, by
  // handle, and the event list is read by index.
  auto& comps = contactReceivers;
  for (size_t e = 0; e < events.size(); ++e) {
    SceneObject* o = events[e].receiver.get();
    if (!o || !o->active()) continue;
    comps.clear();
    for (auto& c : o->components()) comps.emplace_back(c.get());
    for (size_t k = 0; k < comps.size(); ++k)
      if (Component* c = comps[k].get(); c && c->live()) c->onCollision(events[e].hit);
  }
  comps.clear();
  events.clear();
}

}  // namespace rl

// SPDX-License-Identifier: MIT
#include "enemies/path_end.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "enemies/enemy_kind.h"
#include "enemies/heli_fly.h"
#include "enemies/status_game.h"
#include "platform/core/object.h"
#include "platform/core/ref.h"
#include "platform/core/world.h"
#include "state/combat_log.h"

namespace rl {

namespace {

// Keeps the failure flag and the list of enemies that got through, both in the world's state. An
// enemy at the end of its path is logged, held and then fails the mission; returnEscaped later
// empties the list and sets the held enemies going again. The list is reached through held(),
// which first drops entries that are gone or being removed, so counts and loops start from current
// ones.
struct FailureFlag {
  bool Failed = false;
};

struct EscapedList {
  std::vector<Ref<SceneObject>> held;
};

std::vector<Ref<SceneObject>>& held(World& w) {
  auto& list = w.state<EscapedList>().held;
  std::erase_if(list, [](const Ref<SceneObject>& o) { return !o || o->removing(); });
  return list;
}

bool dying(const SceneObject& o) {
  const StatusGame* s = o.getComponent<StatusGame>();
  return s && s->hp <= 0;
}

}  // namespace

bool& PathEnd::Failed(World& w) {
  return w.state<FailureFlag>().Failed;
}

void PathEnd::pathEnded(PathFollower& follower) {
  // Only an enemy gets through; anything else on a path (a cart, a flag) just stops at its end.
  SceneObject& o = follower.object();
  if (o.tag() != kEnemyTag) return;
  noteEscape(o);
  holdEscaped(o);
  Failed(o.world()) = true;
}

void noteEscape(const SceneObject& enemy) {
  World& w = enemy.world();
  CombatLog::of(w).record({CombatEvent::Type::Escape, false, std::string(kindWord(enemyKindOf(enemy.name()))),
                           w.time(), enemy.position()});
}

void holdEscaped(SceneObject& enemy) {
  World& w = enemy.world();
  if (dying(enemy)) {
    w.remove(&enemy);
    return;
  }
  auto& list = held(w);
  if (std::none_of(list.begin(), list.end(), [&](const Ref<SceneObject>& o) { return o.get() == &enemy; }))
    list.emplace_back(&enemy);
  enemy.setActive(false);
}

int escapedEnemies(World& w) {
  return static_cast<int>(held(w).size());
}

int returnEscaped(World& w) {
  std::vector<Ref<SceneObject>> back;
  // The swap empties the world's list first, so the loop walks its own copy and an enemy that gets
  // through again is held afresh.
  back.swap(held(w));
  for (const Ref<SceneObject>& r : back) {
    SceneObject& o = *r;
    // Moved while still inactive, so a helicopter does not wake up where it touched the failure
    // trigger.
    if (HeliFly* h = o.getComponent<HeliFly>()) h->backToStart();
    o.setActive(true);
    if (PathFollower* f = o.getComponent<PathFollower>()) f->Restart();
  }
  return static_cast<int>(back.size());
}

void installEnemies(World& w) {
  setPathEndAction(w, std::make_unique<PathEnd>());
}

}  // namespace rl

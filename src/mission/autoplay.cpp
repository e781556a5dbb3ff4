#include "mission/autoplay.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "enemies/enemy_kind.h"
#include "enemies/hit_head.h"
#include "enemies/status_game.h"
#include "mission/game_controller.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/kit/kit.h"
#include "platform/physics/physics.h"
#include "platform/ui/ui.h"
#include "weapons/gun.h"
#include "weapons/zoom_controller.h"

namespace rl {

Autoplay* Autoplay::find(World& w) {
  SceneObject* o = w.find(kObjectName);
  return o ? o->getComponent<Autoplay>() : nullptr;
}

Autoplay& Autoplay::create(World& w) {
  SceneObject& o = w.createObject(kObjectName);
  Autoplay& a = o.addComponent<Autoplay>();
  w.keepAcrossScenes(&o);
  return a;
}

SceneObject* Autoplay::target() const {
  return target_.get();
}

namespace {

// A live enemy: tagged, and not yet dead (an enemy without health counts as live).
bool alive(const SceneObject& o) {
  const StatusGame* s = o.getComponent<StatusGame>();
  return !s || s->hp > 0;
}

// The head where there is one; else the middle of a vehicle's hull, above the ground it stands on.
Vec3 aimPoint(const SceneObject& enemy) {
  if (const Hit_Head* h = enemy.getComponentInChildren<Hit_Head>()) return h->object().position();
  return enemy.position() + Vec3(0, 1.2f, 0);
}

int launcherIndex(const GunHandler& gh) {
  for (size_t i = 0; i < gh.guns.size(); ++i)
    if (const KitWeapon* g = gh.guns[i].get(); g && g->object().name() == ZoomController::kLauncherObject)
      return static_cast<int>(i);
  return -1;
}

}  // namespace

void Autoplay::onUpdate() {
  const GameController* mission = world().findComponent<GameController>();
  if (!mission || mission->state() != GameController::State::Playing) return;
  FirstPersonController* view = world().findComponent<FirstPersonController>();
  GunHandler* gh = world().findComponent<GunHandler>();
  if (!view || !gh || !gh->enabled()) return;

  const Camera* cam = gh->camera.get();
  const Vec3 eye = cam ? cam->object().position() : view->object().position();
  // The nearest live enemy in sight; the nearest live one when none is.
  std::vector<std::pair<float, SceneObject*>> live;
  for (SceneObject* e : world().findAllWithTag("Enemy"))
    if (alive(*e)) live.emplace_back(glm::distance(eye, e->position()), e);
  std::sort(live.begin(), live.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  SceneObject* best = live.empty() ? nullptr : live.front().second;
  if (const PhysicsModule* physics = world().module<PhysicsModule>())
    for (const auto& [d, e] : live) {
      const Vec3 to = aimPoint(*e) - eye;
      const float length = glm::length(to);
      if (length <= 0) continue;
      const auto hit = physics->raycast(eye, to / length, length + 1);
      const SceneObject* part = hit ? hit->object.get() : nullptr;
      while (part && part != e) part = part->parent();
      if (!hit || part == e) {
        best = e;
        break;
      }
    }
  const bool sameTarget = best && target_.get() == best;
  target_ = best;
  if (!best) return;

  const EnemyKind kind = enemyKindOf(best->name());
  const bool armour = kind == EnemyKind::Tank || kind == EnemyKind::Heli;
  const int launcher = launcherIndex(*gh);
  if (launcher >= 0) {
    const bool onLauncher = gh->currentIndex == launcher;
    if (armour && !onLauncher) gh->switchTo(launcher);
    if (!armour && onLauncher) gh->switchTo(launcher == 0 ? 1 : 0);
  }

  // The speed of what the current gun fires, read off its bullets in flight.
  if (const KitBullet* b = world().findComponent<KitBullet>();
      b && b->speed > 0 && gh->currentIndex == firedWith_) {
    speeds_[firedWith_] = b->speed;
    drops_[firedWith_] = b->gravity;
  }

  Gun* gun = dynamic_cast<Gun*>(gh->current());
  // A reload plays unscoped.
  const bool reloading = gun && (gun->state() == 3 || gun->state() == 4);
  if (Slider* s = ZoomController::slider.get()) {
    const float want = reloading ? ZoomController::kNoZoom : kScopeSlider;
    if (s->value != want) s->setValue(want);
  }

  // Lead from the flight time at the bullet's speed (a first guess before one was seen); the head is
  // aimed at straight, which the drop over these ranges leaves inside the head.
  Vec3 at = aimPoint(*best);
  const Vec3 now = best->position();
  const float dt = static_cast<float>(world().deltaTime());
  const Vec3 velocity = sameTarget && dt > 0 ? (now - lastTargetPos_) / dt : Vec3(0);
  lastTargetPos_ = now;
  const auto known = speeds_.find(gh->currentIndex);
  const float speed = known != speeds_.end() ? known->second : 850.0f;
  const float flight = glm::distance(eye, at) / speed;
  at += velocity * flight;
  // Slow rounds (the rocket) fall metres on the way; hold over by the drop.
  if (const auto g = drops_.find(gh->currentIndex); g != drops_.end() && speed < 300.0f)
    at.y += 0.5f * g->second * flight * flight;
  view->aimAt(at);

  if (!gun || !gun->enabled() || gun->state() != 0) return;
  // An empty chamber is the gun's own business: it cycles the bolt or reloads by itself.
  if (gun->AmmoIn > 0) {
    gh->fire();
    firedWith_ = gh->currentIndex;
  }
}

}  // namespace rl

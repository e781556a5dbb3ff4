#include "mission/autoplay.h"

#include <limits>

#include "enemies/enemy_kind.h"
#include "enemies/hit_head.h"
#include "enemies/status_game.h"
#include "mission/game_controller.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/kit/kit.h"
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

Vec3 aimPoint(const SceneObject& enemy) {
  if (const Hit_Head* h = enemy.getComponentInChildren<Hit_Head>()) return h->object().position();
  return enemy.position();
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

  const Vec3 eye = view->object().position();
  SceneObject* best = nullptr;
  float bestDistance = std::numeric_limits<float>::max();
  for (SceneObject* e : world().findAllWithTag("Enemy")) {
    if (!alive(*e)) continue;
    const float d = glm::distance(eye, e->position());
    if (d < bestDistance) {
      bestDistance = d;
      best = e;
    }
  }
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

  if (Slider* s = ZoomController::slider.get(); s && s->value != kScopeSlider) s->setValue(kScopeSlider);
  view->aimAt(aimPoint(*best));

  Gun* gun = dynamic_cast<Gun*>(gh->current());
  if (!gun || !gun->enabled() || gun->state() != 0) return;
  if (gun->AmmoIn > 0)
    gh->fire();
  else
    gun->Reload();
}

}  // namespace rl

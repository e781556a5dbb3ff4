// SPDX-License-Identifier: MIT
#include "store/owned_guns.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/kit/kit.h"
#include "platform/prefs/prefs.h"
#include "store/weapon_catalogue.h"

namespace rl {

void OwnedGuns::onCreate() {
  GunHandler* gh = handler ? handler.get() : object().getComponent<GunHandler>();
  const Prefs* p = world().module<Prefs>();
  if (gh && gh->guns.empty()) {
    // The handler would collect them itself when it starts, the ones left out below included.
    std::vector<KitWeapon*> found;
    for (SceneObject* ch : gh->object().children()) ch->getComponentsInChildren<KitWeapon>(found, true);
    for (KitWeapon* w : found) gh->guns.emplace_back(w);
  }
  std::vector<SceneObject*> guns;
  if (gh)
    for (const auto& w : gh->guns)
      if (w) guns.push_back(&w->object());
  const WeaponCatalogue& c = weaponCatalogue(world());
  for (SceneObject* named : {ASniper.get(), DragonSniper.get(), RocketLauncher.get()}) {
    if (!named) continue;
    if (!c.shopRowOfGun(named->name()))
      world().log().warning("OwnedGuns: \"" + named->name() +
                            "\" is no gun the weapons catalogue sells: carried");
    if (std::find(guns.begin(), guns.end(), named) == guns.end()) guns.push_back(named);
  }
  for (SceneObject* gun : guns) {
    const ShopWeapon* row = c.shopRowOfGun(gun->name());
    if (!row || row->flag.empty() || (p && p->getInt(row->flag) == 1)) continue;
    if (gh) std::erase_if(gh->guns, [&](const Ref<KitWeapon>& w) { return !w || &w->object() == gun; });
    gun->setActive(false);
    world().remove(gun);
  }
  if (!gh) {
    world().log().warning("OwnedGuns: no gun handler to give the guns to");
    return;
  }
  std::string carried;
  for (const auto& w : gh->guns)
    if (w) carried += (carried.empty() ? "" : ", ") + w->object().name();
  world().log().info("OwnedGuns: carrying " + (carried.empty() ? std::string("nothing") : carried));
}

}  // namespace rl

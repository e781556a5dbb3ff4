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
  // The shop's stands after the first, in its order: each gun is carried once its flag is bought.
  const auto& shop = weaponCatalogue(world()).shop;
  SceneObject* const gated[] = {ASniper.get(), DragonSniper.get(), RocketLancher.get()};
  for (size_t i = 0; i < std::size(gated); ++i) {
    SceneObject* gun = gated[i];
    const bool listed = i + 1 < shop.size();
    if (!gun || (listed && p && p->getInt(shop[i + 1].flag) == 1)) continue;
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

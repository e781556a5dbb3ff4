// SPDX-License-Identifier: MIT
#pragma once
// The weapon store: the weapon shop, the sniper showroom, and the guns a mission gives the player.
#include "platform/core/registry.h"
#include "store/gun_purchaser.h"
#include "store/owned_guns.h"
#include "store/purchase_system.h"

namespace rl {

// PurchaseSystem, GunPurchaser, OwnedGuns. Safe to call more than once.
void registerStoreComponents(Registry& r);

struct Folder;
// The store folder: the components above and the console's "shop" and "showroom".
const Folder& storeFolder();

}  // namespace rl

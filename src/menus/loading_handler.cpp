// SPDX-License-Identifier: MIT
#include "menus/loading_handler.h"

#include "platform/core/world.h"
#include "state/keys.h"

namespace rl {

void LoadingHandler::LoadLevel() {
  world().openScene(keys::kWeaponShopScene);
}

}  // namespace rl

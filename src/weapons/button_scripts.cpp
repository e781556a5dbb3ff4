// SPDX-License-Identifier: MIT
#include "weapons/button_scripts.h"

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "weapons/zoom_controller.h"

namespace rl {

void ButtonScripts::onStart() {
  SceneObject* player = world().find("Player");
  gunHandler = player ? player->getComponent<GunHandler>() : nullptr;
}

void ButtonScripts::ChangeGun() {
  ZoomController::recheckRequested(world()) = true;
  if (gunHandler) gunHandler->switchNext();
}

}  // namespace rl

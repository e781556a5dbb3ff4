#include "weapons/btnscripts.h"

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "weapons/zoom_controller.h"

namespace rl {

void Btnscripts::onStart() {
  SceneObject* player = world().find("Player");
  inss = player ? player->getComponent<GunHandler>() : nullptr;
}

void Btnscripts::ChangeGun() {
  ZoomController::getvaltochange(world()) = true;
  if (inss) inss->switchNext();
}

}  // namespace rl

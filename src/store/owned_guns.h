#pragma once
// The player's guns in a mission are the standard sniper and each weapon bought in the store. This sits
// beside the gun handler: when the mission scene is created, before the handler starts, it takes every
// weapon whose purchase flag is not 1 out of the handler's list and out of the scene, so a weapon
// bought is a weapon carried and one not bought is never switched to. The guns themselves read no
// shop state.
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace rl {

class GunHandler;

class OwnedGuns : public Component {
 public:
  Ref<GunHandler> handler;         // default: the one on the same object
  Ref<SceneObject> ASniper;        // carried when "ASniperPurchased" is 1
  Ref<SceneObject> DragonSniper;   // carried when "DragonSniperPurchased" is 1
  Ref<SceneObject> RocketLancher;  // carried when "RocketLancherPurchased" is 1

  void onCreate() override;
};

}  // namespace rl

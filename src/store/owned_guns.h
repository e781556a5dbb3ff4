// SPDX-License-Identifier: MIT
#pragma once
// The player's guns in a mission are the standard sniper and each weapon bought in the store. This sits
// beside the gun handler: when the mission scene is created, before the handler starts, it takes every
// gun the weapons catalogue sells (a shop row's "gun" is its object's name) whose purchase flag is not 1
// out of the handler's list and out of the scene, so a weapon bought is a weapon carried and one not
// bought is never switched to. A gun the catalogue does not sell is carried. The guns themselves read
// no shop state.
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace rl {

class GunHandler;

class OwnedGuns : public Component {
 public:
  Ref<GunHandler> handler;  // default: the one on the same object
  // Guns to filter besides the handler's (scenes name the store's three); each goes by the catalogue
  // row that names it.
  Ref<SceneObject> ASniper;
  Ref<SceneObject> DragonSniper;
  Ref<SceneObject> RocketLauncher;

  void onCreate() override;
};

}  // namespace rl

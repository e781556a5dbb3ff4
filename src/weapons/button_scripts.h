// SPDX-License-Identifier: MIT
#pragma once
// The weapon-change button: asks the zoom controller to repeat its launcher test and the player's gun
// handler to switch to the next gun.
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/kit/kit.h"

namespace rl {

class ButtonScripts : public Component {
 public:
  Ref<GunHandler> gunHandler;  // the handler on the object named "Player", found before the first frame

  void onStart() override;
  // Bound to the button.
  void ChangeGun();
};

}  // namespace rl

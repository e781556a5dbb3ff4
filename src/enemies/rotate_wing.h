// SPDX-License-Identifier: MIT
#pragma once
// Spins a rotor about its own up axis by 1000 degrees every frame (per frame, not per second).
#include "platform/core/component.h"

namespace rl {

class RotateWing : public Component {
 public:
  void onUpdate() override;
};

}  // namespace rl

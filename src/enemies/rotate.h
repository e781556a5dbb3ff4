// SPDX-License-Identifier: MIT
#pragma once
// Turns scenery about its own up axis by 0.5 degrees every frame (per frame, not per second).
#include "platform/core/component.h"

namespace rl {

class Rotate : public Component {
 public:
  void onUpdate() override;
};

}  // namespace rl

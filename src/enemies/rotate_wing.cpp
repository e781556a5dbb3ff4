// SPDX-License-Identifier: MIT
#include "enemies/rotate_wing.h"

#include "platform/core/object.h"

namespace rl {

void RotateWing::onUpdate() {
  object().rotate(kUp, 1000.0f);
}

}  // namespace rl

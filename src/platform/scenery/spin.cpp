// SPDX-License-Identifier: MIT
#include "platform/scenery/spin.h"

#include "platform/core/object.h"
#include "platform/core/world.h"

namespace rl {

void Spin::onUpdate() {
  object().rotate(axis, degreesPerSecond * static_cast<float>(world().deltaTime()));
}

}  // namespace rl

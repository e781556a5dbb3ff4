// SPDX-License-Identifier: MIT
#include "enemies/rotate.h"

#include "platform/core/object.h"

namespace rl {

void Rotate::onUpdate() {
  object().rotate(kUp, 0.5f);
}

}  // namespace rl

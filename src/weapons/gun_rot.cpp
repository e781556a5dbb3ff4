// SPDX-License-Identifier: MIT
#include "weapons/gun_rot.h"

#include "platform/core/object.h"
#include "platform/core/world.h"

namespace rl {

void GunRot::onUpdate() {
  object().rotate(kUp, RotationSpeed * static_cast<float>(world().deltaTime()));
}

}  // namespace rl

// SPDX-License-Identifier: MIT
#include "platform/scenery/scene_link.h"

#include "platform/core/world.h"

namespace rl {

void SceneLink::Open() {
  world().openScene(scene);
}

}  // namespace rl

#include "enemies/path_end.h"

#include "platform/core/world.h"

namespace rl {

bool PathEnd::Failed = false;

void PathEnd::resetStatics() {
  Failed = false;
}

void PathEnd::reached(SceneObject& enemy) {
  enemy.world().remove(&enemy);
  Failed = true;
}

}  // namespace rl

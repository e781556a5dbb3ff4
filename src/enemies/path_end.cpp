#include "enemies/path_end.h"

#include <memory>

#include "platform/core/object.h"
#include "platform/core/world.h"

namespace rl {

bool PathEnd::Failed = false;

void PathEnd::resetStatics() {
  Failed = false;
}

void PathEnd::pathEnded(PathFollower& follower) {
  follower.world().remove(&follower.object());
  Failed = true;
}

void installEnemies(World& w) {
  setPathEndAction(w, std::make_unique<PathEnd>());
}

}  // namespace rl

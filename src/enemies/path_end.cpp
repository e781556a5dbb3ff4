#include "enemies/path_end.h"

#include <memory>

#include "platform/core/object.h"
#include "platform/core/world.h"

namespace rl {

namespace {

constexpr const char* kEnemyTag = "Enemy";

}  // namespace

bool PathEnd::Failed = false;

void PathEnd::resetStatics() {
  Failed = false;
}

void PathEnd::pathEnded(PathFollower& follower) {
  // Only an enemy gets through; anything else on a path (a cart, a flag) just stops at its end.
  SceneObject& o = follower.object();
  if (o.tag() != kEnemyTag) return;
  follower.world().remove(&o);
  Failed = true;
}

void installEnemies(World& w) {
  setPathEndAction(w, std::make_unique<PathEnd>());
}

}  // namespace rl

#include "enemies/level_failurefor_heli.h"

#include "enemies/path_end.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

namespace rl {

void LevelFailureforHeli::onStart() {
  PathEnd::Failed = false;
  world().setTimeScale(1);
}

void LevelFailureforHeli::onCollision(const Collision& c) {
  if (SceneObject* o = c.other.get(); o && o->name() == "Heli") PathEnd::Failed = true;
}

}  // namespace rl

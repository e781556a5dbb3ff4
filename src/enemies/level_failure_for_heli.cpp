// SPDX-License-Identifier: MIT
#include "enemies/level_failure_for_heli.h"

#include "enemies/enemy_kind.h"
#include "enemies/path_end.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

namespace rl {

void LevelFailureForHeli::onStart() {
  PathEnd::Failed(world()) = false;
  world().setTimeScale(1);
}

void LevelFailureForHeli::onCollision(const Collision& c) {
  SceneObject* o = c.other.get();
  if (!o || o->name() != kindWord(EnemyKind::Heli)) return;
  PathEnd::Failed(world()) = true;
  noteEscape(*o);
  // It got through: held out of sight for a revival, like an enemy at the end of its path.
  if (o->tag() == kEnemyTag) holdEscaped(*o);
}

}  // namespace rl

// SPDX-License-Identifier: MIT
#include "enemies/death_rules.h"

namespace rl {

DeathSteps deathSteps(Deaths deaths, std::string_view name) {
  const EnemyKind kind = enemyKindOf(name);
  DeathSteps s;
  s.count = kind != EnemyKind::None;
  s.stop = true;
  s.sound = true;
  if (deaths == Deaths::Animated) {
    s.rootMotionOff = true;
    s.deadAnimation = true;
    return s;
  }
  if (kind == EnemyKind::Soldier) {
    s.deadAnimation = true;
    return s;
  }
  s.explode = true;
  if (deaths == Deaths::WreckedHeliFlies && namesKind(name, EnemyKind::Heli)) s.stop = false;
  return s;
}

}  // namespace rl

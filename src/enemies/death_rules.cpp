#include "enemies/death_rules.h"

namespace rl {

DeathSteps deathSteps(int mission, std::string_view name) {
  const EnemyKind kind = enemyKindOf(name);
  DeathSteps s;
  s.count = kind != EnemyKind::None;
  s.stop = true;
  s.sound = true;
  if (mission == 0) {
    s.rootMotionOff = true;
    s.deadAnimation = true;
    return s;
  }
  if (kind == EnemyKind::Soldier) {
    s.deadAnimation = true;
    return s;
  }
  s.explode = true;
  if (mission >= 4 && mission <= 7 && namesKind(name, EnemyKind::Heli)) s.stop = false;
  return s;
}

}  // namespace rl

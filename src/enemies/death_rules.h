#pragma once
// Which steps a death takes, by mission index and enemy kind. The steps always run in this order:
// count, stop, sound, root motion off, the "Dead" animation, the explosion.
#include <string_view>

#include "enemies/enemy_kind.h"

namespace rl {

struct DeathSteps {
  bool count = false;          // add 1 to the kind's kill counter
  bool stop = false;           // pause the path follower for good
  bool sound = false;          // the death sound, once
  bool rootMotionOff = false;  // the state machine stops applying root motion
  bool deadAnimation = false;  // the state machine's "Dead" parameter goes true
  bool explode = false;        // a copy of the "Fire" template at the enemy
  bool operator==(const DeathSteps&) const = default;
};

// Mission 0 plays the death animation for every kind; missions 1 to 7 blow up everything but
// soldiers, and from mission 4 a dying helicopter keeps flying its path (by name: any non-soldier
// whose name holds "Heli"). Missions outside 0 to 7 die as in missions 1 to 3, so a kill there is
// counted and seen.
DeathSteps deathSteps(int mission, std::string_view enemyName);

}  // namespace rl

// SPDX-License-Identifier: MIT
#pragma once
// Which steps a death takes, by mission index and enemy kind. The steps always run in this order:
// count, stop, sound, root motion off, the "Dead" animation, the explosion.
#include <string_view>

#include "enemies/enemy_kind.h"
#include "state/mission_table.h"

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

// By the mission's row of the mission table: "animated" plays the death animation for every kind
// (mission 0); "wrecked" blows up everything but soldiers; "wreckedHeliFlies" too, and a dying
// helicopter keeps flying its path (by name: any non-soldier whose name holds "Heli"; missions 4 to
// 7). Missions outside the table die as "wrecked", so a kill there is counted and seen.
DeathSteps deathSteps(Deaths deaths, std::string_view enemyName);

}  // namespace rl

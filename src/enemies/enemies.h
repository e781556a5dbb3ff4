// SPDX-License-Identifier: MIT
#pragma once
// The game's enemies: health and death (StatusGame), the hit zones (HitBody, HitHead), the movers
// (Enemy, HeliFly, DestinationController), the end of a path that does not loop (PathEnd), the
// helicopter failure trigger (LevelFailureForHeli) and the spinners (Rotate, RotateWing).
#include "enemies/death_rules.h"
#include "enemies/destination_controller.h"
#include "enemies/enemy.h"
#include "enemies/enemy_kind.h"
#include "enemies/heli_fly.h"
#include "enemies/hit_body.h"
#include "enemies/hit_head.h"
#include "enemies/level_failure_for_heli.h"
#include "enemies/path_end.h"
#include "enemies/rotate.h"
#include "enemies/rotate_wing.h"
#include "enemies/status_game.h"
#include "platform/core/registry.h"

namespace rl {

// Every enemy component type. Safe to call more than once.
void registerEnemyComponents(Registry& r);
struct Folder;
// The enemy components and "kills", "failed" and "damage".
const Folder& enemiesFolder();

}  // namespace rl

// SPDX-License-Identifier: MIT
#pragma once
// Mission play: the mission controller.
#include "mission/game_controller.h"
#include "platform/core/registry.h"

namespace rl {

struct Folder;
void registerMissionComponents(Registry& r);
// The mission controller, "mission" and "autoplay".
const Folder& missionFolder();

}  // namespace rl

// SPDX-License-Identifier: MIT
// The state folder: the game state that crosses scenes. The LevelManager component is registered
// by the menus folder; its console command for the mission index is the mission folder's "mission".
#include "platform/core/folder.h"
#include "state/level_manager.h"

namespace rl {

const Folder& stateFolder() {
  static const Folder f{"state", nullptr, {}};
  return f;
}

}  // namespace rl

// The state folder: the mission index (its console command is the mission folder's "mission").
#include "platform/core/folder.h"
#include "state/level_manager.h"

namespace rl {

void registerStateComponents(Registry& r) {
  r.add<LevelManager>("LevelManager")
      .doc("The mission index shared by the level select, the mission scene and the enemies.")
      .property<int>(
          "levelLoaded", [](const LevelManager&) { return LevelManager::levelLoaded; },
          [](LevelManager&, int v) { LevelManager::levelLoaded = v; },
          "process-wide: the mission being chosen or played, counted from 0");
}

const Folder& stateFolder() {
  static const Folder f{"state", registerStateComponents, {}, LevelManager::resetStatics};
  return f;
}

}  // namespace rl

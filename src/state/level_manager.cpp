#include "state/level_manager.h"

namespace rl {

int LevelManager::levelLoaded = 0;

void LevelManager::resetStatics() {
  levelLoaded = 0;
}

}  // namespace rl

#include "state/level_manager.h"

namespace rl {

int LevelManager::levelLoaded = 0;
std::string LevelManager::message;

void LevelManager::resetStatics() {
  levelLoaded = 0;
  message.clear();
}

}  // namespace rl

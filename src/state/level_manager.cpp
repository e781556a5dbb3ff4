#include "state/level_manager.h"

#include <algorithm>

#include "platform/prefs/prefs.h"
#include "state/keys.h"

namespace rl {

int LevelManager::levelLoaded = 0;
std::string LevelManager::message;

void LevelManager::resetStatics() {
  levelLoaded = 0;
  message.clear();
}

const char* LevelManager::progressKeyOf(std::string_view missionScene) {
  if (missionScene == keys::kBaseMissionScene) return keys::kBaseProgress;
  if (missionScene == keys::kCityMissionScene) return keys::kCityProgress;
  return nullptr;
}

int LevelManager::newestUnlocked(const Prefs* prefs, std::string_view missionScene) {
  const char* key = progressKeyOf(missionScene);
  if (!key) return kMissions - 1;
  return std::clamp(prefs ? prefs->getInt(key) : 0, 0, kMissions - 1);
}

int LevelManager::keepUnlocked(const Prefs* prefs, std::string_view missionScene) {
  levelLoaded = std::clamp(levelLoaded, 0, newestUnlocked(prefs, missionScene));
  return levelLoaded;
}

}  // namespace rl

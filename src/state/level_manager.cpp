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

int LevelManager::newestUnlocked(const Prefs* prefs, std::string_view missionScene, int missions) {
  const int last = std::max(0, missions - 1);
  const char* key = progressKeyOf(missionScene);
  if (!key) return last;
  return std::clamp(prefs ? prefs->getInt(key) : 0, 0, last);
}

int LevelManager::keepUnlocked(const Prefs* prefs, std::string_view missionScene, int missions) {
  levelLoaded = std::clamp(levelLoaded, 0, newestUnlocked(prefs, missionScene, missions));
  return levelLoaded;
}

}  // namespace rl

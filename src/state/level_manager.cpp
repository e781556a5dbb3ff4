#include "state/level_manager.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/prefs/prefs.h"
#include "state/keys.h"

namespace rl {

namespace {
struct ChosenMission {
  int levelLoaded = 0;
  std::string message;
};
}  // namespace

int& LevelManager::levelLoaded(World& w) {
  return w.state<ChosenMission>().levelLoaded;
}

std::string& LevelManager::message(World& w) {
  return w.state<ChosenMission>().message;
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

int LevelManager::keepUnlocked(World& w, const Prefs* prefs, std::string_view missionScene, int missions) {
  int& level = levelLoaded(w);
  level = std::clamp(level, 0, newestUnlocked(prefs, missionScene, missions));
  return level;
}

}  // namespace rl

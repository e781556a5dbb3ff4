// SPDX-License-Identifier: MIT
#include "state/level_manager.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/prefs/prefs.h"
#include "state/mission_table.h"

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

const char* LevelManager::progressKeyOf(const MissionTable& table, std::string_view missionScene) {
  const MissionMode* m = table.modeOfScene(missionScene);
  return m ? m->progress.c_str() : nullptr;
}

int LevelManager::newestUnlocked(const Prefs* prefs, const MissionTable& table,
                                 std::string_view missionScene) {
  const int last = std::max(0, table.count() - 1);
  const char* key = progressKeyOf(table, missionScene);
  if (!key) return last;
  return std::clamp(prefs ? prefs->getInt(key) : 0, 0, last);
}

int LevelManager::keepUnlocked(World& w, const Prefs* prefs, std::string_view missionScene) {
  int& level = levelLoaded(w);
  level = std::clamp(level, 0, newestUnlocked(prefs, missionTable(w), missionScene));
  return level;
}

}  // namespace rl

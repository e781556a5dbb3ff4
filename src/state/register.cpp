// The state folder: the mission index and its console command.
#include <ostream>

#include "platform/core/folder.h"
#include "state/level_manager.h"

namespace rl {

namespace {

constexpr int kMaxMission = 99;

CommandResult cmdMission(CommandContext& c) {
  if (c.args.size() == 1) {
    int v = 0;
    if (!parseIntArg(c.args[0], &v) || v < 0 || v > kMaxMission)
      return CommandResult::malformed("mission: the index is a whole number from 0 to 99");
    LevelManager::levelLoaded = v;
  }
  c.out << LevelManager::levelLoaded << '\n';
  return CommandResult::ok();
}

constexpr CommandSpec kCommands[] = {
    {"mission", "mission [index]", 0, 1,
     "query: the mission index LevelManager.levelLoaded; with an index (0 to 99), sets it first", "mission 5",
     cmdMission},
};

}  // namespace

void registerStateComponents(Registry& r) {
  r.add<LevelManager>("LevelManager")
      .doc("The mission index shared by the level select, the mission scene and the enemies.")
      .property<int>(
          "levelLoaded", [](const LevelManager&) { return LevelManager::levelLoaded; },
          [](LevelManager&, int v) { LevelManager::levelLoaded = v; },
          "process-wide: the mission being chosen or played, counted from 0");
}

const Folder& stateFolder() {
  static const Folder f{"state", registerStateComponents, kCommands, LevelManager::resetStatics};
  return f;
}

}  // namespace rl

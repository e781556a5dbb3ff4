#include <ostream>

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

void registerStateCommands(Commands& c) {
  c.add({"mission", "mission [index]",
         "query: the mission index LevelManager.levelLoaded; with an index (0 to 99), sets it first",
         "mission 5", [](CommandContext& ctx) {
           if (ctx.args.size() > 1) return CommandResult::malformed("usage: mission [index]");
           if (ctx.args.size() == 1) {
             int v = 0;
             if (!parseIntArg(ctx.args[0], &v) || v < 0 || v > 99)
               return CommandResult::malformed("mission: the index is a whole number from 0 to 99");
             LevelManager::levelLoaded = v;
           }
           ctx.out << LevelManager::levelLoaded << '\n';
           return CommandResult::ok();
         }});
}

}  // namespace rl

#pragma once
// What one source folder adds to the game: its component types, its console commands and the reset of
// its process-wide values. Each module and game folder declares one in its register.cpp; the app lists
// every folder once and registers them all together.
#include <span>
#include <string>
#include <vector>

#include "platform/core/commands.h"
#include "platform/core/registry.h"

namespace rl {

struct Folder {
  const char* name;                         // "platform/input"
  void (*components)(Registry&) = nullptr;  // registers its component types (safe to repeat)
  std::span<const CommandSpec> commands{};  // its console commands
  void (*resetStatics)() = nullptr;         // its process-wide values back to their start
};

// Registers every folder's components and commands, in order. Returns the errors (a console command
// declared twice); empty on success. Running it again with the same folders changes nothing.
std::vector<std::string> registerFolders(std::span<const Folder* const> folders, Registry& r, Commands& c);
// One folder's commands into a table (tests that need only those).
inline std::vector<std::string> declareCommands(Commands& c, const Folder& f) {
  return c.declare(f.name, f.commands);
}
// Every folder's process-wide values back to their start values.
void resetStatics(std::span<const Folder* const> folders);

// The core folder: Camera and Shape.
const Folder& coreFolder();

}  // namespace rl

// SPDX-License-Identifier: MIT
#pragma once
// What one source folder adds to the game: its component types and its console commands. Each module
// and game folder declares one in its register.cpp; the app lists every folder once and registers them
// all together. Game state lives in the world (World::state), so a new world starts clean and no
// folder has anything to reset.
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
};

// Registers every folder's components and commands, in order. Returns the errors (a console command
// declared twice); empty on success. Running it again with the same folders changes nothing.
std::vector<std::string> registerFolders(std::span<const Folder* const> folders, Registry& r, Commands& c);
// One folder's commands into a table (tests that need only those).
inline std::vector<std::string> declareCommands(Commands& c, const Folder& f) {
  return c.declare(f.name, f.commands);
}

// The core folder: Camera and Shape.
const Folder& coreFolder();

}  // namespace rl

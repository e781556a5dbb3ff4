// SPDX-License-Identifier: MIT
#pragma once
// Waypoint paths: WaypointPath (content) and PathFollower (the mover), the world's end-of-path
// action, the module that holds it, and the registry and console entries.
#include <memory>

#include "platform/core/commands.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/paths/path_follower.h"
#include "platform/paths/waypoint_path.h"

namespace rl {

class PathsModule : public Module {
 public:
  std::unique_ptr<PathEndAction> endAction;
};

// Adds the paths module to the world (or returns the one already there).
PathsModule& installPaths(World& w);
void registerPathsComponents(Registry& r);
struct Folder;
// The folder's components and its console commands "follower" and "path".
const Folder& pathsFolder();

}  // namespace rl

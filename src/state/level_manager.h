#pragma once
// The mission index: LevelManager::levelLoaded, counted from 0. The level select writes it when a
// mission is chosen and the mission controller raises it on a success; the mission scene and the
// enemies' death handling read it. It lives here, below the menus, so every reader reaches it.
//
// Process-wide (a plain static, kept for the whole run and across scene changes).
// LevelManager::resetStatics() puts it back to 0 (tests; a fresh run).
#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace rl {

class LevelManager : public Component {
 public:
  static int levelLoaded;

  static void resetStatics();
};

// Registers LevelManager with its levelLoaded setting. Safe to call more than once.
void registerStateComponents(Registry& r);

struct Folder;
// LevelManager and "mission [index]", which reads or sets LevelManager.levelLoaded from any scene.
const Folder& stateFolder();

}  // namespace rl

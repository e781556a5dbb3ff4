#pragma once
// The game's end of a path that does not loop (loop type "none"): the enemy (an object tagged "Enemy",
// as the mission controller counts them) got through. Its object is removed at once and the failure
// flag PathEnd::Failed goes true; the mission controller watches it. A follower on anything else
// stops at the end, as the platform's followers do.
//
// Process-wide flag (a plain static, kept for the whole run). Writers: this end-of-path action (true),
// the helicopter failure trigger (false before its first frame, true on a touch by "Heli") and the
// mission controller (false when created and on a revival). PathEnd::resetStatics() sets it false.
#include "platform/paths/path_follower.h"

namespace rl {

class PathEnd : public PathEndAction {
 public:
  static bool Failed;

  void pathEnded(PathFollower& follower) override;

  static void resetStatics();
};

// Installs PathEnd as the world's end-of-path action (the paths module too, when missing).
void installEnemies(World& w);

}  // namespace rl

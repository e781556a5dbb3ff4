// SPDX-License-Identifier: MIT
#pragma once
// The game's end of a path that does not loop (loop type "none"): the enemy (an object tagged "Enemy",
// as the mission controller counts them) got through. The failure flag PathEnd::Failed goes true; the
// mission controller watches it. A follower on anything else stops at the end, as the platform's
// followers do.
//
// An enemy that gets through is not dealt with: it is held, hidden and inactive (so no tag search
// finds it), and a revival sends it back to where it set out (returnEscaped), so the revived mission
// is won only by killing it too. A dying enemy (its kill already counted) that gets through still
// fails the mission but is removed at once, as there is nothing left to deal with.
//
// The flag is the world's (false in a new world, kept from one scene to the next). Writers: this
// end-of-path action (true), the helicopter failure trigger (false before its first frame, true on a
// touch by "Heli") and the mission controller (false when created and on a revival). The held enemies
// are the world's too, so they end with their scene's objects.
#include "platform/paths/path_follower.h"

namespace rl {

class SceneObject;

class PathEnd : public PathEndAction {
 public:
  static bool& Failed(World& w);

  void pathEnded(PathFollower& follower) override;
};

// An enemy got through (the end of its path, or a helicopter at the failure trigger): a live one is
// hidden and held for a revival, a dying one removed. Holding one twice holds it once.
// Notes in the combat log that this enemy got through.
void noteEscape(const SceneObject& enemy);
void holdEscaped(SceneObject& enemy);
// Enemies held and still in the scene.
int escapedEnemies(World& w);
// Brings every held enemy back into play where it set out: a path follower at its start waypoint,
// moving again; a helicopter at the place it was created, climbing again. Returns how many came back.
int returnEscaped(World& w);

// Installs PathEnd as the world's end-of-path action (the paths module too, when missing).
void installEnemies(World& w);

}  // namespace rl

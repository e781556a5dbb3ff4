// SPDX-License-Identifier: MIT
#pragma once
// The failure trigger a helicopter must not reach: before its first frame it clears the failure flag
// and sets the time scale to 1; a touch by an object named exactly "Heli" sets the flag (a
// helicopter named otherwise passes). A helicopter (tagged "Enemy") that touches it got through: it
// is held out of sight until a revival sends it back (holdEscaped, enemies/path_end.h). Needs a trigger
// collider on its object, and the helicopter a rigid body (kinematic) for the touch to be seen.
#include "platform/core/component.h"

namespace rl {

class LevelFailureForHeli : public Component {
 public:
  void onStart() override;
  void onCollision(const Collision& c) override;
};

}  // namespace rl

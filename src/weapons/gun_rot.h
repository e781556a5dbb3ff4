// SPDX-License-Identifier: MIT
#pragma once
// A turntable for display models: spins its object about its own up axis.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/input/input.h"

namespace rl {

class GunRot : public Component {
 public:
  float RotationSpeed = 20;  // degrees per second

  void onUpdate() override;

 private:
  // Drag state of a turntable that the player can turn; nothing reads it yet.
  Touch touch;
  Vec2 toucpos{0, 0};
  Quat rotY{0, 0, 0, 0};
};

}  // namespace rl

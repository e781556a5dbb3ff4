// SPDX-License-Identifier: MIT
#pragma once
// A wandering soldier: runs to a random point of the field (x and z in -200..199), level with
// itself, and draws a new one every 100 to 499 frames; the legacy clip "Run" of Myself keeps
// playing. Without a clip player on Myself it walks without the run cycle.
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace rl {

class Enemy : public Component {
 public:
  Ref<SceneObject> Myself;  // carries the legacy animation (a ClipPlayer)
  float Speed = 3;
  Vec3 targetPosition{0};
  int timethink = 0;  // frames left before a new target

  void onStart() override;
  void onUpdate() override;

 private:
  void run();
};

}  // namespace rl

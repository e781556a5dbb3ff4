// SPDX-License-Identifier: MIT
#pragma once
// Small motions for scenery, headless like the rest of the world (rotors, radar dishes, fans).
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/registry.h"

namespace rl {

// Turns its object about a local axis at a steady rate of scaled time.
class Spin : public Component {
 public:
  Vec3 axis{0, 1, 0};
  float degreesPerSecond = 360;
  void onUpdate() override;
  // Turns the other way at the same rate.
  void reverse() { degreesPerSecond = -degreesPerSecond; }
  void setRate(int degrees) { degreesPerSecond = static_cast<float>(degrees); }
};

// Registers Spin and SceneLink. Safe to call more than once.
void registerSceneryComponents(Registry& r);

struct Folder;
// The scenery folder: Spin and SceneLink.
const Folder& sceneryFolder();

}  // namespace rl

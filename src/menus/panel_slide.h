// SPDX-License-Identifier: MIT
#pragma once
// Brings a menu panel in each time it is shown: it starts `offset` canvas units from where the scene
// puts it, a little smaller, and eases home over `seconds` of unscaled time, so panels move even while
// a mission's pause has slowed the world.
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace rl {

class PanelSlide : public Component {
 public:
  Vec3 offset{0, 40, 0};
  float seconds = 0.3f;
  float startScale = 0.92f;

  void onCreate() override;
  void onLive() override;
  void onUpdate() override;

  // 0 when it has just been shown, 1 once it is home.
  float progress() const { return t_; }

 private:
  void apply();
  Vec3 home_{0};
  Vec3 homeScale_{1};
  float t_ = 1;
  bool placed_ = false;
};

}  // namespace rl

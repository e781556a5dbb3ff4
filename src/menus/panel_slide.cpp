// SPDX-License-Identifier: MIT
#include "menus/panel_slide.h"

#include <algorithm>

#include "platform/core/object.h"
#include "platform/core/world.h"

namespace rl {

void PanelSlide::onCreate() {
  home_ = object().localPosition();
  homeScale_ = object().localScale();
  placed_ = true;
  t_ = 0;
  apply();
}

void PanelSlide::onLive() {
  if (!placed_) return;  // the first time, onCreate places it
  t_ = 0;
  apply();
}

void PanelSlide::apply() {
  // Ease out: fast at first, settling at home.
  const float k = 1 - (1 - t_) * (1 - t_) * (1 - t_);
  object().setLocalPosition(home_ + offset * (1 - k));
  object().setLocalScale(homeScale_ * (startScale + (1 - startScale) * k));
}

void PanelSlide::onUpdate() {
  if (t_ >= 1) return;
  const double dt = world().unscaledDeltaTime();
  t_ = seconds > 0 ? std::min(1.0f, t_ + static_cast<float>(dt) / seconds) : 1.0f;
  apply();
}

}  // namespace rl

// SPDX-License-Identifier: MIT
#include "weapons/touch_controls.h"

#include <algorithm>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/settings/settings.h"
#include "platform/ui/ui.h"

namespace rl {

bool TouchControls::wanted() const {
  const auto* settings = world().module<SettingsModule>();
  const auto mode =
      settings ? static_cast<TouchControlsMode>(settings->settings().touchControls) : TouchControlsMode::Auto;
  if (mode == TouchControlsMode::On) return true;
  if (mode == TouchControlsMode::Off) return false;
  const InputModule* in = world().module<InputModule>();
  return in && in->lastDevice() == InputDevice::Touch;
}

void TouchControls::onStart() {
  for (const Ref<SceneObject>& r : controls) {
    SceneObject* o = r.get();
    if (!o) continue;
    Fade* f = o->getComponent<Fade>();
    fades_.push_back(f ? f : &o->addComponent<Fade>());
  }
  // The mission opens with them as they should be, without a fade.
  alpha_ = wanted() ? 1 : 0;
  onUpdate();
}

void TouchControls::onUpdate() {
  const bool show = wanted();
  const float step = fadeSeconds > 0 ? static_cast<float>(world().unscaledDeltaTime()) / fadeSeconds : 1;
  alpha_ = std::clamp(alpha_ + (show ? step : -step), 0.0f, 1.0f);
  for (const Ref<Fade>& r : fades_)
    if (Fade* f = r.get()) {
      f->alpha = alpha_;
      // The mouse passes at once when they start to fade, and is caught again only once they are back.
      f->mouseThrough = !show;
    }
}

}  // namespace rl

// SPDX-License-Identifier: MIT
#pragma once
// The on-screen play controls (the fire, reload and change buttons and the zoom slider) as a touch
// screen needs them and a desktop does not: they show while the player uses a finger and fade out of
// the way while the mouse, the keyboard or a gamepad is in use. The setting interface.touch_controls
// (auto, on, off) can hold them shown or faded whatever the player uses.
//
// Only their look changes. They stay active and interactable as the mission sets them; a finger presses
// them faded or not (the first touch on a faded button presses it and brings them all back); and while
// they are faded the mouse passes through them (Fade::mouseThrough), so a click meant for the gun
// fires it instead of landing on an invisible button.
//
//   {"type": "TouchControls", "controls": ["Canvas/ZoomSlider", "Canvas/FireButton"]}
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace rl {

class Fade;

class TouchControls : public Component {
 public:
  std::vector<Ref<SceneObject>> controls;
  float fadeSeconds = 0.3f;  // real time from shown to faded or back

  void onStart() override;
  void onUpdate() override;

  // Whether the controls should show now, by the setting and the device the player used last.
  bool wanted() const;
  // How far they show: 1 shown, 0 faded.
  float alpha() const { return alpha_; }

 private:
  std::vector<Ref<Fade>> fades_;
  float alpha_ = 0;
};

}  // namespace rl

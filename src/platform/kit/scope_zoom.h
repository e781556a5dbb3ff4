// SPDX-License-Identifier: MIT
#pragma once
// The player's scope zoom, one per world: the one owner of every zoom fact, so the guns, the zoom
// slider's controller, the mission controller and the kit's input controller meet in one place.
//
//   ScopeZoom& z = ScopeZoom::of(world());
//   z.slider = object().getComponent<Slider>();  // the slider that drives the view
//   z.value = z.slider->value;                   // what every gun eases its field of view to
//   if (z.zoomedAt(z.value)) z.zooming = true;   // the zoom flag, recomputed by every gun frame
//
// Only the slider's value drives the field of view. The two commands that look like zoom do not:
// flip() (a zoom button, the gun handler's zoom command) flips the flag until the current gun's next
// frame sets it again from the value, and step() moves a gun's zoom-step index, which drives nothing.
// A new world starts unzoomed with no slider: nothing needs a reset. Main thread only.
#include <cstddef>

#include "platform/core/ref.h"
#include "platform/core/world.h"
#include "platform/ui/ui.h"

namespace rl {

struct ScopeZoom {
  // The slider value that means no zoom; below it the value is the target field of view, degrees.
  static constexpr float kNoZoom = 30;

  Ref<Slider> slider;    // the zoom slider of the open mission scene
  float value = 0;       // the zoom value the guns read each frame
  bool zooming = false;  // the zoom flag: scope overlay, sensitivity, sway and the hidden gun follow it

  static ScopeZoom& of(World& w) { return w.state<ScopeZoom>(); }
  static constexpr bool zoomedAt(float v) { return v < kNoZoom; }

  void flip() { zooming = !zooming; }
  // A zoom-step index moved by one within a list of `steps` steps: up for plus >= 1, else down.
  static int step(int index, int plus, size_t steps) {
    if (plus >= 1) return index < static_cast<int>(steps) - 1 ? index + 1 : index;
    return index > 0 ? index - 1 : index;
  }
};

}  // namespace rl

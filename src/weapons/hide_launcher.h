// SPDX-License-Identifier: MIT
#pragma once
// Shows or hides the launcher's loaded rocket after the world's flag HideLauncher::rocketShown, which
// the guns write (hidden at a shot, shown again by reloads and by the guns' periodic re-show).
// The flag is the world's: kept from one scene to the next, true in a new world.
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/view.h"

namespace rl {

class HideLauncher : public Component {
 public:
  Ref<Shape> rend;  // the renderer of its own object, taken before the first frame
  static bool& rocketShown(World& w);

  void onStart() override;
  void onUpdate() override;
};

}  // namespace rl

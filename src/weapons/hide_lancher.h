#pragma once
// Shows or hides the launcher's loaded rocket after the process-wide flag HideLancher::lancher, which
// the guns write (hidden at a shot, shown again by reloads and by the guns' periodic re-show).
// HideLancher::resetStatics() sets the flag back to true (tests; a fresh run).
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/view.h"

namespace rl {

class HideLancher : public Component {
 public:
  Ref<Shape> rend;  // the renderer of its own object, taken before the first frame
  static bool lancher;

  void onStart() override;
  void onUpdate() override;

  static void resetStatics();
};

}  // namespace rl

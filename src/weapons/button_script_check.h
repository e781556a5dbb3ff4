#pragma once
// A marker on a list button with a lock flag: the snap-scroll list will not press a locked item.
// ButtonScriptCheck::resetStatics() clears the static instance (tests).
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace rl {

class ButtonScriptCheck : public Component {
 public:
  static Ref<ButtonScriptCheck> ins;  // the instance that started last
  bool locked = false;

  void onStart() override;

  static void resetStatics();
};

}  // namespace rl

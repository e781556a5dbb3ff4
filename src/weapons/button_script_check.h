// SPDX-License-Identifier: MIT
#pragma once
// A marker on a list button with a lock flag: the snap-scroll list will not press a locked item.
// The instance that started last is the world's: a new world has none.
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace rl {

class ButtonScriptCheck : public Component {
 public:
  static Ref<ButtonScriptCheck>& ins(World& w);  // the instance that started last
  bool locked = false;

  void onStart() override;
};

}  // namespace rl

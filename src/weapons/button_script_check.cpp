// SPDX-License-Identifier: MIT
#include "weapons/button_script_check.h"

#include "platform/core/world.h"

namespace rl {

namespace {
struct LastMarker {
  Ref<ButtonScriptCheck> ins;
};
}  // namespace

Ref<ButtonScriptCheck>& ButtonScriptCheck::ins(World& w) {
  return w.state<LastMarker>().ins;
}

void ButtonScriptCheck::onStart() {
  ins(world()) = this;
}

}  // namespace rl

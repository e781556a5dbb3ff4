#include "weapons/button_script_check.h"

namespace rl {

Ref<ButtonScriptCheck> ButtonScriptCheck::ins;

void ButtonScriptCheck::resetStatics() {
  ins.reset();
}

void ButtonScriptCheck::onStart() {
  ins = this;
}

}  // namespace rl

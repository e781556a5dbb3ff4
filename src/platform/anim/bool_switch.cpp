// SPDX-License-Identifier: MIT
#include "platform/anim/bool_switch.h"

namespace rl {

void registerBoolSwitch(Registry& r) {
  r.add<BoolSwitch>("BoolSwitch")
      .doc("Sets one bool parameter of a state machine; bind its operations to buttons.")
      .setting("machine", &BoolSwitch::machine, "the state machine (default: on the same object)")
      .setting("parameter", &BoolSwitch::parameter, "the bool parameter to set")
      .op("On", &BoolSwitch::On)
      .op("Off", &BoolSwitch::Off)
      .op("Toggle", &BoolSwitch::Toggle);
}

}  // namespace rl

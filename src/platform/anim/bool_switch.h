// SPDX-License-Identifier: MIT
#pragma once
// Sets one bool of a state machine from a button: the scene binds On, Off or Toggle.
#include <string>

#include "platform/anim/anim.h"

namespace rl {

class BoolSwitch : public Component {
 public:
  Ref<StateMachine> machine;  // default: the state machine on the same object
  std::string parameter;
  void On() { set(true); }
  void Off() { set(false); }
  void Toggle() {
    if (StateMachine* m = target()) m->setBool(parameter, !m->getBool(parameter));
  }

 private:
  StateMachine* target() const { return machine ? machine.get() : object().getComponent<StateMachine>(); }
  void set(bool v) {
    if (StateMachine* m = target()) m->setBool(parameter, v);
  }
};

void registerBoolSwitch(Registry& r);

}  // namespace rl

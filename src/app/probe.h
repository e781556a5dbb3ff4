// SPDX-License-Identifier: MIT
#pragma once
// A diagnostic component for scene authors and scenario scripts: it shows in the debug log when a
// delayed call and a routine fire, so a script can check both land on the right frames.
//
//   {"type": "Probe", "label": "a", "delay": 0.25, "routineWait": 0.5}
// logs "probe a: ping at frame 16, time 0.267" and "probe a: routine at frame 31, time 0.517" at 60 fps.
#include <string>

#include "platform/core/component.h"
#include "platform/core/registry.h"

namespace rl {

class Probe : public Component {
 public:
  float delay = 0;        // seconds (scaled) from its first frame to the delayed "Ping"
  float routineWait = 0;  // seconds (scaled) its routine waits before logging
  std::string label;
  int pings = 0;  // how many times Ping ran
  bool routineDone = false;

  void onStart() override;
  void ping();
  void add(int n);

 private:
  Routine waitThenLog();
  void note(const char* what);
};

void registerAppComponents(Registry& r);

}  // namespace rl

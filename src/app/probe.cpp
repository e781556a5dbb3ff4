// SPDX-License-Identifier: MIT
#include "app/probe.h"

#include <cstdio>

#include "platform/core/world.h"

namespace rl {

void Probe::onStart() {
  callLater("Ping", delay);
  startRoutine(waitThenLog());
}

void Probe::ping() {
  ++pings;
  note("ping");
}

void Probe::add(int n) {
  pings += n;
}

Routine Probe::waitThenLog() {
  co_await wait(routineWait);
  routineDone = true;
  note("routine");
}

void Probe::note(const char* what) {
  char t[32];
  std::snprintf(t, sizeof t, "%.3f", world().time());
  world().log().info("probe " + label + ": " + what + " at frame " + std::to_string(world().frameCount()) +
                     ", time " + t);
}

void registerAppComponents(Registry& r) {
  r.add<Probe>("Probe")
      .doc("Logs when its delayed call and its routine fire (for scene authors and scenario scripts).")
      .setting("delay", &Probe::delay, "seconds from its first frame to the delayed Ping")
      .setting("routineWait", &Probe::routineWait, "seconds its routine waits before logging")
      .setting("label", &Probe::label, "names the probe in its log lines")
      .setting("pings", &Probe::pings, "how many times Ping has run")
      .setting("routineDone", &Probe::routineDone, "whether the routine has finished")
      .op("Ping", &Probe::ping)
      .op("Add", &Probe::add);
}

}  // namespace rl

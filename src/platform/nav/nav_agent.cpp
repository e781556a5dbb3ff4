// SPDX-License-Identifier: MIT
#include "platform/nav/nav_agent.h"

#include <cmath>

#include "platform/core/world.h"
#include "platform/nav/nav.h"

namespace rl {

void NavAgent::onLive() {
  if (auto* m = world().module<NavModule>()) m->addAgent(*this);
}

void NavAgent::onNotLive() {
  if (auto* m = world().module<NavModule>()) m->removeAgent(*this);
}

void NavAgent::setDestination(Vec3 p) {
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
    world().log().warning("NavAgent on " + printable(object().path()) +
                          ": a destination that is not a number");
    return;
  }
  // Arrived stays arrived while the destination is set again to the same place.
  if (arrived_ && hasDestination_) {
    const Vec3 d = p - destination_;
    if (d.x * d.x + d.z * d.z <= stoppingDistance * stoppingDistance) return;
  }
  destination_ = p;
  hasDestination_ = true;
  arrived_ = false;
  if (auto* m = world().module<NavModule>()) m->destinationChanged(*this);
}

void NavAgent::refresh() {
  if (auto* m = world().module<NavModule>()) m->agentSettingsChanged(*this);
}

void NavAgent::Stop() {
  hasDestination_ = false;
  arrived_ = false;
  unreachable_ = false;
  moveSent_ = false;
  if (auto* m = world().module<NavModule>()) m->destinationChanged(*this);
}

}  // namespace rl

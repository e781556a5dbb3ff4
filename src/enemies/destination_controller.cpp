// SPDX-License-Identifier: MIT
#include "enemies/destination_controller.h"

#include "platform/core/object.h"
#include "platform/nav/nav_agent.h"

namespace rl {

void DestinationController::onCreate() {
  navAgent = object().getComponent<NavAgent>();
}

NavAgent* DestinationController::agent() const {
  return navAgent.get();
}

void DestinationController::onUpdate() {
  NavAgent* a = navAgent.get();
  SceneObject* t = target.get();
  if (!a || !t) return;
  // Sending the same point again would only make the crowd plan the same way again.
  const Vec3 p = t->position();
  if (sent_ && a->hasDestination() && p == last_) return;
  a->setDestination(p);
  last_ = p;
  sent_ = true;
}

}  // namespace rl

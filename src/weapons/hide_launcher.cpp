// SPDX-License-Identifier: MIT
#include "weapons/hide_launcher.h"

#include "platform/core/object.h"
#include "platform/core/world.h"

namespace rl {

namespace {
struct RocketShown {
  bool rocketShown = true;
};
}  // namespace

bool& HideLauncher::rocketShown(World& w) {
  return w.state<RocketShown>().rocketShown;
}

void HideLauncher::onStart() {
  rend = object().getComponent<Shape>();
  if (rend) rend->setEnabled(true);
}

void HideLauncher::onUpdate() {
  if (rend) rend->setEnabled(rocketShown(world()));
}

}  // namespace rl

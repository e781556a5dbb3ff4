#include "weapons/hide_lancher.h"

#include "platform/core/object.h"
#include "platform/core/world.h"

namespace rl {

namespace {
struct RocketShown {
  bool lancher = true;
};
}  // namespace

bool& HideLancher::lancher(World& w) {
  return w.state<RocketShown>().lancher;
}

void HideLancher::onStart() {
  rend = object().getComponent<Shape>();
  if (rend) rend->setEnabled(true);
}

void HideLancher::onUpdate() {
  if (rend) rend->setEnabled(lancher(world()));
}

}  // namespace rl

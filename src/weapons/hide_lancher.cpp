#include "weapons/hide_lancher.h"

#include "platform/core/object.h"

namespace rl {

bool HideLancher::lancher = true;

void HideLancher::resetStatics() {
  lancher = true;
}

void HideLancher::onStart() {
  rend = object().getComponent<Shape>();
  if (rend) rend->setEnabled(true);
}

void HideLancher::onUpdate() {
  if (rend) rend->setEnabled(lancher);
}

}  // namespace rl

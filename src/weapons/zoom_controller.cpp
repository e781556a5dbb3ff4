// SPDX-License-Identifier: MIT
#include "weapons/zoom_controller.h"

#include <charconv>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/ui.h"
#include "state/keys.h"

namespace rl {

namespace {
struct LauncherTest {
  bool recheckRequested = false;
};

// Shortest text that reads back as the same float: 29.5, 30, 12.25.
std::string numberText(float v) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}
}  // namespace

Ref<Slider>& ZoomController::slider(World& w) {
  return ScopeZoom::of(w).slider;
}

float& ZoomController::value(World& w) {
  return ScopeZoom::of(w).value;
}

bool& ZoomController::recheckRequested(World& w) {
  return w.state<LauncherTest>().recheckRequested;
}

bool ZoomController::launcherMission() const {
  const Prefs* prefs = world().module<Prefs>();
  return (prefs ? prefs->getInt(keys::kSelectedLevel) : 0) >= 4;
}

void ZoomController::change_value() {
  checkrpg = world().find(kLauncherObject) != nullptr;
}

void ZoomController::onCreate() {
  ScopeZoom& zoom = ScopeZoom::of(world());
  zoom.slider = object().getComponent<Slider>();
  if (zoom.slider) zoom.slider->setValue(kNoZoom);
  // A new scene starts unzoomed: without this the guns' first frame would read the value the last
  // mission left (or 0 in the first one) and begin zooming before the slider's first frame.
  zoom.value = kNoZoom;
  if (launcherMission()) change_value();
}

void ZoomController::onUpdate() {
  ScopeZoom& zoom = ScopeZoom::of(world());
  if (!zoom.slider) return;
  const float v = zoom.slider->value;
  float& value = zoom.value;
  if (!launcherMission()) {
    value = v;
  } else {
    Log& log = world().log();
    log.info("Level check");
    if (!checkrpg) {
      value = v;
      log.info("value  " + numberText(value));
    } else if (v < kNoZoom) {
      value = kLauncherZoom;
      log.info(numberText(value));
    } else {
      value = kNoZoom;
    }
    if (bool& again = recheckRequested(world())) {
      change_value();
      again = false;
    }
  }
  if (changebtn) {
    if (v == kNoZoom)
      changebtn->setActive(true);
    else if (v < kNoZoom)
      changebtn->setActive(false);
  }
}

}  // namespace rl

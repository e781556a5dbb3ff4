// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cmath>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/kit/kit.h"
#include "platform/kit/scope_zoom.h"
#include "platform/ui/ui.h"

namespace rl {

namespace {

// A finger that moved further than this (pixels) was dragging to look, not tapping to zoom.
constexpr float kTapTravel = 24;

bool inArea(Vec4 area, Vec2 p, Vec2 screen) {
  const Vec2 f = p / screen;
  return f.x >= area.x && f.y >= area.y && f.x < area.z && f.y < area.w;
}

}  // namespace

void FPSInputController::onStart() {
  if (!handler) handler = object().getComponent<GunHandler>();
  if (!controller) controller = object().getComponent<FirstPersonController>();
}

void FPSInputController::onLive() {
  if (auto* in = world().module<InputModule>()) in->setAimMode(true);
}

void FPSInputController::onNotLive() {
  if (auto* in = world().module<InputModule>()) in->setAimMode(false);
}

void FPSInputController::zoomToggle() {
  if (GunHandler* h = handler.get()) h->zoom();
  Slider* s = zoomSlider.get();
  if (!s) return;
  if (ScopeZoom::zoomedAt(s->value)) {
    lastZoom_ = s->value;
    s->setValue(ScopeZoom::kNoZoom);
  } else {
    s->setValue(std::max(lastZoom_, s->minValue));
  }
}

void FPSInputController::desktop(InputModule& in) {
  GunHandler* h = handler.get();
  const UiModule* ui = world().module<UiModule>();
  // A press that began on a button or the slider belongs to the interface.
  const bool onWidget = in.actionOnPointer(Action::Fire) && ui && ui->pointerOnWidget();
  if (h && in.actionHeld(Action::Fire) && !onWidget) h->fire();
  if (in.actionDown(Action::Zoom)) zoomToggle();

  // Zooming in narrows the view: a lower slider value.
  const float in_ = in.actionAmount(Action::ZoomIn), out = in.actionAmount(Action::ZoomOut);
  auto notches = [](float amount) {
    return amount > 0 ? std::max(1, static_cast<int>(std::lround(amount))) : 0;
  };
  if (in_ > 0 || out > 0) {
    if (h) {
      for (int i = 0; i < notches(in_); ++i) h->zoomStep(1);
      for (int i = 0; i < notches(out); ++i) h->zoomStep(-1);
    }
    if (Slider* s = zoomSlider.get()) s->setValue(s->value - (in_ - out) * wheelStep);
  }

  if (in.aimMode())
    if (FirstPersonController* c = controller.get()) {
      Vec2 look = in.aimDelta();
      const Slider* s = zoomSlider.get();
      if (s && ScopeZoom::zoomedAt(s->value)) look *= in.aim().scopedSensitivity;
      c->look(look);
    }
}

void FPSInputController::touchScreen(InputModule& in) {
  UiModule* ui = world().module<UiModule>();
  const Vec2 screen = ui ? Vec2(ui->screenWidth(), ui->screenHeight()) : Vec2(1280, 720);
  GunHandler* h = handler.get();
  bool fire = false;
  for (const Touch& t : in.touches()) {
    auto it = std::find_if(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.id == t.id; });
    if (t.phase == TouchPhase::Began || it == fingers_.end()) {
      if (it != fingers_.end()) fingers_.erase(it);
      const bool onWidget = ui && ui->widgetAt(t.position);
      fingers_.push_back({t.id, !onWidget && inArea(fireArea, t.position, screen), onWidget, 0});
      it = fingers_.end() - 1;
    }
    Finger& f = *it;
    f.travel += std::abs(t.delta.x) + std::abs(t.delta.y);
    const bool ending = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled;
    if (!f.ignored) {
      if (f.fire) {
        if (!ending) fire = true;
      } else {
        if (t.delta != Vec2(0))
          if (FirstPersonController* c = controller.get()) c->look(t.delta);
        // A tap zooms; a drag that happens to end in the zoom area was only looking.
        if (t.phase == TouchPhase::Ended && f.travel < kTapTravel && inArea(zoomArea, t.position, screen) &&
            h)
          h->zoom();
      }
    }
    if (ending)
      fingers_.erase(
          std::find_if(fingers_.begin(), fingers_.end(), [&](const Finger& g) { return g.id == t.id; }));
  }
  if (fire && h) h->fire();
}

void FPSInputController::onUpdate() {
  InputModule* in = world().module<InputModule>();
  if (in) {
    if (Slider* s = zoomSlider.get(); s && ScopeZoom::zoomedAt(s->value)) lastZoom_ = s->value;
    if (!in->touches().empty()) {
      touchScreen(*in);
    } else {
      fingers_.clear();
      desktop(*in);
    }
    if (in->actionDown(Action::Reload))
      if (GunHandler* h = handler.get()) h->reload();
    if (in->actionDown(Action::ChangeGun)) {
      if (!onSwitch.empty()) {
        for (const Binding& b : onSwitch) {
          std::string why;
          if (!invoke(b, &why)) world().log().warning(objectPath(&object()) + ": switch: " + why);
        }
      } else if (GunHandler* h = handler.get()) {
        h->switchNext();
      }
    }
  }
  if (queuedFire_ > 0) {
    --queuedFire_;
    if (GunHandler* h = handler.get()) h->fire();
  }
}

}  // namespace rl

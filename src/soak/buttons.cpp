// SPDX-License-Identifier: MIT
#include "soak/buttons.h"

#include <algorithm>

#include "platform/core/object.h"
#include "platform/core/values.h"
#include "platform/core/world.h"
#include "platform/ui/ui.h"

namespace rl::soak {

Bound boundOp(const Button& b) {
  Bound out;
  for (const Binding& k : b.onClick) {
    const TransitionRule* r = transitionFor(k.type, k.op, k.arg);
    if (out.op.empty() || (r && !out.rule)) {
      const SceneObject* target = k.target.get();
      out = {k.type, k.op, k.arg, r, target ? target->getComponentByType(k.type) : nullptr};
    }
  }
  return out;
}

bool pressable(World& w, const Button& b) {
  if (!b.object().active() || !b.live() || !b.interactable) return false;
  UiModule* ui = w.module<UiModule>();
  Rect r;
  if (!ui || !ui->screenRect(b.object(), &r)) return false;
  const float x0 = std::max(r.x, 0.0f), y0 = std::max(r.y, 0.0f);
  const float x1 = std::min(r.right(), static_cast<float>(ui->screenWidth()));
  const float y1 = std::min(r.bottom(), static_cast<float>(ui->screenHeight()));
  if (x1 <= x0 || y1 <= y0) return false;
  return ui->widgetAt({(x0 + x1) / 2, (y0 + y1) / 2}) == &b.object();
}

std::vector<Button*> pressableButtons(World& w) {
  std::vector<Button*> out;
  for (Button* b : w.findComponents<Button>())
    if (pressable(w, *b)) out.push_back(b);
  return out;
}

Button* buttonFor(World& w, std::string_view type, std::string_view op, int arg) {
  for (Button* b : w.findComponents<Button>())
    for (const Binding& k : b->onClick)
      if (k.type == type && k.op == op && (arg == kAnyArg || k.arg == arg) && pressable(w, *b)) return b;
  return nullptr;
}

std::vector<Button*> boundButtons(World& w, std::string_view type, std::string_view op, int arg) {
  std::vector<Button*> out;
  for (Button* b : w.findComponents<Button>())
    for (const Binding& k : b->onClick)
      if (k.type == type && k.op == op && (arg == kAnyArg || k.arg == arg)) {
        out.push_back(b);
        break;
      }
  return out;
}

std::optional<ListSpot> listSpot(World& w, const Button& b) {
  // The row is the button's parent; its bar is a sibling of the row.
  const SceneObject* row = b.object().parent();
  const SceneObject* list = row ? row->parent() : nullptr;
  if (!list) return std::nullopt;
  const std::vector<SceneObject*>& items = row->children();
  const auto at = std::find(items.begin(), items.end(), &b.object());
  if (items.size() < 2 || at == items.end()) return std::nullopt;
  for (const SceneObject* s : list->children()) {
    const ScrollBar* bar = s->getComponent<ScrollBar>();
    if (!bar || !s->active()) continue;
    const std::string path = objectPath(s);
    if (w.findAny(path) != s) continue;
    return ListSpot{path, static_cast<float>(at - items.begin()) / static_cast<float>(items.size() - 1)};
  }
  return std::nullopt;
}

bool anyButtonOf(World& w, std::string_view type) {
  for (SceneObject* o : w.allObjects())
    if (const Button* b = o->getComponent<Button>())
      for (const Binding& k : b->onClick)
        if (k.type == type) return true;
  return false;
}

bool fullScreenAd(World& w) {
  UiModule* ui = w.module<UiModule>();
  if (!ui) return false;
  const float screen = static_cast<float>(ui->screenWidth()) * static_cast<float>(ui->screenHeight());
  for (Button* b : pressableButtons(w))
    for (const Binding& k : b->onClick) {
      if (k.type != "AdSurface") continue;
      Rect r;
      if (k.op == "Close" || (ui->screenRect(b->object(), &r) && r.w * r.h >= 0.8f * screen)) return true;
    }
  return false;
}

std::string pressPath(World& w, const Button& b) {
  std::string path = objectPath(&b.object());
  return w.findAny(path) == &b.object() ? path : std::string();
}

}  // namespace rl::soak

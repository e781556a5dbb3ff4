// SPDX-License-Identifier: MIT
// The interface module: pointer handling, focus and the module's calls (the layout is in layout.cpp,
// the draw list in draw_list.cpp).
#include "platform/ui/ui.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/core/object.h"
#include "platform/input/input.h"
#include "platform/ui/ui_internal.h"

namespace rl {

using namespace ui_detail;

UiModule::Impl::Hit UiModule::Impl::hitTest(Vec2 p, bool byMouse) const {
  Hit hit;
  // Nothing off the screen takes the pointer: a widget scrolled out of view cannot be pressed.
  if (!screen.contains(p)) return hit;
  const Node* top = nullptr;
  for (auto it = nodes.rbegin(); it != nodes.rend() && !top; ++it) {
    const SceneObject& o = *it->obj;
    if (!it->screen.contains(p) || (byMouse && it->mouseThrough)) continue;
    bool blocks = liveComponent<Slider>(kinds, o) || liveComponent<ScrollBar>(kinds, o);
    if (!blocks) eachLive<Button>(kinds, o, [&](const Button& b) { blocks = blocks || b.blocksPointer; });
    if (!blocks) eachLive<Image>(kinds, o, [&](const Image& im) { blocks = blocks || im.blocksPointer; });
    if (blocks) top = &*it;
  }
  if (!top) return hit;
  hit.blocker = top->obj;
  // The press goes to the nearest widget that handles it, from the blocker up to its canvas: the icon
  // or the label inside a button presses the button.
  const SceneObject* canvasObj = &top->canvas->object();
  for (SceneObject* o = top->obj; o; o = o == canvasObj ? nullptr : o->parent()) {
    if ((hit.button = liveComponent<Button>(kinds, *o))) break;
    if ((hit.slider = liveComponent<Slider>(kinds, *o))) break;
    if ((hit.bar = liveComponent<ScrollBar>(kinds, *o))) break;
  }
  return hit;
}

void UiModule::Impl::dragSliderTo(Slider& s, Vec2 p) {
  Rect r;
  if (!screenRectOf(s.object(), &r)) return;
  s.setValue(s.valueAtTrack(std::clamp(trackFraction(r, directionOf(s, s.direction), p), 0.0f, 1.0f)));
}

void UiModule::Impl::dragBarTo(ScrollBar& b, Vec2 p) {
  Rect r;
  if (!screenRectOf(b.object(), &r)) return;
  const Direction d = directionOf(b, b.direction);
  const float free = 1 - std::clamp(b.handleSize, 0.0f, 1.0f);
  if (free <= 0) return;
  const float moved = trackFraction(r, d, p) - trackFraction(r, d, barStartPointer);
  b.setValue(barStartValue + moved / free);
}

// ---------------------------------------------------------------- the module

UiModule::UiModule(World& w) : impl_(std::make_unique<Impl>()) {
  impl_->world = &w;
}
UiModule::~UiModule() = default;

UiModule& installUi(World& w) {
  if (auto* m = w.module<UiModule>()) return *m;
  UiModule& m = w.addModule(std::make_unique<UiModule>(w));
  // Canvases that went live before the module existed never told it.
  for (Canvas* c : w.findComponents<Canvas>())
    if (c->live()) m.addCanvas(c);
  return m;
}

void UiModule::setScreenSize(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
}

void UiModule::addCanvas(Canvas* c) {
  if (std::find(impl_->canvases.begin(), impl_->canvases.end(), c) == impl_->canvases.end())
    impl_->canvases.push_back(c);
}

void UiModule::removeCanvas(Canvas* c) {
  auto& v = impl_->canvases;
  v.erase(std::remove(v.begin(), v.end(), c), v.end());
}

float UiModule::canvasScale(const Canvas* c) const {
  if (c) return c->scaleFor(float(width_), float(height_)) * impl_->scale;
  return std::min(width_ / kRefWidth, height_ / kRefHeight) * impl_->scale;
}

void UiModule::setInterfaceScale(float s) {
  if (std::isfinite(s)) impl_->scale = std::clamp(s, 0.5f, 2.0f);
}

float UiModule::interfaceScale() const {
  return impl_->scale;
}

void UiModule::setSafeReticle(bool on) {
  impl_->safeReticle = on;
}

Button* UiModule::focusedButton() const {
  Button* b = impl_->focused.get();
  return b && b->live() ? b : nullptr;
}

void UiModule::setFocus(Button* b) {
  impl_->focused = b;
}

Button* UiModule::hoveredButton() {
  impl_->layout(width_, height_);
  return impl_->hovered();
}

// ---------------------------------------------------------------- focus and shortcuts

bool UiModule::Impl::pressable(const Button& b) const {
  if (!b.live() || !b.interactable) return false;
  const Node* n = node(b.object());
  if (!n || n->screen.w <= 0 || n->screen.h <= 0 || !screen.contains(n->screen.center())) return false;
  return hitTest(n->screen.center(), true).button == &b;
}

void UiModule::Impl::moveFocus(Vec2 step) {
  std::vector<std::pair<Button*, Vec2>> all;
  for (const Node& n : nodes)
    eachLive<Button>(kinds, *n.obj, [&](Button& b) {
      if (&b == liveComponent<Button>(kinds, *n.obj) && pressable(b)) all.push_back({&b, n.screen.center()});
    });
  if (all.empty()) return;
  Button* current = focused.get();
  auto at = std::find_if(all.begin(), all.end(), [&](const auto& e) { return e.first == current; });
  if (at == all.end()) {
    // The first in reading order: top row first, then left to right.
    focused = std::min_element(all.begin(), all.end(), [](const auto& a, const auto& b) {
                if (std::abs(a.second.y - b.second.y) > 4) return a.second.y < b.second.y;
                return a.second.x < b.second.x;
              })->first;
    return;
  }
  // The nearest button ahead, straying little to the side.
  const Vec2 from = at->second;
  const Vec2 dir = glm::normalize(step);
  Button* best = nullptr;
  float bestScore = 0;
  for (const auto& [b, c] : all) {
    if (b == current) continue;
    const Vec2 d = c - from;
    const float ahead = glm::dot(d, dir);
    if (ahead <= 1) continue;
    const float side = std::abs(d.x * dir.y - d.y * dir.x);
    const float score = ahead + 2 * side;
    if (!best || score < bestScore) best = b, bestScore = score;
  }
  if (best) focused = best;
}

void UiModule::Impl::runShortcuts(const InputModule& in) {
  bool fired[kActionCount + 1] = {};
  bool any = false;
  for (int a = 0; a < kActionCount; ++a) any |= fired[a] = in.actionDown(static_cast<Action>(a));
  any |= fired[kActionCount] = in.backDown();
  if (!any) return;
  // Topmost first; each action presses one button.
  std::vector<Button*> press;
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    if (!(it->kinds & kShortcutKind)) continue;
    Button* b = liveComponent<Button>(kinds, *it->obj);
    if (!b || !pressable(*b)) continue;
    eachLive<ButtonShortcut>(kinds, *it->obj, [&](ButtonShortcut& sc) {
      for (const std::string& name : sc.actions) {
        const std::optional<Action> a = actionFromName(name);
        const int i = a ? static_cast<int>(*a) : (name == "back" ? kActionCount : -1);
        if (i >= 0 && fired[i]) {
          fired[i] = false;
          if (std::find(press.begin(), press.end(), b) == press.end()) press.push_back(b);
        }
      }
    });
  }
  for (Button* b : press) {
    showPressed(*b);
    b->fireClick();
  }
}

Vec2 UiModule::screenToCanvas(Vec2 screen, const Canvas* c) const {
  return screen / canvasScale(c);
}
Vec2 UiModule::canvasToScreen(Vec2 canvas, const Canvas* c) const {
  return canvas * canvasScale(c);
}

bool UiModule::textArea(Rect r, std::string_view text, float alpha) {
  if (!inInterface_) return false;
  Impl& m = *impl_;
  if (m.pendingAreaCount == m.pendingAreas.size()) m.pendingAreas.emplace_back();
  Impl::Area& a = m.pendingAreas[m.pendingAreaCount++];
  a.r = r;
  a.text.assign(text);
  a.alpha = std::isnan(alpha) ? 1.0f : std::clamp(alpha, 0.0f, 1.0f);
  return true;
}

bool UiModule::drawImmediate(DrawItem item) {
  if (!inInterface_) return false;
  Impl& m = *impl_;
  if (m.pendingItemCount == m.pendingItems.size()) m.pendingItems.emplace_back();
  m.pendingItems[m.pendingItemCount++] = std::move(item);
  return true;
}

bool UiModule::setLanguage(const std::string& code, std::string* why) {
  std::string wanted = code;
  if (code == "system")
    wanted = systemLanguage([](const char* name) -> const char* { return std::getenv(name); });
  return impl_->translator.setLanguage(localeDir_, wanted, why);
}

const std::string& UiModule::language() const {
  return impl_->translator.language();
}

std::string UiModule::shownText(const std::string& source) {
  return impl_->translator.shown(source);
}

void UiModule::toast(std::string text, double seconds) {
  if (!(seconds > 0)) return;
  impl_->toasts.push_back({std::move(text), impl_->world->realTime() + seconds});
}

bool UiModule::screenRect(const SceneObject& o, Rect* out) {
  impl_->layout(width_, height_);
  return impl_->screenRectOf(o, out);
}

SceneObject* UiModule::widgetAt(Vec2 screen, bool byMouse) {
  impl_->layout(width_, height_);
  return impl_->hitTest(screen, byMouse).blocker;
}

bool UiModule::click(Button& b, std::string* why) {
  auto fail = [&](std::string m) {
    if (why) *why = std::move(m);
    return false;
  };
  const std::string name = objectPath(&b.object());
  if (!b.object().active()) return fail(name + " is inactive");
  if (!b.live()) return fail(name + ": its button is disabled");
  if (!b.interactable) return fail(name + " is not interactable");
  impl_->layout(width_, height_);
  Rect r;
  if (!impl_->screenRectOf(b.object(), &r)) return fail(name + " is not on a live canvas");
  if (r.w <= 0 || r.h <= 0) return fail(name + " has no area on the screen");
  // The press lands in the middle of the part that shows; a row list's child whose row is off the
  // screen shows nothing.
  const Rect& sc = impl_->screen;
  const float x0 = std::max(r.x, sc.x), y0 = std::max(r.y, sc.y);
  const float x1 = std::min(r.right(), sc.right()), y1 = std::min(r.bottom(), sc.bottom());
  if (x1 <= x0 || y1 <= y0 || !impl_->node(b.object())) return fail(name + " is out of view");
  const Impl::Hit hit = impl_->hitTest({(x0 + x1) / 2, (y0 + y1) / 2}, false);
  if (hit.button != &b) {
    if (!hit.blocker) return fail(name + " does not take the pointer");
    return fail(name + " is covered by " + objectPath(hit.blocker));
  }
  impl_->showPressed(b);
  b.fireClick();
  return true;
}

void UiModule::frameStart(World& w) {
  const InputModule* in = w.module<InputModule>();
  if (!in) return;
  handlePointer(*in);
  Impl& m = *impl_;
  // A finger leaves the pointer where it lifted and an aimed mouse hides it: neither hovers.
  if (!in->touches().empty() || in->aimMode())
    m.hoverKnown = false;
  else if (in->pointerDelta() != Vec2(0) || in->pointerPressed())
    m.hoverKnown = true;
  m.hoverAt = in->pointerPosition();
  m.pointerDown = in->pointerHeld();
  if (in->pointerDelta() != Vec2(0) || in->pointerPressed()) m.focused.reset();
  const Vec2 step = in->focusStep();
  const bool confirm = in->confirmDown() && m.focused;
  bool shortcut = in->backDown();
  for (int a = 0; a < kActionCount && !shortcut; ++a) shortcut = in->actionDown(static_cast<Action>(a));
  if (step == Vec2(0) && !confirm && !shortcut) return;
  m.layout(width_, height_);
  if (step != Vec2(0)) {
    m.moveFocus(step);
    // The pad has taken over: a mouse left resting on another button no longer lifts it.
    m.hoverKnown = false;
  }
  if (Button* b = m.focused.get(); b && !m.pressable(*b)) m.focused.reset();
  if (Button* b = m.focused.get(); b && confirm) {
    m.showPressed(*b);
    b->fireClick();
  }
  if (shortcut) m.runShortcuts(*in);
}

void UiModule::handlePointer(const InputModule& input) {
  const InputModule* in = &input;
  struct {
    Vec2 position;
    bool held, pressed, released, byMouse;
  } p{in->pointerPosition(), in->pointerHeld(), in->pointerPressed(), in->pointerReleased(),
      !in->pointerByTouch()};
  Impl& m = *impl_;
  const bool busy = p.pressed || p.released || m.pressedButton || m.dragSlider || m.dragBar;
  if (!busy) return;
  m.layout(width_, height_);

  if (p.pressed) {
    m.pressedButton.reset();
    m.dragSlider.reset();
    m.dragBar.reset();
    const Impl::Hit hit = m.hitTest(p.position, p.byMouse);
    pressOnWidget_ = hit.blocker != nullptr;
    if (hit.button && hit.button->interactable) {
      m.pressedButton = hit.button;
    } else if (hit.slider && hit.slider->interactable) {
      m.dragSlider = hit.slider;
      m.dragSliderTo(*hit.slider, p.position);
    } else if (hit.bar && hit.bar->interactable) {
      m.dragBar = hit.bar;
      m.barStartValue = hit.bar->value;
      m.barStartPointer = p.position;
    }
  } else if (p.held) {
    // A value-changed binding may have rearranged the widgets: lay out again only when it matters.
    if (Slider* s = m.dragSlider.get(); s && s->live() && s->interactable) m.dragSliderTo(*s, p.position);
    if (ScrollBar* b = m.dragBar.get(); b && b->live() && b->interactable) m.dragBarTo(*b, p.position);
  }

  m.pressedOver = false;
  if (Button* b = m.pressedButton.get()) m.pressedOver = m.hitTest(p.position, p.byMouse).button == b;

  if (p.released || !p.held) {
    Button* b = m.pressedButton.get();
    const bool click = p.released && b && b->live() && b->interactable && m.pressedOver;
    m.pressedButton.reset();
    m.dragSlider.reset();
    m.dragBar.reset();
    m.pressedOver = false;
    pressOnWidget_ = false;
    if (click) b->fireClick();
  }
}

void UiModule::interfaceStart(World&) {
  inInterface_ = true;
  impl_->pendingAreaCount = 0;
  impl_->pendingItemCount = 0;
}

void UiModule::interfaceEnd(World&) {
  inInterface_ = false;
  Impl& m = *impl_;
  std::swap(m.shownAreas, m.pendingAreas);
  m.shownAreaCount = std::exchange(m.pendingAreaCount, 0);
  std::swap(m.shownItems, m.pendingItems);
  m.shownItemCount = std::exchange(m.pendingItemCount, 0);
}

void UiModule::frameEnd(World& w) {
  const double now = w.realTime();
  auto& t = impl_->toasts;
  t.erase(std::remove_if(t.begin(), t.end(), [&](const Impl::Toast& x) { return x.until <= now; }), t.end());
}

void UiModule::sceneClosed(World&) {
  impl_->pressedButton.reset();
  impl_->dragSlider.reset();
  impl_->dragBar.reset();
  impl_->pendingAreaCount = impl_->shownAreaCount = 0;
  impl_->pendingItemCount = impl_->shownItemCount = 0;
  impl_->shownPressed.reset();
  pressOnWidget_ = false;
  activity_ = false;
}

}  // namespace rl

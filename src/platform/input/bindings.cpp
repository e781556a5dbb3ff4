// SPDX-License-Identifier: MIT
#include "platform/input/bindings.h"
#include "platform/core/translatable.h"

namespace rl {

namespace {

struct ActionInfo {
  std::string_view name, label;
  Control control;
};

using K = Control::Kind;
const ActionInfo kActions[] = {
    {"fire", "Fire", Control::of(K::MouseLeft)},
    {"zoom", "Zoom", Control::of(K::MouseRight)},
    {"zoom_in", "Zoom in", Control::of(K::WheelUp)},
    {"zoom_out", "Zoom out", Control::of(K::WheelDown)},
    {"reload", "Reload", Control::ofKey(Key::R)},
    {"change_gun", "Change gun", Control::ofKey(Key::Q)},
    {"steady", "Steady breath", Control::ofKey(Key::LeftShift)},
    {"bullet_camera", "Bullet camera preset", Control::ofKey(Key::F)},
    {"pause", "Pause", Control::ofKey(Key::Escape)},
    {"help", "Help", Control::ofKey(Key::F1)},
    {"console", "Console", Control::ofKey(Key::Backquote)},
    {"screenshot", "Screenshot", Control::ofKey(Key::F12)},
};
static_assert(std::size(kActions) == kActionCount);

struct MouseName {
  std::string_view name, label;
  K kind;
};
constexpr MouseName kMouseNames[] = {{"MouseLeft", translatable("Left mouse"), K::MouseLeft},
                                     {"MouseRight", translatable("Right mouse"), K::MouseRight},
                                     {"MouseMiddle", translatable("Middle mouse"), K::MouseMiddle},
                                     {"WheelUp", translatable("Wheel up"), K::WheelUp},
                                     {"WheelDown", translatable("Wheel down"), K::WheelDown}};

// Keys that type nothing into the console's line, so the console can open and close with them.
bool typesNoText(Key k) {
  return k == Key::Backquote || (k >= Key::F1 && k <= Key::F12) || k == Key::Home || k == Key::End ||
         k == Key::PageUp || k == Key::PageDown || k == Key::Delete;
}

}  // namespace

std::string_view actionName(Action a) {
  const auto i = static_cast<size_t>(a);
  return i < kActionCount ? kActions[i].name : std::string_view();
}

std::string_view actionLabel(Action a) {
  const auto i = static_cast<size_t>(a);
  return i < kActionCount ? kActions[i].label : std::string_view();
}

std::optional<Action> actionFromName(std::string_view name) {
  for (int i = 0; i < kActionCount; ++i)
    if (equalsNoCase(kActions[i].name, name)) return static_cast<Action>(i);
  return std::nullopt;
}

std::string controlName(Control c) {
  if (c.kind == K::Key) return std::string(keyName(c.key));
  for (const MouseName& m : kMouseNames)
    if (m.kind == c.kind) return std::string(m.name);
  return {};
}

std::string controlLabel(Control c) {
  if (c.kind != K::Key) {
    for (const MouseName& m : kMouseNames)
      if (m.kind == c.kind) return std::string(m.label);
    return {};
  }
  // The key's name with its words apart and digits bare: "LeftShift" reads "Left Shift", "Digit1" "1".
  const std::string_view name = keyName(c.key);
  if (name.size() == 6 && name.starts_with("Digit")) return std::string(name.substr(5));
  if (c.key == Key::Backquote) return "`";
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    const bool upper = name[i] >= 'A' && name[i] <= 'Z';
    const bool afterLower = i > 0 && name[i - 1] >= 'a' && name[i - 1] <= 'z';
    if (upper && afterLower) out += ' ';
    out += name[i];
  }
  return out;
}

std::optional<Control> controlFromName(std::string_view name) {
  for (const MouseName& m : kMouseNames)
    if (equalsNoCase(m.name, name)) return Control::of(m.kind);
  if (auto k = keyFromName(name)) return Control::ofKey(*k);
  return std::nullopt;
}

Bindings::Bindings() {
  for (int i = 0; i < kActionCount; ++i) controls_[static_cast<size_t>(i)] = kActions[i].control;
}

Control Bindings::defaultFor(Action a) {
  return kActions[static_cast<size_t>(a)].control;
}

bool Bindings::set(Action a, Control c, std::string* why) {
  auto refuse = [&](std::string m) {
    if (why) *why = std::move(m);
    return false;
  };
  if (a >= Action::Count) return refuse("not an action");
  if (c.kind == K::Key && c.key >= Key::Count) return refuse("not a key");
  if (c.kind == K::Key && c.key == Key::F11) return refuse("F11 switches fullscreen");
  // Every click on a button would pause or resume too.
  if (a == Action::Pause && c.kind == K::MouseLeft)
    return refuse("the left mouse button presses the buttons");
  if (a == Action::Console && !(c.kind == K::Key && typesNoText(c.key)))
    return refuse(
        "the console opens with a key that types nothing: ` or F1..F12, Home, End, PageUp, "
        "PageDown, Delete");
  controls_[static_cast<size_t>(a)] = c;
  return true;
}

std::vector<Action> Bindings::conflicts(Action a) const {
  std::vector<Action> out;
  if (a >= Action::Count) return out;
  for (int i = 0; i < kActionCount; ++i)
    if (static_cast<Action>(i) != a && controls_[static_cast<size_t>(i)] == of(a))
      out.push_back(static_cast<Action>(i));
  return out;
}

}  // namespace rl

// SPDX-License-Identifier: MIT
#pragma once
// The player's controls: which key or mouse control does what. Each action is bound to one control
// (rebinding changes it); the gamepad's controls are fixed and come on top (see gamepad.h).
//
//   Bindings b;                                   // the defaults
//   b.set(Action::Reload, *controlFromName("T"));
//   b.conflicts(Action::Reload);                  // the other actions on T
//
// Two actions may share a control: both work, and the settings screen shows the conflict.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/input_keys.h"

namespace rl {

enum class Action {
  Fire,
  Zoom,
  ZoomIn,
  ZoomOut,
  Reload,
  ChangeGun,
  Steady,
  BulletCamera,
  Pause,
  Help,
  Console,
  Screenshot,  // a picture of the window into the player's pictures folder
  Count        // not an action
};
inline constexpr int kActionCount = static_cast<int>(Action::Count);

// "fire", "zoom", "zoom_in" ... the names in the settings file and the console.
std::string_view actionName(Action a);
std::optional<Action> actionFromName(std::string_view name);
// "Fire", "Zoom in", "Steady breath" ... the names the player reads.
std::string_view actionLabel(Action a);

// A key, a mouse button or a turn of the wheel.
struct Control {
  enum class Kind { Key, MouseLeft, MouseRight, MouseMiddle, WheelUp, WheelDown };
  Kind kind = Kind::Key;
  Key key = Key::Count;  // with Kind::Key
  bool operator==(const Control&) const = default;
  static Control ofKey(Key k) { return {Kind::Key, k}; }
  static Control of(Kind k) { return {k, Key::Count}; }
};

// "MouseLeft", "WheelUp", or a key's name ("LeftShift", "R"); key names as keyFromName reads them.
std::string controlName(Control c);
// The control as the player reads it on the screen: "Left mouse", "Wheel up", "Left Shift", "R", "F1".
std::string controlLabel(Control c);
std::optional<Control> controlFromName(std::string_view name);

class Bindings {
 public:
  Bindings();  // the defaults
  static Control defaultFor(Action a);

  Control of(Action a) const { return controls_[static_cast<size_t>(a)]; }
  // Binds the control, or says why it cannot be: the console opens with a key that types no text
  // (the console would close on a letter), F11 is the window's fullscreen key, and pause cannot take the
  // left mouse button (every click on a button would pause too).
  bool set(Action a, Control c, std::string* why = nullptr);
  void resetToDefaults() { *this = Bindings(); }
  // The other actions bound to the same control as a, in action order.
  std::vector<Action> conflicts(Action a) const;
  bool operator==(const Bindings&) const = default;

 private:
  std::array<Control, kActionCount> controls_;
};

}  // namespace rl

// SPDX-License-Identifier: MIT
#pragma once
// The keyboard's keys, by position, and their names.
#include <optional>
#include <string_view>

namespace rl {

// Whether two names are the same but for ASCII case: control and key names are matched so.
bool equalsNoCase(std::string_view a, std::string_view b);

enum class Key {
  Escape,  // the device's back key too
  Enter,
  Tab,
  Backspace,
  Space,
  Backquote,  // opens the console
  LeftShift,
  RightShift,
  LeftControl,
  RightControl,
  LeftAlt,
  RightAlt,
  Up,
  Down,
  Left,
  Right,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Digit0,
  Digit1,
  Digit2,
  Digit3,
  Digit4,
  Digit5,
  Digit6,
  Digit7,
  Digit8,
  Digit9,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Minus,
  Equals,
  Delete,
  Home,
  End,
  PageUp,
  PageDown,
  Count  // not a key: the number of keys
};

// "LeftShift", "F", "Digit0", "F11" ... Case-insensitive; also "0".."9" for the digits, "Esc" and
// "Back" for Escape, "Return" for Enter, "Shift"/"Ctrl"/"Alt" for the left ones, "`" for Backquote.
std::optional<Key> keyFromName(std::string_view name);
// The canonical name ("LeftShift"); "" for Key::Count.
std::string_view keyName(Key k);

}  // namespace rl

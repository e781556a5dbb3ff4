// SPDX-License-Identifier: MIT
#pragma once
// The gamepad's controls, named after their place on a standard pad, and the fixed roles they play:
//   right stick   aims (its own sensitivity and dead zone)
//   left trigger  zoom            right trigger  fire
//   left bumper   zoom out        right bumper   zoom in
//   X reload, Y change gun, A steady breath, Back bullet camera preset, Start pause
//   d-pad         moves the focus between buttons; A presses the focused one, B goes back
#include <optional>
#include <string_view>

namespace rl {

enum class PadButton {
  A,
  B,
  X,
  Y,
  LeftBumper,
  RightBumper,
  LeftTrigger,  // a trigger pressed past half way
  RightTrigger,
  Back,
  Start,
  DpadUp,
  DpadDown,
  DpadLeft,
  DpadRight,
  LeftStick,
  RightStick,
  Count
};
inline constexpr int kPadButtonCount = static_cast<int>(PadButton::Count);

enum class PadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };
inline constexpr int kPadAxisCount = static_cast<int>(PadAxis::Count);

// "A", "LB", "RT", "Start", "Up" (the d-pad) ...; case-insensitive.
std::string_view padButtonName(PadButton b);
std::optional<PadButton> padButtonFromName(std::string_view name);
// "LX", "LY", "RX", "RY" (-1..1, y down), "LT", "RT" (0..1).
std::string_view padAxisName(PadAxis a);
std::optional<PadAxis> padAxisFromName(std::string_view name);

// How the sticks aim.
struct AimSettings {
  float mouseSensitivity = 1;   // multiplies relative mouse motion
  float scopedSensitivity = 1;  // multiplies it again while the scope is up
  bool invertY = false;         // up on the mouse or stick looks down
  float padSensitivity = 1;     // multiplies the right stick's turn
  float padDeadZone = 0.2f;     // 0..0.9 of the stick's travel that does nothing
};

// Screen pixels per second of look at full right-stick deflection (times padSensitivity).
inline constexpr float kPadLookSpeed = 900;

}  // namespace rl

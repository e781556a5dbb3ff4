// SPDX-License-Identifier: MIT
#pragma once
// The buttons a player could press right now, and the operation each is bound to.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "soak/transitions.h"

namespace rl {
class Button;
class Component;
class World;
}  // namespace rl

namespace rl::soak {

// What a press would do: the first binding of the button that leads somewhere, else its first one.
struct Bound {
  std::string type, op;
  int arg = 0;
  const TransitionRule* rule = nullptr;
  const Component* component = nullptr;  // what the binding runs on, when it is there
};
Bound boundOp(const Button& b);

// Active, enabled, interactable, on the screen and the topmost widget at its middle: a press lands.
bool pressable(World& w, const Button& b);

// Every pressable button, in creation order.
std::vector<Button*> pressableButtons(World& w);

// The first pressable button bound to type.op (with that argument, unless kAnyArg).
Button* buttonFor(World& w, std::string_view type, std::string_view op, int arg = kAnyArg);
// Every button bound to type.op (with that argument, unless kAnyArg), pressable or not.
std::vector<Button*> boundButtons(World& w, std::string_view type, std::string_view op, int arg = kAnyArg);

// Where a button sits in a snap-scroll list: the list's scroll bar (a path for the console) and the
// bar's value that brings the button to the middle. Nullopt when no scroll bar sits beside its row.
struct ListSpot {
  std::string bar;
  float value = 0;
};
std::optional<ListSpot> listSpot(World& w, const Button& b);

// Whether any button of the open scenes, pressable or not, is bound to the type.
bool anyButtonOf(World& w, std::string_view type);

// An ad over the whole screen (an interstitial, a rewarded video): a button bound to "AdSurface" that
// takes most of the screen, or an ad's close button.
bool fullScreenAd(World& w);

// The path the console's `press` resolves to this button, or "" when the path names another object.
std::string pressPath(World& w, const Button& b);

}  // namespace rl::soak

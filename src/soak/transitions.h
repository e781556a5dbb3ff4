// SPDX-License-Identifier: MIT
#pragma once
// Where the game's operations and the back key lead, as one table: the soak presses a button, looks
// up the operation it is bound to, and checks that the scene which opens is the one listed here.
//
// Relative targets are resolved from the open scene's index at the moment of the press, as the game
// resolves them. An operation that is not listed must leave the open scene as it is.
#include <climits>
#include <optional>
#include <string>
#include <string_view>

namespace rl {
class Component;
class World;
}  // namespace rl

namespace rl::soak {

inline constexpr int kAnyArg = INT_MIN;

struct Target {
  enum class Kind {
    Index,      // the catalogue index `value`
    Relative,   // the open scene's index plus `value`
    ModeScene,  // "Game Play" when "Mode" is 3, else "City"
    Reload,     // the open scene again
    Quit,       // the application quits
    Setting,    // the scene named by the bound component's setting `setting`
  };
  Kind kind = Kind::Index;
  int value = 0;
  const char* setting = nullptr;
};

struct TransitionRule {
  const char* type;  // the component type of the binding
  const char* op;
  int arg;  // kAnyArg matches every argument
  Target target;
  double delay;  // scaled seconds between the press and the scene change
};

// The rule of an operation, or null when it opens no scene.
const TransitionRule* transitionFor(std::string_view type, std::string_view op, int arg);

// The back key in a scene run by `handler` (the scene's main component type), or null when the key
// opens nothing there.
const Target* backKeyTarget(std::string_view handler);
// The component types that handle the back key, one per scene role.
std::string_view backKeyHandler(int i);
inline constexpr int kBackKeyHandlers = 4;

// What a press expects: a scene (by index or name), a reload of the open one, or a quit.
struct Expected {
  bool reload = false;
  bool quit = false;
  int index = -1;    // -1: by name
  std::string name;  // the catalogue name
  double delay = 0;
  std::string because;  // "GameController.Next" ...
};

// The target resolved against the world as it stands (its open scene, "Mode", the setting of `bound`,
// the component the pressed button runs); nullopt when it names a scene the catalogue lacks.
std::optional<Expected> resolve(World& w, const Target& t, const Component* bound = nullptr);

}  // namespace rl::soak

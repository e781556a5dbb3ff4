// SPDX-License-Identifier: MIT
#pragma once
// The console's command table. Each folder declares its commands as a table of CommandSpec (physics
// declares "ray", the interface "press" ...); the console in app/ reads scripts and dispatches here.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/world.h"

namespace rl {

class World;

struct CommandContext {
  World& world;
  std::vector<std::string> args;  // after the command name
  std::ostream& out;              // the answer, one or more lines; a query answers one value
  // Advances n frames the way the running game does (headless: fixed frame time; windowed: real frames).
  std::function<void(int frames)> advance;
};

struct CommandResult {
  enum class Status {
    Ok,
    Failed,     // printed as an error line; the script goes on (a button that can't be pressed)
    Malformed,  // bad arguments: the script stops with status 2
  };
  Status status = Status::Ok;
  std::string message;

  static CommandResult ok() { return {}; }
  static CommandResult failed(std::string m) { return {Status::Failed, std::move(m)}; }
  static CommandResult malformed(std::string m) { return {Status::Malformed, std::move(m)}; }
  bool isOk() const { return status == Status::Ok; }
};

inline constexpr size_t kAnyArgs = SIZE_MAX;

// One line of a folder's command table. The table checks the number of words, so a command runs only
// with minArgs..maxArgs arguments; anything else is malformed with "usage: <usage>".
struct CommandSpec {
  const char* name;
  const char* usage;  // "press <object>"
  size_t minArgs;
  size_t maxArgs;       // kAnyArgs: no upper bound
  const char* doc;      // one line for docs/console.md and "help"
  const char* example;  // "press PlayButton"
  CommandResult (*run)(CommandContext&);
};

// A declared command: its table line and the folder that declared it.
struct Command {
  std::string name;
  std::string usage;
  std::string doc;
  std::string example;
  std::string owner;  // "platform/input"
  const CommandSpec* decl = nullptr;
  // Checks the arity, then runs the command.
  CommandResult run(CommandContext& c) const;
};

// Argument parsing shared by every module's commands: the whole word must be the number (an optional
// leading '+' is allowed); floats must be finite; ints must fit in 32 bits.
bool parseFloatArg(std::string_view s, float* out);
bool parseDoubleArg(std::string_view s, double* out);
bool parseIntArg(std::string_view s, int* out);

// The one way queries print numbers: the shortest text that reads back as the same value, with no
// "-0". A float prints as a float (0.1f is "0.1"). With decimals >= 0 the value is rounded first, so
// what scripts compare carries no float noise.
std::string formatNumber(double v, int decimals = -1);
std::string formatNumber(float v, int decimals = -1);
// Exactly `decimals` decimals, never "-0.000": for queries whose lines are compared as text.
std::string formatFixed(double v, int decimals);
// "[x,y,z]" with formatNumber for each.
std::string formatNumbers(std::initializer_list<double> values, int decimals = -1);

// Lookups shared by the commands, each failing with one message form.
// The object a command names: a name or a path "a/b", active or not; removed objects are gone.
SceneObject* commandObject(CommandContext& c, std::string_view name, CommandResult* fail);
CommandResult noObject(std::string_view name);  // no object named "Name"
// The object's component T; `what` names it in the failure ("<path> has no <what>").
template <class T>
T* commandComponent(SceneObject& o, std::string_view what, CommandResult* fail) {
  T* t = o.getComponent<T>();
  if (!t) *fail = CommandResult::failed(objectPath(&o) + " has no " + std::string(what));
  return t;
}
// The named object's component T (the two lookups above in one).
template <class T>
T* commandComponent(CommandContext& c, std::string_view objectName, std::string_view what,
                    CommandResult* fail) {
  SceneObject* o = commandObject(c, objectName, fail);
  return o ? commandComponent<T>(*o, what, fail) : nullptr;
}
// The first T on an active object in creation order; "no <what> in the scene" when there is none.
template <class T>
T* sceneComponent(CommandContext& c, std::string_view what, CommandResult* fail) {
  T* t = c.world.findComponent<T>();
  if (!t) *fail = CommandResult::failed("no " + std::string(what) + " in the scene");
  return t;
}
// The world's module M; "no <what>" when it is not installed.
template <class M>
M* commandModule(CommandContext& c, std::string_view what, CommandResult* fail) {
  M* m = c.world.module<M>();
  if (!m) *fail = CommandResult::failed("no " + std::string(what));
  return m;
}

class Commands {
 public:
  static Commands& global();
  // Declares a folder's table. Declaring the same table line again changes nothing (registration may
  // run more than once); a name that another line already holds is refused, and the error names both
  // owners. Returns the errors, empty on success.
  std::vector<std::string> declare(std::string_view owner, std::span<const CommandSpec> table);
  const Command* find(std::string_view name) const;
  std::vector<const Command*> all() const;

 private:
  std::map<std::string, Command, std::less<>> cmds_;
};

}  // namespace rl

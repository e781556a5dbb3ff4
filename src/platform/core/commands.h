#pragma once
// The console's command table. Each module adds the commands that drive and read it (physics adds
// "ray", the interface adds "press" ...); the console in app/ reads scripts and dispatches here.
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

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
};

struct Command {
  std::string name;
  std::string usage;    // "press <object>"
  std::string doc;      // one line for docs/console.md and "help"
  std::string example;  // "press PlayButton"
  std::function<CommandResult(CommandContext&)> run;
};

// Argument parsing shared by every module's commands: the whole word must be the number (an optional
// leading '+' is allowed); floats must be finite; ints must fit in 32 bits.
bool parseFloatArg(std::string_view s, float* out);
bool parseDoubleArg(std::string_view s, double* out);
bool parseIntArg(std::string_view s, int* out);

class Commands {
 public:
  static Commands& global();
  // Adding a name again replaces the earlier command.
  void add(Command c);
  const Command* find(std::string_view name) const;
  std::vector<const Command*> all() const;

 private:
  std::map<std::string, Command, std::less<>> cmds_;
};

}  // namespace rl

// SPDX-License-Identifier: MIT
#pragma once
// The console: one command language for scripts (the headless runner) and the in-game prompt.
//
// A line holds one command and its words; double quotes group words ("Game Play"), a backslash inside
// quotes escapes a quote or a backslash. `#` starts a comment line; blank lines are skipped. Commands
// come from Commands::global(); the built-in ones are added by appFolder().
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/folder.h"
#include "platform/core/log.h"
#include "platform/core/values.h"
#include "platform/core/world.h"

namespace rl {

// Keeps the debug log in memory for the console's `log` and `logged` commands.
class LogCapture : public Module {
 public:
  std::shared_ptr<MemoryLogSink> sink = std::make_shared<MemoryLogSink>();
};
// Adds a LogCapture module and its sink to the world's log (once; a second call returns the first).
LogCapture& installLogCapture(World& w);

struct Word {
  std::string text;
  bool quoted = false;  // came from a "..." group (so `"=="` is a value, not an operator)
};
// Splits a line into words; nullopt with *error set for an unterminated quote or a bad escape.
std::optional<std::vector<Word>> splitWords(std::string_view line, std::string* error = nullptr);

// A setting's getter value as the console prints it: strings bare at the top level, numbers in their
// shortest form (float settings as floats, so 0.1 prints as 0.1), arrays and objects as compact JSON.
std::string formatValue(const Json& value, const ValueType& type);

enum class ExpectVerdict { Pass, Fail, Malformed };
// Evaluates "expect" words: <query words...> <op> <expected words...>. The query is run as a command
// (through Commands::global()) and must print one value. *message explains a Fail or Malformed.
ExpectVerdict evaluateExpect(World& w, const std::vector<Word>& words,
                             const std::function<void(int)>& advance, std::string* message);

// Both sides numbers: compared numerically (equal within one part in a million); otherwise as strings.
// op is one of == != < > <= >=; returns nullopt for an unknown operator.
std::optional<bool> compareValues(const std::string& actual, const std::string& op,
                                  const std::string& expected);

class Console {
 public:
  enum class Outcome {
    Ok,            // the command ran (a Failed command also ends here: its error line was written)
    Quit,          // the world has quit; a runner ends with status 0
    ExpectFailed,  // a failed expect; a runner ends with status 1
    Malformed,     // unknown command, bad arguments or a scene with errors; a runner ends with status 2
  };

  struct Reply {
    Outcome outcome = Outcome::Ok;
    std::string output;  // the answer lines; each ends with '\n'
    std::string error;   // an error line ("<where>:<n>: ..."), empty when none
  };

  // advance(n) moves the world on n frames the way the running game does. Headless it steps the world;
  // a windowed game that submits lines from inside a frame should queue the frames instead.
  Console(World& world, std::function<void(int frames)> advance);

  // One line, as typed at the in-game prompt. Errors are labelled "<where>:<n>" with n counting the
  // lines submitted so far (blank and comment lines included).
  Reply submit(std::string_view line);
  void setSourceName(std::string name) { where_ = std::move(name); }

  // Runs a script to its end, a quit or the first expect that fails or malformed line. Answers go to
  // out, flushed after every command; error lines go to err. At the end of the script the world quits
  // (quit hooks run) as when the game is closed. Returns the exit status: 0, 1 (a failed expect) or 2.
  int run(std::istream& in, const std::string& sourceName, std::ostream& out, std::ostream& err);

  // Exit status for an outcome.
  static int exitStatus(Outcome o);

 private:
  Reply execute(std::string_view line, const std::string& location);

  World& world_;
  std::function<void(int)> advance_;
  std::string where_ = "console";
  int lineNo_ = 0;
};

// The app folder: the probe component and the console's own commands (open, scene, frame, time,
// frames, seconds, timescale, call, prefs, setprefs, flush, active, exists, position, localposition,
// count, get, set, log, logged, expect, quit, help).
const Folder& appFolder();

// docs/console.md: the language and every command's usage, doc and example.
std::string commandsMarkdown(const Commands& c);

}  // namespace rl

// SPDX-License-Identifier: MIT
#pragma once
// The log: the game's running commentary (info lines, written at debug level), warnings and errors,
// to any number of sinks.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/recent.h"

namespace rl {

enum class LogLevel { Info, Warning, Error };

// Outside text (a file's, a script's, a network's) made safe for one log or error line: control
// characters and bytes that are not well-formed UTF-8 become \xNN; printable characters, UTF-8 ones
// included, stay. printable(printable(s)) == printable(s), so a line may pass through it twice.
std::string printable(std::string_view text);
// The same for text of several lines: the line breaks stay.
std::string printableLines(std::string_view text);

struct LogLine {
  LogLevel level;
  std::string text;
};

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void write(const LogLine& line) = 0;
};

// Keeps the most recent lines (a long run keeps a fixed amount) and counts them all; the console and
// the tests read it.
class MemoryLogSink : public LogSink {
 public:
  static constexpr size_t kLinesKept = 10000;
  explicit MemoryLogSink(size_t linesKept = kLinesKept) : lines_(linesKept) {}
  void write(const LogLine& line) override;
  // The lines kept, oldest first.
  std::vector<LogLine> lines() const;
  // Lines since the previous call (those still kept).
  std::vector<LogLine> take();
  // Whether a kept line contains the text.
  bool contains(const std::string& text) const;
  // Every line written, kept or not.
  uint64_t written() const;

 private:
  mutable std::mutex mu_;
  RecentList<LogLine> lines_;
  uint64_t taken_ = 0;  // lines written before the last take
};

// Standard error shows lines at `shown` and above: warnings and errors unless the player asks for
// more (--verbose) or less (--quiet).
std::shared_ptr<LogSink> makeStderrLogSink(LogLevel shown = LogLevel::Warning);
// Every line, to a file written afresh. Throws std::runtime_error when the file cannot be opened.
std::shared_ptr<LogSink> makeFileLogSink(const std::string& path);

// The player's log file of this run: <state>/ridgeline/ridgeline.log, where <state> is
// $XDG_STATE_HOME when it is absolute, else ~/.local/state. The logs of the runs before it move to
// ridgeline.log.1 (the last) to ridgeline.log.<kept-1>; older ones go. Returns the path, or empty
// when there is no home folder.
std::string rotateStateLog(int kept = 5);

// Thread-safe: the ad simulation raises some events off the main thread.
class Log {
 public:
  void addSink(std::shared_ptr<LogSink> sink);
  void clearSinks();
  void info(const std::string& text) { write(LogLevel::Info, text); }
  void warning(const std::string& text) { write(LogLevel::Warning, text); }
  void error(const std::string& text) { write(LogLevel::Error, text); }
  void write(LogLevel level, const std::string& text);

 private:
  std::mutex mu_;
  std::vector<std::shared_ptr<LogSink>> sinks_;
};

}  // namespace rl

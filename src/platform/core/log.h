#pragma once
// The debug log: info and warning lines, to any number of sinks.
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

std::shared_ptr<LogSink> makeStderrLogSink();
// Throws std::runtime_error when the file cannot be opened.
std::shared_ptr<LogSink> makeFileLogSink(const std::string& path);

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

#pragma once
// The debug log: info and warning lines, to any number of sinks.
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace rl {

enum class LogLevel { Info, Warning, Error };

// Outside text made safe for one log line: control and non-ASCII bytes become \xNN.
std::string printable(std::string_view text);

struct LogLine {
  LogLevel level;
  std::string text;
};

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void write(const LogLine& line) = 0;
};

// Keeps every line; the console and the tests read it.
class MemoryLogSink : public LogSink {
 public:
  void write(const LogLine& line) override;
  std::vector<LogLine> lines() const;
  // Lines since the previous call.
  std::vector<LogLine> take();
  bool contains(const std::string& text) const;

 private:
  mutable std::mutex mu_;
  std::vector<LogLine> lines_;
  size_t taken_ = 0;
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

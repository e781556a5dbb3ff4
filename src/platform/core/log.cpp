#include "platform/core/log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace rl {

std::string printable(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out;
}

void MemoryLogSink::write(const LogLine& line) {
  std::lock_guard lock(mu_);
  // A reused slot keeps its text's buffer.
  LogLine& slot = lines_.add();
  slot.level = line.level;
  slot.text = line.text;
}

std::vector<LogLine> MemoryLogSink::lines() const {
  std::lock_guard lock(mu_);
  return {lines_.begin(), lines_.end()};
}

std::vector<LogLine> MemoryLogSink::take() {
  std::lock_guard lock(mu_);
  const uint64_t fresh = lines_.total() - taken_;
  const size_t n = static_cast<size_t>(std::min<uint64_t>(fresh, lines_.size()));
  std::vector<LogLine> out;
  out.reserve(n);
  for (size_t i = lines_.size() - n; i < lines_.size(); ++i) out.push_back(lines_[i]);
  taken_ = lines_.total();
  return out;
}

bool MemoryLogSink::contains(const std::string& text) const {
  std::lock_guard lock(mu_);
  for (const auto& l : lines_)
    if (l.text.find(text) != std::string::npos) return true;
  return false;
}

uint64_t MemoryLogSink::written() const {
  std::lock_guard lock(mu_);
  return lines_.total();
}

namespace {

spdlog::level::level_enum toSpd(LogLevel l) {
  switch (l) {
    case LogLevel::Info:
      return spdlog::level::info;
    case LogLevel::Warning:
      return spdlog::level::warn;
    case LogLevel::Error:
      return spdlog::level::err;
  }
  return spdlog::level::info;
}

class SpdSink : public LogSink {
 public:
  explicit SpdSink(std::shared_ptr<spdlog::logger> logger) : logger_(std::move(logger)) {
    logger_->set_pattern("[%l] %v");
    logger_->flush_on(spdlog::level::info);
  }
  void write(const LogLine& line) override { logger_->log(toSpd(line.level), line.text); }

 private:
  std::shared_ptr<spdlog::logger> logger_;
};

}  // namespace

std::shared_ptr<LogSink> makeStderrLogSink() {
  auto sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
  return std::make_shared<SpdSink>(std::make_shared<spdlog::logger>("stderr", sink));
}

std::shared_ptr<LogSink> makeFileLogSink(const std::string& path) {
  try {
    auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, true);
    return std::make_shared<SpdSink>(std::make_shared<spdlog::logger>("file", sink));
  } catch (const spdlog::spdlog_ex& e) {
    throw std::runtime_error("cannot open log file " + path + ": " + e.what());
  }
}

void Log::addSink(std::shared_ptr<LogSink> sink) {
  std::lock_guard lock(mu_);
  sinks_.push_back(std::move(sink));
}

void Log::clearSinks() {
  std::lock_guard lock(mu_);
  sinks_.clear();
}

void Log::write(LogLevel level, const std::string& text) {
  std::lock_guard lock(mu_);
  LogLine line{level, text};
  for (auto& s : sinks_) s->write(line);
}

}  // namespace rl

// SPDX-License-Identifier: MIT
#include "platform/core/log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace rl {

namespace {

// The length of the well-formed UTF-8 sequence of a printable character at text[i] (U+00A0 and up:
// not a C1 control, an overlong form, a surrogate or past U+10FFFF); 0 when there is none.
size_t printableSequence(std::string_view text, size_t i) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = b(i);
  size_t n = 0;
  char32_t c = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3;
    c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4;
    c = lead & 0x07;
  } else {
    return 0;
  }
  if (i + n > text.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b(i + k) & 0x3F);
  }
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kLeast[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || c < 0xA0) return 0;
  return n;
}

}  // namespace

std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
      ++i;
    } else if (const size_t n = c >= 0x80 ? printableSequence(text, i) : 0) {
      out.append(text.substr(i, n));
      i += n;
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
      ++i;
    }
  }
  return out;
}

std::string printableLines(std::string_view text) {
  std::string out;
  for (size_t at = 0; at <= text.size();) {
    const size_t nl = text.find('\n', at);
    out += printable(text.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at));
    if (nl == std::string_view::npos) break;
    out += '\n';
    at = nl + 1;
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
      return spdlog::level::debug;
    case LogLevel::Warning:
      return spdlog::level::warn;
    case LogLevel::Error:
      return spdlog::level::err;
  }
  return spdlog::level::info;
}

class SpdSink : public LogSink {
 public:
  SpdSink(std::shared_ptr<spdlog::logger> logger, LogLevel shown) : logger_(std::move(logger)) {
    logger_->set_pattern("[%l] %v");
    logger_->set_level(toSpd(shown));
    logger_->flush_on(spdlog::level::debug);
  }
  void write(const LogLine& line) override { logger_->log(toSpd(line.level), line.text); }

 private:
  std::shared_ptr<spdlog::logger> logger_;
};

}  // namespace

std::shared_ptr<LogSink> makeStderrLogSink(LogLevel shown) {
  auto sink = std::make_shared<spdlog::sinks::stderr_sink_mt>();
  return std::make_shared<SpdSink>(std::make_shared<spdlog::logger>("stderr", sink), shown);
}

std::shared_ptr<LogSink> makeFileLogSink(const std::string& path) {
  try {
    auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, true);
    return std::make_shared<SpdSink>(std::make_shared<spdlog::logger>("file", sink), LogLevel::Info);
  } catch (const spdlog::spdlog_ex& e) {
    throw std::runtime_error("cannot open log file " + path + ": " + e.what());
  }
}

std::string rotateStateLog(int kept) {
  namespace fs = std::filesystem;
  fs::path base;
  if (const char* x = std::getenv("XDG_STATE_HOME"); x && x[0] == '/')
    base = x;
  else if (const char* h = std::getenv("HOME"); h && h[0] == '/')
    base = fs::path(h) / ".local" / "state";
  else
    return {};
  const fs::path dir = base / "ridgeline";
  std::error_code ec;
  fs::create_directories(dir, ec);
  const fs::path log = dir / "ridgeline.log";
  const auto numbered = [&](int n) { return fs::path(log.string() + "." + std::to_string(n)); };
  kept = std::clamp(kept, 1, 100);
  fs::remove(numbered(kept - 1), ec);
  for (int n = kept - 2; n >= 1; --n) fs::rename(numbered(n), numbered(n + 1), ec);
  if (kept > 1) fs::rename(log, numbered(1), ec);
  return log.string();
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

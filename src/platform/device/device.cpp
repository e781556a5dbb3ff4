// SPDX-License-Identifier: MIT
#include "platform/device/device.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

extern char** environ;

namespace rl {

namespace {

constexpr size_t kMaxAddress = 2048;

bool isHex(char c) {
  return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

bool hostChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.';
}

// Characters allowed in a URI after the authority (RFC 3986 unreserved, sub-delims, ':', '@', '/',
// '?', '#'); '%' is checked separately.
bool uriChar(char c) {
  if (std::isalnum(static_cast<unsigned char>(c))) return true;
  return std::strchr("-._~!$&'()*+,;=:@/?#", c) != nullptr && c != '\0';
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::optional<std::string> addressProblem(std::string_view url) {
  if (url.empty()) return "the address is empty";
  if (url.size() > kMaxAddress) return "the address is longer than 2048 characters";
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7F) return "the address holds a space or a control character";
    if (c >= 0x80) return "the address holds a non-ASCII character (it must be percent-encoded)";
  }
  const size_t colon = url.find(':');
  if (colon == std::string_view::npos) return "the address has no scheme";
  const std::string scheme = lower(url.substr(0, colon));
  if (scheme != "http" && scheme != "https")
    return "only http and https addresses are opened, not \"" + scheme + ":\"";
  std::string_view rest = url.substr(colon + 1);
  if (rest.substr(0, 2) != "//") return "the address has no \"//\" after its scheme";
  rest.remove_prefix(2);

  const size_t authEnd = rest.find_first_of("/?#");
  const std::string_view authority = rest.substr(0, authEnd);
  const std::string_view tail = authEnd == std::string_view::npos ? std::string_view() : rest.substr(authEnd);
  if (authority.find('@') != std::string_view::npos) return "the address names a user before its host";
  std::string_view host = authority, port;
  if (!host.empty() && host[0] == '[') {
    const size_t close = host.find(']');
    if (close == std::string_view::npos) return "the address has an unclosed '[' in its host";
    for (char c : host.substr(1, close - 1))
      if (!isHex(c) && c != ':' && c != '.') return "the address has a bad IPv6 host";
    if (close == 1) return "the address has an empty host";
    port = host.substr(close + 1);
    host = host.substr(0, close + 1);
    if (!port.empty() && port[0] != ':') return "the address has junk after its host";
    if (!port.empty()) port.remove_prefix(1);
  } else {
    const size_t pc = host.find(':');
    if (pc != std::string_view::npos) {
      port = host.substr(pc + 1);
      host = host.substr(0, pc);
    }
    if (host.empty()) return "the address has an empty host";
    for (char c : host)
      if (!hostChar(c)) return "the address has a bad character in its host";
    if (host.front() == '.' || host.front() == '-' || host.find("..") != std::string_view::npos)
      return "the address has a malformed host";
  }
  if (authority.find(':') != std::string_view::npos && authority.back() != ']') {
    if (port.empty() || port.size() > 5) return "the address has a bad port";
    unsigned long p = 0;
    for (char c : port) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return "the address has a bad port";
      p = p * 10 + static_cast<unsigned long>(c - '0');
    }
    if (p == 0 || p > 65535) return "the address has a port out of range";
  }
  for (size_t i = 0; i < tail.size(); ++i) {
    const char c = tail[i];
    if (c == '%') {
      if (i + 2 >= tail.size() || !isHex(tail[i + 1]) || !isHex(tail[i + 2]))
        return "the address has a malformed percent escape";
      i += 2;
      continue;
    }
    if (!uriChar(c)) return std::string("the address holds the character '") + c + "', which must be encoded";
  }
  return std::nullopt;
}

std::vector<std::string> openerArgv(const std::string& program, const std::string& url) {
  return {program, url};
}

pid_t spawnProgram(const std::vector<std::string>& argv, std::string* error) {
  if (argv.empty() || argv[0].empty()) {
    if (error) *error = "no program";
    return -1;
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0].c_str(), nullptr, nullptr, args.data(), environ);
  if (rc != 0) {
    if (error) *error = "cannot start " + printable(argv[0]) + ": " + std::strerror(rc);
    return -1;
  }
  return pid;
}

// ---------------------------------------------------------------- the module

DeviceModule::DeviceModule(World& w, DeviceOptions opts) : world_(w), opts_(std::move(opts)) {}

DeviceModule::~DeviceModule() {
  // The listeners belong to a world that is going away: nobody is told any more.
  closing_ = true;
  reapChildren(false);
}

bool DeviceModule::openAddress(const std::string& url, OpenFailed failed) {
  DeviceCall call{DeviceCall::Kind::Open, url, {}, false};
  if (auto why = addressProblem(url)) {
    world_.log().warning("refused to open address " + printable(url) + ": " + *why);
    calls_.push_back(std::move(call));
    if (failed) failed(url);
    return false;
  }
  if (opts_.headless) {
    world_.log().info("open address " + url);
    call.accepted = true;
  } else {
    std::string err;
    const pid_t pid = spawnProgram(openerArgv(opts_.openProgram, url), &err);
    if (pid > 0) {
      children_.push_back({pid, url, std::move(failed)});
      world_.log().info("open address " + url);
      call.accepted = true;
    } else {
      // posix_spawnp may also report a missing program through the child's exit status (127),
      // which reapChildren logs.
      world_.log().warning("could not open address " + url + ": " + err);
    }
  }
  calls_.push_back(std::move(call));
  const bool accepted = calls_.back().accepted;
  if (!accepted && failed) failed(url);
  return accepted;
}

bool DeviceModule::share(const std::string& title, const std::string& url) {
  DeviceCall call{DeviceCall::Kind::Share, url, title, false};
  if (auto why = addressProblem(url)) {
    world_.log().warning("refused to share address " + printable(url) + ": " + *why);
    calls_.push_back(std::move(call));
    return false;
  }
  call.accepted = true;
  world_.log().info("share \"" + printable(title) + "\" " + url);
  if (!opts_.headless && opts_.shareHandler) opts_.shareHandler(title, url);
  calls_.push_back(std::move(call));
  return true;
}

void DeviceModule::quit() {
  calls_.push_back({DeviceCall::Kind::Quit, {}, {}, true});
  world_.quit();
}

std::vector<std::string> DeviceModule::takeOpened() {
  std::vector<std::string> out;
  for (; openedTaken_ < calls_.size(); ++openedTaken_) {
    const DeviceCall& c = calls_[openedTaken_];
    if (c.kind == DeviceCall::Kind::Open && c.accepted) out.push_back(c.url);
  }
  return out;
}

std::vector<DeviceCall> DeviceModule::takeShared() {
  std::vector<DeviceCall> out;
  for (; sharedTaken_ < calls_.size(); ++sharedTaken_) {
    const DeviceCall& c = calls_[sharedTaken_];
    if (c.kind == DeviceCall::Kind::Share && c.accepted) out.push_back(c);
  }
  return out;
}

void DeviceModule::reapChildren(bool wait) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The failures are told after the list is settled: a listener may open another address.
  std::vector<Child> failed;
  for (auto it = children_.begin(); it != children_.end();) {
    int status = 0;
    pid_t r = waitpid(it->pid, &status, WNOHANG);
    while (wait && r == 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      r = waitpid(it->pid, &status, WNOHANG);
    }
    if (r == 0) {
      ++it;
      continue;
    }
    if (r == it->pid && WIFEXITED(status) && WEXITSTATUS(status) != 0) {
      world_.log().warning("the address opener " + printable(opts_.openProgram) + " exited with status " +
                           std::to_string(WEXITSTATUS(status)));
      failed.push_back(std::move(*it));
    }
    it = children_.erase(it);
  }
  if (closing_) return;
  for (const Child& c : failed)
    if (c.failed) c.failed(c.url);
}

void DeviceModule::frameEnd(World&) {
  if (!children_.empty()) reapChildren(false);
}

DeviceModule& installDevice(World& w, DeviceOptions opts) {
  if (auto* m = w.module<DeviceModule>()) return *m;
  return w.addModule(std::make_unique<DeviceModule>(w, std::move(opts)));
}

}  // namespace rl

// SPDX-License-Identifier: MIT
#pragma once
// Starts a private Xvfb server on a display number of its own for the life of the object, so tests and
// benchmarks can open real windows on machines without a screen. GL under it is Mesa's software
// renderer.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace rl::testing {

class VirtualDisplay {
 public:
  // Empty when Xvfb is not installed.
  static std::string serverPath() {
    for (const char* p : {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"})
      if (access(p, X_OK) == 0) return p;
    return {};
  }

  explicit VirtualDisplay(int width = 1280, int height = 720) {
    const std::string server = serverPath();
    if (server.empty()) {
      why_ = "Xvfb is not installed (Debian package xvfb)";
      return;
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // The server picks a free display itself and writes its number to fd 3 once it is ready, so
    // test processes running side by side never race for a number.
    int fds[2];
    if (pipe(fds) != 0) {
      why_ = "cannot make a pipe for Xvfb";
      return;
    }
    std::vector<std::string> args{server, "-displayfd", "3",   "-screen", "0",
                                  screen, "-nolisten",  "tcp", "-noreset"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    // Close the read end first: it may be fd 3 itself.
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 3);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, server.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    if (rc != 0) {
      close(fds[0]);
      why_ = "cannot start Xvfb";
      return;
    }
    std::string number;
    pollfd pfd{fds[0], POLLIN, 0};
    for (int waited = 0; waited < 10000 && number.find('\n') == std::string::npos; waited += 50) {
      if (poll(&pfd, 1, 50) <= 0) continue;
      char buf[32];
      const ssize_t got = read(fds[0], buf, sizeof buf);
      if (got <= 0) break;  // the server went away
      number.append(buf, static_cast<size_t>(got));
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
      kill(pid, SIGTERM);
      int st = 0;
      waitpid(pid, &st, 0);
      why_ = "Xvfb did not come up";
      return;
    }
    pid_ = pid;
    display_ = ":" + number;
    if (const char* d = std::getenv("DISPLAY")) oldDisplay_ = d;
    hadDisplay_ = std::getenv("DISPLAY") != nullptr;
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
  }

  ~VirtualDisplay() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int st = 0;
    waitpid(pid_, &st, 0);
    if (hadDisplay_)
      setenv("DISPLAY", oldDisplay_.c_str(), 1);
    else
      unsetenv("DISPLAY");
  }

  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  bool ok() const { return pid_ > 0; }
  // Why there is no display.
  const std::string& why() const { return why_; }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_, why_, oldDisplay_;
  bool hadDisplay_ = false;
};

}  // namespace rl::testing

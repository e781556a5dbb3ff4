#pragma once
// Starts a private Xvfb server on a free display number for the life of the object, so tests and
// benchmarks can open real windows on machines without a screen. GL under it is Mesa's software
// renderer.
#include <fcntl.h>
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
    // Several test processes may race for a number: a server that dies at once lost the race.
    for (int n = 90 + static_cast<int>(getpid() % 50); n < 400 && pid_ <= 0; ++n) {
      if (taken(n)) continue;
      const std::string display = ":" + std::to_string(n);
      std::vector<std::string> args{server, display, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      posix_spawn_file_actions_t fa;
      posix_spawn_file_actions_init(&fa);
      posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
      posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
      pid_t pid = 0;
      const int rc = posix_spawn(&pid, server.c_str(), &fa, nullptr, argv.data(), environ);
      posix_spawn_file_actions_destroy(&fa);
      if (rc != 0) {
        why_ = "cannot start Xvfb";
        return;
      }
      if (waitReady(pid, n)) {
        pid_ = pid;
        display_ = display;
      }
    }
    if (pid_ <= 0) {
      why_ = "Xvfb did not come up on any free display";
      return;
    }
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
  static bool taken(int n) {
    struct stat st;
    const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
    const std::string sock = "/tmp/.X11-unix/X" + std::to_string(n);
    return stat(lock.c_str(), &st) == 0 || stat(sock.c_str(), &st) == 0;
  }

  static bool waitReady(pid_t pid, int n) {
    const std::string sock = "/tmp/.X11-unix/X" + std::to_string(n);
    for (int i = 0; i < 200; ++i) {
      int st = 0;
      if (waitpid(pid, &st, WNOHANG) == pid) return false;  // it exited
      struct stat s;
      if (stat(sock.c_str(), &s) == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    kill(pid, SIGTERM);
    int st = 0;
    waitpid(pid, &st, 0);
    return false;
  }

  pid_t pid_ = -1;
  std::string display_, why_, oldDisplay_;
  bool hadDisplay_ = false;
};

}  // namespace rl::testing

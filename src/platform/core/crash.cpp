// SPDX-License-Identifier: MIT
#include "platform/core/crash.h"

#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <exception>
#include <typeinfo>

namespace rl {

namespace {

// Everything the handler needs, set up before any crash: a signal handler may only write to a
// descriptor it already has and read memory that is already there.
int gLogFd = -1;
char gBuildId[80] = "";
char gLogPath[4096] = "";
char gReason[512] = "";

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void put(int fd, const char* text) {
  size_t left = std::strlen(text);
  while (left > 0) {
    const ssize_t n = ::write(fd, text, left);
    if (n <= 0) return;
    text += n;
    left -= static_cast<size_t>(n);
  }
}

const char* signalName(int sig) {
  switch (sig) {
    case SIGSEGV:
      return "SIGSEGV (bad memory access)";
    case SIGBUS:
      return "SIGBUS (bad memory access)";
    case SIGFPE:
      return "SIGFPE (arithmetic fault)";
    case SIGILL:
      return "SIGILL (illegal instruction)";
    case SIGABRT:
      return "SIGABRT (aborted)";
  }
  return "a fatal signal";
}

void onCrash(int sig) {
  if (gLogFd >= 0) {
    put(gLogFd, "[critical] crash: ");
    put(gLogFd, signalName(sig));
    if (gReason[0]) {
      put(gLogFd, " after ");
      put(gLogFd, gReason);
    }
    put(gLogFd, "\n[critical] build id: ");
    put(gLogFd, gBuildId[0] ? gBuildId : "(none)");
    put(gLogFd, "\n[critical] backtrace:\n");
    void* frames[64];
    const int n = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, n, gLogFd);
    ::fsync(gLogFd);
  }
  put(STDERR_FILENO, "ridgeline: the game crashed (");
  put(STDERR_FILENO, signalName(sig));
  if (gLogFd >= 0) {
    put(STDERR_FILENO, "); the backtrace is in ");
    put(STDERR_FILENO, gLogPath);
    put(STDERR_FILENO, "\n");
  } else {
    put(STDERR_FILENO, ")\n");
  }
  // SA_RESETHAND put the default action back: dying of the same signal keeps the exit status and
  // the core dump the system would have had.
  ::raise(sig);
}

void onTerminate() {
  // Noted here, written by the SIGABRT handler with the rest.
  const char* what = "an exception nobody caught";
  if (std::exception_ptr e = std::current_exception()) {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& ex) {
      std::strncpy(gReason, "an uncaught exception: ", sizeof gReason - 1);
      std::strncat(gReason, ex.what(), sizeof gReason - std::strlen(gReason) - 1);
      what = nullptr;
    } catch (...) {
    }
  } else {
    what = "std::terminate";
  }
  if (what) std::strncpy(gReason, what, sizeof gReason - 1);
  std::abort();
}

int findBuildId(dl_phdr_info* info, size_t, void* out) {
  // The first object is the executable itself.
  auto* hex = static_cast<std::string*>(out);
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_NOTE) continue;
    const char* p = reinterpret_cast<const char*>(info->dlpi_addr + ph.p_vaddr);
    const char* end = p + ph.p_memsz;
    while (p + sizeof(ElfW(Nhdr)) <= end) {
      const auto* note = reinterpret_cast<const ElfW(Nhdr)*>(p);
      const char* name = p + sizeof(ElfW(Nhdr));
      const char* desc = name + ((note->n_namesz + 3) & ~3u);
      if (desc + note->n_descsz > end) break;
      if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0) {
        static const char digits[] = "0123456789abcdef";
        for (unsigned k = 0; k < note->n_descsz; ++k) {
          const auto b = static_cast<unsigned char>(desc[k]);
          *hex += digits[b >> 4];
          *hex += digits[b & 15];
        }
        return 1;
      }
      p = desc + ((note->n_descsz + 3) & ~3u);
    }
  }
  return 1;
}

}  // namespace

std::string buildId() {
  std::string hex;
  ::dl_iterate_phdr(findBuildId, &hex);
  return hex;
}

bool installCrashHandler(const std::string& logPath) {
  const int fd = ::open(logPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  if (gLogFd >= 0) ::close(gLogFd);
  gLogFd = fd;
  std::strncpy(gLogPath, logPath.c_str(), sizeof gLogPath - 1);
  std::strncpy(gBuildId, buildId().c_str(), sizeof gBuildId - 1);
  // The first backtrace loads the unwinder, which allocates: better now than in the handler.
  void* warm[1];
  ::backtrace(warm, 1);
  // A stack of its own, so that a stack overflow can still be reported.
  static char altStack[64 * 1024];
  stack_t ss{};
  ss.ss_sp = altStack;
  ss.ss_size = sizeof altStack;
  ::sigaltstack(&ss, nullptr);
  struct sigaction sa {};
  sa.sa_handler = onCrash;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESETHAND | SA_NODEFER | SA_ONSTACK;
  for (int sig : kSignals) ::sigaction(sig, &sa, nullptr);
  std::set_terminate(onTerminate);
  return true;
}

}  // namespace rl

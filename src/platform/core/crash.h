// SPDX-License-Identifier: MIT
#pragma once
// On a crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, or an exception nobody caught) the game
// appends the signal, its build id and a backtrace to its log file, tells the player on standard
// error where that file is, and then dies of the same signal as it would have without the handler.
#include <string>

namespace rl {

// The GNU build id of the running executable in hex, or empty when it has none.
std::string buildId();

// Installs the handlers, writing to logPath (opened now for appending: the handler may not open
// files). Calling it again moves them to the new path. False when the file cannot be opened.
bool installCrashHandler(const std::string& logPath);

}  // namespace rl

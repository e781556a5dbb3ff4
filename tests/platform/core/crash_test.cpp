// SPDX-License-Identifier: MIT
// A crash leaves its signal, the build id and a backtrace in the log, and tells the player where.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/core/crash.h"
#include "support/case_names.h"

namespace rl {
namespace {

namespace fs = std::filesystem;

struct CrashCase {
  const char* what;
  std::function<void()> crash;
  int signal;
  const char* logged;  // in the log beside the backtrace
};

void PrintTo(const CrashCase& c, std::ostream* os) {
  *os << c.what;
}

class Crash : public ::testing::TestWithParam<CrashCase> {};

TEST_P(Crash, WritesTheBacktraceWithTheBuildIdAndSaysWhere) {
  const CrashCase& c = GetParam();
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // One file per case: the cases may run side by side, two of them with the same signal.
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  for (char& ch : name)
    if (ch == '/') ch = '-';
  const fs::path log = fs::path(RL_BINARY_DIR) / "tests" / ("crash-" + name + ".log");
  fs::create_directories(log.parent_path());
  fs::remove(log);
  {
    std::ofstream earlier(log);
    earlier << "[debug] the run so far\n";
  }
  EXPECT_EXIT(
      {
        if (!installCrashHandler(log.string())) std::exit(3);
        c.crash();
      },
      ::testing::KilledBySignal(c.signal), "the game crashed .*; the backtrace is in " + log.string());
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  const std::string s = text.str();
  EXPECT_EQ(s.rfind("[debug] the run so far\n", 0), 0u)
      << "the crash is added to the log, not written over it";
  EXPECT_NE(s.find(c.logged), std::string::npos) << s;
  EXPECT_NE(s.find("build id: " + buildId()), std::string::npos) << s;
  EXPECT_NE(s.find("backtrace:\n"), std::string::npos) << s;
  // A frame of the test itself: the backtrace is of the crash, not of an empty stack.
  EXPECT_NE(s.find("core_tests"), std::string::npos) << s;
}

volatile int* gNowhere = nullptr;

// Left out of the sanitizers' checks: the test wants the signal itself, not their report of it.
[[gnu::noinline, gnu::no_sanitize("undefined", "address")]] void readNull() {
  std::printf("%d\n", *gNowhere);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, Crash,
    ::testing::Values(
        CrashCase{"bad memory access", readNull, SIGSEGV, "crash: SIGSEGV"},
        CrashCase{"abort", [] { std::abort(); }, SIGABRT, "crash: SIGABRT"},
        CrashCase{"an exception nobody caught",
                  // Thrown on a thread of its own: nothing of the test's can catch it there.
                  [] { std::thread([] { throw std::runtime_error("the scene file ran out"); }).join(); },
                  SIGABRT, "after an uncaught exception: the scene file ran out"}),
    ::rl::test::ByPrint());

TEST(Crash, TheBuildIdIsTheExecutablesNote) {
  const std::string id = buildId();
  // GNU ld writes a 20-byte SHA-1 id by default on this system.
  EXPECT_EQ(id.size(), 40u) << id;
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
}

TEST(Crash, ALogThatCannotBeOpenedIsRefused) {
  EXPECT_FALSE(installCrashHandler("/nonexistent/folder/ridgeline.log"));
}

}  // namespace
}  // namespace rl

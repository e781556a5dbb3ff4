// SPDX-License-Identifier: MIT
// Where the log goes: standard error by level, and the player's log file of the last runs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/log.h"
#include "support/case_names.h"

namespace rl {
namespace {

namespace fs = std::filesystem;

struct ShownCase {
  const char* what;
  LogLevel shown;
  bool info, warning, error;  // which of the three lines standard error shows
};

void PrintTo(const ShownCase& c, std::ostream* os) {
  *os << c.what;
}

class StderrLevels : public ::testing::TestWithParam<ShownCase> {};

TEST_P(StderrLevels, ShowLinesAtTheirLevelAndAbove) {
  const ShownCase& c = GetParam();
  Log log;
  log.addSink(makeStderrLogSink(c.shown));
  ::testing::internal::CaptureStderr();
  log.info("the briefing types itself out");
  log.warning("the settings file had a bad value");
  log.error("the window cannot open");
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("[debug] the briefing types itself out") != std::string::npos, c.info) << err;
  EXPECT_EQ(err.find("[warning] the settings file had a bad value") != std::string::npos, c.warning) << err;
  EXPECT_EQ(err.find("[error] the window cannot open") != std::string::npos, c.error) << err;
}

INSTANTIATE_TEST_SUITE_P(Levels, StderrLevels,
                         ::testing::Values(ShownCase{"by default", LogLevel::Warning, false, true, true},
                                           ShownCase{"verbose", LogLevel::Info, true, true, true},
                                           ShownCase{"quiet", LogLevel::Error, false, false, true}),
                         ::rl::test::ByPrint());

TEST(LogFile, KeepsEveryLineAtDebugLevel) {
  const fs::path path = fs::path(RL_BINARY_DIR) / "tests" / "log-file-every-line.log";
  fs::create_directories(path.parent_path());
  {
    Log log;
    log.addSink(makeFileLogSink(path.string()));
    log.info("enemy spawned");
    log.warning("a slow frame");
  }
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "[debug] enemy spawned\n[warning] a slow frame\n");
}

class StateLog : public ::testing::Test {
 protected:
  // One folder per test: ctest runs them side by side.
  fs::path dir =
      fs::path(RL_BINARY_DIR) / "tests" /
      (std::string("state-log-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::string oldState, oldHome;
  bool hadState = false, hadHome = false;
  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir);
    if (const char* s = std::getenv("XDG_STATE_HOME")) hadState = true, oldState = s;
    if (const char* h = std::getenv("HOME")) hadHome = true, oldHome = h;
  }
  void TearDown() override {
    hadState ? setenv("XDG_STATE_HOME", oldState.c_str(), 1) : unsetenv("XDG_STATE_HOME");
    hadHome ? setenv("HOME", oldHome.c_str(), 1) : unsetenv("HOME");
  }
  static std::string read(const fs::path& p) {
    std::ifstream in(p);
    std::string s;
    std::getline(in, s);
    return s;
  }
};

TEST_F(StateLog, KeepsTheLastRunsNewestFirst) {
  setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
  for (int run = 1; run <= 7; ++run) {
    const std::string path = rotateStateLog(5);
    ASSERT_EQ(path, (dir / "state" / "ridgeline" / "ridgeline.log").string());
    std::ofstream(path) << "run " << run << "\n";
  }
  const fs::path logs = dir / "state" / "ridgeline";
  EXPECT_EQ(read(logs / "ridgeline.log"), "run 7");
  EXPECT_EQ(read(logs / "ridgeline.log.1"), "run 6");
  EXPECT_EQ(read(logs / "ridgeline.log.4"), "run 3");
  EXPECT_FALSE(fs::exists(logs / "ridgeline.log.5")) << "five runs are kept, no more";
}

TEST_F(StateLog, ARelativeStateFolderIsIgnoredForTheHomeOne) {
  setenv("XDG_STATE_HOME", "relative/state", 1);
  setenv("HOME", dir.c_str(), 1);
  EXPECT_EQ(rotateStateLog(), (dir / ".local" / "state" / "ridgeline" / "ridgeline.log").string());
  EXPECT_TRUE(fs::is_directory(dir / ".local" / "state" / "ridgeline"));
  unsetenv("XDG_STATE_HOME");
  setenv("HOME", "not/absolute", 1);
  EXPECT_EQ(rotateStateLog(), "") << "no home folder: no log file rather than one beside the game";
}

}  // namespace
}  // namespace rl

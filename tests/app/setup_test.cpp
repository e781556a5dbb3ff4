// SPDX-License-Identifier: MIT
// Start-up: the command line, the world's services and content, and the runner's streams.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/console.h"
#include "app/probe.h"
#include "app/setup.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/ui.h"
#include "support/case_names.h"

namespace rl {
namespace {

namespace fs = std::filesystem;

const std::string kContent = std::string(RL_SOURCE_DIR) + "/tests/scenarios/content/basic";

struct OptionCase {
  const char* what;
  std::vector<std::string> args;
  int status;                                    // -1: parsed
  std::function<bool(const AppOptions&)> check;  // on the parsed options
  const char* printed = "";                      // a substring of out + err
};

void PrintTo(const OptionCase& c, std::ostream* os) {
  *os << c.what;
}

class Options : public ::testing::TestWithParam<OptionCase> {};

TEST_P(Options, Parse) {
  const OptionCase& c = GetParam();
  std::vector<const char*> argv{"ridgeline"};
  for (auto& a : c.args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  int status = -7;
  const auto o = parseOptions(static_cast<int>(argv.size()), argv.data(), out, err, &status);
  if (c.status < 0) {
    ASSERT_TRUE(o) << err.str();
    EXPECT_TRUE(c.check(*o));
  } else {
    EXPECT_FALSE(o);
    EXPECT_EQ(status, c.status);
  }
  EXPECT_NE((out.str() + err.str()).find(c.printed), std::string::npos) << out.str() << err.str();
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, Options,
    ::testing::Values(
        OptionCase{"defaults",
                   {},
                   -1,
                   [](const AppOptions& o) {
                     return !o.headless && o.seed == 1 && o.frameTime == 1.0 / 60 && o.prefsPath.empty();
                   }},
        OptionCase{
            "headless run",
            {"--headless", "--script", "-", "--seed", "42", "--frame-time", "1", "--prefs", "/tmp/p.db"},
            -1,
            [](const AppOptions& o) {
              return o.headless && o.script == "-" && o.seed == 42 && o.frameTime == 1 &&
                     o.prefsPath == "/tmp/p.db";
            }},
        OptionCase{"content folder",
                   {"--content", RL_SOURCE_DIR},
                   -1,
                   [](const AppOptions& o) { return contentDirFor(o) == RL_SOURCE_DIR; }},
        OptionCase{"help", {"--help"}, 0, nullptr, "--frame-time"},
        OptionCase{"help ends with what the game reads and writes",
                   {"--help"},
                   0,
                   nullptr,
                   "FILES:\n  ~/.config/ridgeline/settings.toml"},
        OptionCase{
            "help gives a range in words", {"--help"}, 0, nullptr, "Window width, 320 to 16384 (default"},
        OptionCase{"help says what the exit status means", {"--help"}, 0, nullptr, "EXIT STATUS:\n  0\n"},
        OptionCase{"verbose", {"--verbose"}, -1, [](const AppOptions& o) { return o.verbose && !o.quiet; }},
        OptionCase{"quiet", {"--quiet"}, -1, [](const AppOptions& o) { return o.quiet && !o.verbose; }},
        OptionCase{
            "verbose and quiet at once", {"--verbose", "--quiet"}, 2, nullptr, "--verbose and --quiet"},
        OptionCase{"version", {"--version"}, 0, nullptr, "ridgeline 0.1"},
        OptionCase{"headless without a script", {"--headless"}, 2, nullptr, "--script"},
        OptionCase{"frame time zero", {"--frame-time", "0"}, 2, nullptr, "frame-time"},
        OptionCase{"frame time over a second", {"--frame-time", "1.5"}, 2, nullptr, "frame-time"},
        OptionCase{"frame time negative", {"--frame-time=-0.1"}, 2, nullptr, "frame-time"},
        OptionCase{"frame time not a number", {"--frame-time", "fast"}, 2, nullptr, "frame-time"},
        OptionCase{"seed not a number", {"--seed", "many"}, 2, nullptr, "seed"},
        OptionCase{"the largest seed",
                   {"--seed", "18446744073709551615"},
                   -1,
                   [](const AppOptions& o) { return o.seed == UINT64_MAX; }},
        OptionCase{
            "a seed past 2^64-1", {"--seed", "18446744073709551616"}, 2, nullptr, "--seed: must be at most"},
        OptionCase{"a seed far past 2^64-1", {"--seed", "99999999999999999999999"}, 2, nullptr, "--seed"},
        OptionCase{"a negative seed", {"--seed=-1"}, 2, nullptr, "--seed"},
        OptionCase{"missing content folder", {"--content", "/nonexistent/ridgeline"}, 2, nullptr, "content"},
        OptionCase{"unknown option", {"--fly"}, 2, nullptr, "--fly"},
        OptionCase{"an empty prefs path",
                   {"--headless", "--script", "-", "--prefs", ""},
                   2,
                   nullptr,
                   "--prefs: needs a file path, not an empty one"},
        OptionCase{"an empty prefs path joined to the option", {"--prefs="}, 2, nullptr, "--prefs"},
        OptionCase{"a soak runs headless",
                   {"--soak", "20", "--seed", "9"},
                   -1,
                   [](const AppOptions& o) { return o.soak == 20 && o.headless && o.seed == 9; }},
        OptionCase{"a soak of no missions", {"--soak", "0"}, 2, nullptr, "--soak"},
        OptionCase{"a soak past a million missions", {"--soak", "1000001"}, 2, nullptr, "--soak"},
        OptionCase{
            "a soak with a script", {"--soak", "5", "--script", "-"}, 2, nullptr, "takes no --script"}),
    ::rl::test::ByPrint());

class SetupTest : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    dir = fs::path(RL_BINARY_DIR) / "tests" / "app" /
          (std::string("setup-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  AppOptions options() const {
    AppOptions o;
    o.headless = true;
    o.contentDir = kContent;
    o.prefsPath = (dir / "prefs.db").string();
    return o;
  }
};

TEST_F(SetupTest, OpensSceneZeroWithItsServices) {
  AppOptions o = options();
  o.logFile = (dir / "run.log").string();
  World w(worldConfigFor(o));
  ASSERT_EQ(setupWorld(w, o), std::vector<std::string>{});
  EXPECT_EQ(w.sceneIndex(), 0);
  ASSERT_TRUE(w.find("Game Play"));
  EXPECT_TRUE(w.find("Game Play")->getComponent<Probe>());
  ASSERT_TRUE(w.module<Prefs>());
  EXPECT_TRUE(w.module<Prefs>()->persistent());
  ASSERT_TRUE(w.module<LogCapture>());
  w.log().info("into every sink");
  EXPECT_TRUE(w.module<LogCapture>()->sink->contains("into every sink"));
  std::ifstream log(o.logFile);
  std::stringstream text;
  text << log.rdbuf();
  EXPECT_NE(text.str().find("into every sink"), std::string::npos);
}

// A store that cannot save shows a toast on the next frame, once per time it stops saving.
TEST_F(SetupTest, AStoreThatCannotSaveSaysSoOnScreenOnce) {
  auto toasts = [](World& w) {
    int n = 0;
    for (const DrawItem& d : w.module<UiModule>()->drawList().items)
      n += d.objectId == 0 && d.text.find("Progress will not be saved") != std::string::npos;
    return n;
  };
  AppOptions o = options();
  o.prefsPath = (dir / "missing" / "prefs.db").string();
  World w(worldConfigFor(o));
  ASSERT_EQ(setupWorld(w, o), std::vector<std::string>{});
  ASSERT_FALSE(w.module<Prefs>()->persistent());
  w.step();
  EXPECT_EQ(toasts(w), 1);
  for (int i = 0; i < 5; ++i) w.step();
  EXPECT_EQ(toasts(w), 1) << "shown again";
}

TEST_F(SetupTest, ErrorsThatStopTheStart) {
  {
    AppOptions o = options();
    o.logFile = dir.string();  // a folder, not a file
    World w(worldConfigFor(o));
    const auto errors = setupWorld(w, o);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(o.logFile), std::string::npos) << errors[0];
  }
  {
    AppOptions o = options();
    o.contentDir = dir.string();  // no catalogue here
    World w(worldConfigFor(o));
    const auto errors = setupWorld(w, o);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("catalogue.json"), std::string::npos) << errors[0];
  }
  {
    AppOptions o = options();
    o.contentDir = std::string(RL_SOURCE_DIR) + "/tests/scenarios/content/bad-start";
    World w(worldConfigFor(o));
    const auto errors = setupWorld(w, o);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("scenes/start.json: /objects/0/components/0/type"), std::string::npos)
        << errors[0];
  }
}

TEST_F(SetupTest, RunHeadlessRefusesAScriptItCannotRead) {
  fs::create_directories(dir / "scripts.rlc");
  const struct {
    std::string script, says;
  } cases[] = {{(dir / "nothing.rlc").string(), "cannot read the script"},
               {(dir / "scripts.rlc").string(), "is a folder, not a file"},
               {dir.string(), "is a folder, not a file"}};
  for (const auto& c : cases) {
    AppOptions o = options();
    o.script = c.script;
    std::ostringstream out, err;
    EXPECT_EQ(runHeadless(o, out, err), 2) << c.script;
    EXPECT_NE(err.str().find(c.script), std::string::npos) << err.str();
    EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
  }
}

// Reads one line from fd within a few seconds; "" when none comes.
std::string readLine(int fd) {
  std::string line;
  char ch = 0;
  while (line.empty() || line.back() != '\n') {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 10000) <= 0 || read(fd, &ch, 1) != 1) return line;
    line += ch;
  }
  return line;
}

TEST_F(SetupTest, StandardInputGetsEachAnswerBeforeTheNextCommand) {
  // The runner's answer must arrive while the next command is still unwritten, as a driving program
  // that reads each answer before it writes the next command needs.
  int toChild[2], fromChild[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(fromChild), 0);
  const std::string bin = std::string(RL_BINARY_DIR) + "/ridgeline";
  const std::string prefs = (dir / "prefs.db").string();
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(toChild[0], 0);
    dup2(fromChild[1], 1);
    const int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 2);
    close(toChild[1]);
    close(fromChild[0]);
    execl(bin.c_str(), bin.c_str(), "--headless", "--script", "-", "--content", kContent.c_str(), "--prefs",
          prefs.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(toChild[0]);
  close(fromChild[1]);
  auto send = [&](const std::string& s) {
    ASSERT_EQ(write(toChild[1], s.data(), s.size()), ssize_t(s.size()));
  };
  send("scene\n");
  EXPECT_EQ(readLine(fromChild[0]), "0 Start\n");
  send("frames 16\nget \"Game Play\" Probe.pings\n");
  EXPECT_EQ(readLine(fromChild[0]), "1\n");
  send("quit\n");
  int status = 0;
  waitpid(pid, &status, 0);
  close(toChild[1]);
  close(fromChild[0]);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace rl

// SPDX-License-Identifier: MIT
#include "platform/device/device.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/core/log.h"

namespace rl {
namespace {

namespace fs = std::filesystem;

TEST(DeviceAddress, OnlyWellFormedWebAddressesPass) {
  const struct {
    const char* url;
    bool ok;
  } cases[] = {
      {"https://example.com", true},
      {"HTTP://Example.COM/path?x=1#frag", true},
      {"https://example.com:8080/a", true},
      {"https://[::1]:8443/", true},
      {"https://store.example.com/store/apps/details?id=com.ridgeline.game", true},
      {"https://example.com/?a=1;echo$(id)&b='x'|cat", false},  // '|' must be encoded
      {"https://example.com/?a=1;echo$(id)&b='x'", true},       // shell characters are harmless here
      {"https://example.com/a%20b", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"JavaScript://example.com/%0Aalert(1)", false},
      {"data:text/html,hi", false},
      {"mailto:someone@example.com", false},
      {"ftp://example.com/", false},
      {"example.com", false},
      {"https:example.com", false},
      {"https://", false},
      {"https:///path", false},
      {"https://example.com/?a=1;rm -rf /", false},
      {" https://example.com", false},
      {"https://example.com/\n", false},
      {"https://example.com/\x1b[2J", false},
      {"https://example.com/\xc3\xa9", false},
      {"https://user:pw@example.com/", false},
      {"https://example.com:99999/", false},
      {"https://example.com:/", false},
      {"https://example.com:8a/", false},
      {"https://exa_mple.com/", false},
      {"https://.example.com/", false},
      {"https://example.com/%zz", false},
      {"https://example.com/%2", false},
      {"https://example.com/<script>", false},
      {"https://[::1/", false},
      {"", false},
  };
  for (const auto& c : cases) {
    auto why = addressProblem(c.url);
    EXPECT_EQ(!why, c.ok) << printable(c.url) << (why ? " refused: " + *why : " accepted");
  }
  EXPECT_TRUE(addressProblem("https://example.com/" + std::string(2100, 'a')));
}

TEST(DeviceAddress, TheAddressIsOneArgumentByteForByte) {
  const std::string url = "https://example.com/?a=1;rm -rf /";
  EXPECT_EQ(openerArgv("xdg-open", url), (std::vector<std::string>{"xdg-open", url}));
  EXPECT_EQ(printable("a\nb\x1b\xc3"), "a\\x0Ab\\x1B\\xC3");
}

// A world with a device module whose opener is the recorder, writing to a file of this test's own.
class Device : public ::testing::Test {
 protected:
  void SetUp() override {
    out = fs::temp_directory_path() / ("rl-argv-" + std::to_string(getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove(out);
    setenv("RL_ARGV_OUT", out.c_str(), 1);
    log = std::make_shared<MemoryLogSink>();
    world.log().addSink(log);
  }
  void TearDown() override { fs::remove(out); }
  DeviceModule& install(bool headless, std::string program = RL_ARGV_RECORDER) {
    DeviceOptions o;
    o.headless = headless;
    o.openProgram = std::move(program);
    return installDevice(world, std::move(o));
  }
  // The recorded arguments, or nothing when the opener never ran.
  std::optional<std::vector<std::string>> recorded() const {
    std::ifstream in(out, std::ios::binary);
    if (!in) return std::nullopt;
    std::string all((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::string> args;
    for (size_t start = 0, nul; (nul = all.find('\0', start)) != std::string::npos; start = nul + 1)
      args.push_back(all.substr(start, nul - start));
    return args;
  }

  World world;
  std::shared_ptr<MemoryLogSink> log;
  fs::path out;
};

TEST_F(Device, OpensWithTheAddressAsItsOnlyArgument) {
  DeviceModule& d = install(false);
  // Shell characters (allowed in addresses) arrive untouched: no shell ever reads them.
  const std::string url = "https://example.com/?a=1;echo$(id)&b='x'*";
  ASSERT_TRUE(d.openAddress(url));
  d.reapChildren(true);
  auto args = recorded();
  ASSERT_TRUE(args) << "the opener did not run";
  EXPECT_EQ(*args, (std::vector<std::string>{url}));
  EXPECT_TRUE(log->contains("open address " + url));
}

TEST_F(Device, RefusedAddressesStartNothingAndWarn) {
  DeviceModule& d = install(false);
  const char* refused[] = {"file:///etc/passwd", "javascript:alert(1)", "https://example.com/?a=1;rm -rf /",
                           "https://example.com/\x1b[2J"};
  for (const char* url : refused) EXPECT_FALSE(d.openAddress(url)) << printable(url);
  d.reapChildren(true);
  EXPECT_FALSE(recorded()) << "no opener was started";
  EXPECT_TRUE(log->contains("refused to open address file:///etc/passwd: only http and https"));
  EXPECT_TRUE(log->contains("refused to open address https://example.com/\\x1B[2J"))
      << "control characters are escaped in the log";
  for (const LogLine& l : log->lines()) EXPECT_EQ(l.text.find('\x1b'), std::string::npos);
  ASSERT_EQ(d.calls().size(), 4u);
  for (const DeviceCall& c : d.calls()) EXPECT_FALSE(c.accepted);
  EXPECT_TRUE(d.takeOpened().empty());
}

TEST_F(Device, HeadlessLogsInsteadOfOpening) {
  DeviceModule& d = install(true);
  EXPECT_TRUE(d.openAddress("https://example.com/privacy"));
  EXPECT_TRUE(d.share("", "https://example.com/details?id=com.ridgeline.game"));
  EXPECT_FALSE(d.share("x", "javascript:alert(1)"));
  d.reapChildren(true);
  EXPECT_FALSE(recorded());
  EXPECT_TRUE(log->contains("open address https://example.com/privacy"));
  EXPECT_TRUE(log->contains("share \"\" https://example.com/details?id=com.ridgeline.game"));
  EXPECT_EQ(d.takeOpened(), (std::vector<std::string>{"https://example.com/privacy"}));
  EXPECT_TRUE(d.takeOpened().empty()) << "taken once";
}

TEST_F(Device, AnOpenerThatCannotStartIsReported) {
  DeviceModule& d = install(false, "/nonexistent/opener");
  EXPECT_FALSE(d.openAddress("https://example.com/"));
  d.reapChildren(true);
  bool warned = false;
  for (const LogLine& l : log->lines())
    warned |= l.level == LogLevel::Warning && l.text.find("/nonexistent/opener") != std::string::npos;
  EXPECT_TRUE(warned);
}

TEST_F(Device, ShareGoesToTheHandlerWhenWindowed) {
  DeviceOptions o;
  std::vector<std::string> got;
  o.shareHandler = [&](const std::string& t, const std::string& u) { got = {t, u}; };
  DeviceModule& d = installDevice(world, std::move(o));
  EXPECT_TRUE(d.share("Ridgeline", "https://example.com/x"));
  EXPECT_EQ(got, (std::vector<std::string>{"Ridgeline", "https://example.com/x"}));
  got.clear();
  EXPECT_FALSE(d.share("Ridgeline", "file:///etc/passwd"));
  EXPECT_TRUE(got.empty());
}

TEST_F(Device, QuitAndApplicationId) {
  DeviceModule& d = install(true);
  EXPECT_EQ(d.applicationId(), "com.ridgeline.game");
  d.setApplicationId("org.example.other");
  EXPECT_EQ(d.applicationId(), "org.example.other");
  d.quit();
  EXPECT_TRUE(world.hasQuit());
  EXPECT_EQ(d.calls().back().kind, DeviceCall::Kind::Quit);
}

TEST_F(Device, ConsoleCommands) {
  declareCommands(Commands::global(), deviceFolder());
  DeviceModule& d = install(true);
  auto run = [&](World& w, const char* name) {
    std::ostringstream os;
    CommandContext ctx{w, {}, os, nullptr};
    const Command* c = Commands::global().find(name);
    EXPECT_NE(c, nullptr) << name;
    auto st = c ? c->run(ctx).status : CommandResult::Status::Malformed;
    return std::make_pair(st, os.str());
  };
  EXPECT_EQ(run(world, "opened").second, "none\n");
  d.openAddress("https://a.example/");
  d.openAddress("file:///etc/passwd");
  d.openAddress("https://b.example/");
  d.share("t", "https://c.example/");
  EXPECT_EQ(run(world, "opened").second, "https://a.example/\nhttps://b.example/\n");
  EXPECT_EQ(run(world, "opened").second, "none\n");
  EXPECT_EQ(run(world, "shared").second, "\"t\" https://c.example/\n");
  EXPECT_EQ(run(world, "appid").second, "com.ridgeline.game\n");
  World bare;
  EXPECT_EQ(run(bare, "opened").first, CommandResult::Status::Failed);
}

}  // namespace
}  // namespace rl

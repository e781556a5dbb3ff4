// SPDX-License-Identifier: MIT
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/render/window.h"
#include "support/case_names.h"

namespace rl {
namespace {

namespace fs = std::filesystem;

class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("rl-settings-" + std::to_string(getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    log_.addSink(sink_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string write(const std::string& text) {
    const auto p = dir_ / "settings.toml";
    std::ofstream(p) << text;
    return p.string();
  }
  std::vector<std::string> warnings() const {
    std::vector<std::string> out;
    for (const auto& l : sink_->lines())
      if (l.level == LogLevel::Warning) out.push_back(l.text);
    return out;
  }
  fs::path dir_;
  Log log_;
  std::shared_ptr<MemoryLogSink> sink_ = std::make_shared<MemoryLogSink>();
};

TEST_F(SettingsFile, ReadsEveryValue) {
  const auto o = loadWindowSettings(write(R"(
[window]
width = 1600
height = 900
fullscreen = true
vsync = false
[controls]
mouse_sensitivity = 2.5
[audio]
master_volume = 0.25
[ads]
simulate = true   # another part of the game reads this
)"),
                                    log_);
  EXPECT_EQ(o.width, 1600);
  EXPECT_EQ(o.height, 900);
  EXPECT_TRUE(o.fullscreen);
  EXPECT_FALSE(o.vsync);
  EXPECT_FLOAT_EQ(o.mouseSensitivity, 2.5f);
  EXPECT_FLOAT_EQ(o.masterVolume, 0.25f);
  EXPECT_TRUE(warnings().empty()) << warnings().front();
}

// Letters the TOML library mishandles when it looks for whitespace (fuzz/regressions/settings/ has
// the inputs that reached its undefined branch); where they are allowed the settings still load, and
// where they are not the file is a syntax error.
TEST_F(SettingsFile, LettersOfOtherScriptsKeepTheSettingsOrAreOneSyntaxError) {
  auto o = loadWindowSettings(write("# r\u00e9glages, \u0444\u0430\u0439\u043b, \u30b2\u30fc\u30e0\n"
                                    "[window]\nwidth = 1600 # \u00e9cran\n[player]\nname = \"Jos\u00e9\"\n"
                                    "motto = \"\"\"a \\\n  \u00e9t\u00e9\"\"\"\n"),
                              log_);
  EXPECT_EQ(o.width, 1600);
  EXPECT_TRUE(warnings().empty()) << warnings().front();
  o = loadWindowSettings(write("[window]\nwidth = 1600\u0439\n"), log_);
  EXPECT_EQ(o.width, 1280);
  ASSERT_EQ(warnings().size(), 1u);
  EXPECT_NE(warnings()[0].find(":2:"), std::string::npos) << warnings()[0];
}

// A table header of half a million dotted parts nests as deep as the library's recursion goes.
TEST_F(SettingsFile, ATooLargeFileIsOneWarningAndTheDefaults) {
  std::string deep = "[window]\nwidth = 1600\n[a";
  for (int i = 0; i < 500000; ++i) deep += ".a";
  const auto o = loadWindowSettings(write(deep + "]\n"), log_);
  EXPECT_EQ(o.width, 1280);
  ASSERT_EQ(warnings().size(), 1u);
  EXPECT_NE(warnings()[0].find("larger than 16384 bytes; using the defaults"), std::string::npos) << warnings()[0];
}

TEST_F(SettingsFile, MissingFileGivesDefaultsQuietlyAndIsNotCreated) {
  const std::string path = (dir_ / "none.toml").string();
  const auto o = loadWindowSettings(path, log_);
  EXPECT_EQ(o.width, 1280);
  EXPECT_EQ(o.height, 720);
  EXPECT_TRUE(o.vsync);
  EXPECT_TRUE(sink_->lines().empty());
  EXPECT_FALSE(fs::exists(path));
}

// Something other than a file in its place: a pipe would wait for a writer forever, a device would
// never end. Each is one warning and the defaults.
TEST_F(SettingsFile, OnlyARegularFileIsRead) {
  struct Place {
    const char* what;
    std::function<std::string(const fs::path& dir)> make;
  };
  const std::vector<Place> places = {
      {"a pipe",
       [](const fs::path& d) {
         ::mkfifo((d / "settings.toml").c_str(), 0600);
         return (d / "settings.toml").string();
       }},
      {"a folder",
       [](const fs::path& d) {
         fs::create_directory(d / "settings.toml");
         return (d / "settings.toml").string();
       }},
      {"a device that never ends", [](const fs::path&) { return std::string("/dev/zero"); }},
  };
  for (const auto& place : places) {
    SCOPED_TRACE(place.what);
    fs::remove_all(dir_ / "settings.toml");
    const std::string path = place.make(dir_);
    Log log;
    auto sink = std::make_shared<MemoryLogSink>();
    log.addSink(sink);
    const auto o = loadWindowSettings(path, log);
    EXPECT_EQ(o.width, 1280);
    EXPECT_TRUE(o.vsync);
    ASSERT_EQ(sink->lines().size(), 1u);
    EXPECT_EQ(sink->lines()[0].level, LogLevel::Warning);
    EXPECT_EQ(sink->lines()[0].text, "settings: " + path + ": not a regular file; using the defaults");
  }
}

TEST_F(SettingsFile, BrokenFileGivesOneWarningWithWhereAndTheDefaults) {
  const std::string path = write("[window]\nwidth = = 3\n");
  const auto o = loadWindowSettings(path, log_);
  EXPECT_EQ(o.width, 1280);
  ASSERT_EQ(warnings().size(), 1u);
  EXPECT_NE(warnings()[0].find(path + ":2"), std::string::npos) << warnings()[0];
}

struct BadValue {
  const char* toml;
  const char* key;  // named in the warning
};

void PrintTo(const BadValue& c, std::ostream* os) {
  *os << c.toml;
}

class BadSetting : public SettingsFile, public ::testing::WithParamInterface<BadValue> {};

// A bad value costs only itself: its default is used, the good values beside it are kept.
TEST_P(BadSetting, WarnsNamingItAndKeepsItsDefault) {
  const auto& c = GetParam();
  const auto o = loadWindowSettings(write(std::string(c.toml) + "\n[window]\nheight = 800\n"), log_);
  const WindowOptions defaults;
  EXPECT_EQ(o.width, defaults.width);
  EXPECT_EQ(o.fullscreen, defaults.fullscreen);
  EXPECT_FLOAT_EQ(o.mouseSensitivity, defaults.mouseSensitivity);
  EXPECT_FLOAT_EQ(o.masterVolume, defaults.masterVolume);
  EXPECT_EQ(o.height, 800) << "the good value beside it is kept";
  ASSERT_EQ(warnings().size(), 1u);
  EXPECT_NE(warnings()[0].find(c.key), std::string::npos) << warnings()[0];
}

// Each case is a whole file with one bad value; the "[window] height" appended after it is good.
INSTANTIATE_TEST_SUITE_P(
    Values, BadSetting,
    ::testing::Values(BadValue{"[controls]\nmouse_sensitivity = \"fast\"", "controls.mouse_sensitivity"},
                      BadValue{"[controls]\nmouse_sensitivity = 0", "controls.mouse_sensitivity"},
                      BadValue{"[controls]\nmouse_sensitivity = nan", "controls.mouse_sensitivity"},
                      BadValue{"[audio]\nmaster_volume = 1.5", "audio.master_volume"},
                      BadValue{"[audio]\nmaster_volume = -1", "audio.master_volume"},
                      BadValue{"[audio]\nmaster_volume = true", "audio.master_volume"},
                      BadValue{"[audio]\nvolume = 0.5", "audio.volume"}),
    ::rl::test::ByPrint());

TEST_F(SettingsFile, WindowValuesAreCheckedToo) {
  const auto o = loadWindowSettings(
      write("[window]\nwidth = 12\nheight = 700.5\nfullscreen = 1\nvsync = false\n"), log_);
  EXPECT_EQ(o.width, 1280);
  EXPECT_EQ(o.height, 720);
  EXPECT_FALSE(o.fullscreen);
  EXPECT_FALSE(o.vsync) << "the one good value is used";
  const auto w = warnings();
  ASSERT_EQ(w.size(), 3u);
  EXPECT_NE(w[0].find("window.width"), std::string::npos);
  EXPECT_NE(w[1].find("window.height"), std::string::npos);
  EXPECT_NE(w[2].find("window.fullscreen"), std::string::npos);
}

TEST_F(SettingsFile, WholeNumbersAreNumbers) {
  const auto o =
      loadWindowSettings(write("[controls]\nmouse_sensitivity = 3\n[audio]\nmaster_volume = 0\n"), log_);
  EXPECT_FLOAT_EQ(o.mouseSensitivity, 3);
  EXPECT_FLOAT_EQ(o.masterVolume, 0);
  EXPECT_TRUE(warnings().empty());
}

TEST(SettingsPath, FollowsXdgConfigHomeThenHome) {
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  const char* oldHome = std::getenv("HOME");
  const std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";
  setenv("XDG_CONFIG_HOME", "/tmp/xdg", 1);
  setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(defaultSettingsPath(), "/tmp/xdg/ridgeline/settings.toml");
  setenv("XDG_CONFIG_HOME", "", 1);
  EXPECT_EQ(defaultSettingsPath(), "/home/someone/.config/ridgeline/settings.toml");
  if (oldXdg)
    setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
  if (oldHome)
    setenv("HOME", savedHome.c_str(), 1);
  else
    unsetenv("HOME");
}

}  // namespace
}  // namespace rl

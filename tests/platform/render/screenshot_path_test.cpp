// SPDX-License-Identifier: MIT
// The screenshot key's folder and file names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/screenshot_path.h"

namespace rl {
namespace {

namespace fs = std::filesystem;

class ScreenshotPath : public ::testing::Test {
 protected:
  // One folder per test: ctest runs them side by side.
  fs::path dir =
      fs::path(RL_BINARY_DIR) / "tests" /
      (std::string("screenshot-path-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir / "config");
    for (const char* name : {"XDG_PICTURES_DIR", "XDG_CONFIG_HOME", "HOME"}) {
      const char* v = std::getenv(name);
      saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    unsetenv("XDG_PICTURES_DIR");
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    setenv("HOME", "/home/player", 1);
  }
  void TearDown() override {
    for (const auto& [name, v] : saved) v ? setenv(name.c_str(), v->c_str(), 1) : unsetenv(name.c_str());
  }
  void userDirs(const std::string& text) { std::ofstream(dir / "config" / "user-dirs.dirs") << text; }
};

TEST_F(ScreenshotPath, FolderFromTheEnvironmentTheUserDirsOrHome) {
  struct Case {
    const char* what;
    const char* pictures;  // XDG_PICTURES_DIR, null: unset
    const char* dirsFile;  // user-dirs.dirs, null: none
    const char* home;
    const char* folder;
  };
  const Case cases[] = {
      {"the environment first", "/data/pics", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/home/player",
       "/data/pics/Ridgeline"},
      {"a relative one in the environment is ignored", "pics", nullptr, "/home/player",
       "/home/player/Pictures/Ridgeline"},
      {"user-dirs under $HOME", nullptr,
       "# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/home/player",
       "/home/player/Bilder/Ridgeline"},
      {"user-dirs absolute", nullptr, "XDG_PICTURES_DIR=\"/srv/shots\"\n", "/home/player",
       "/srv/shots/Ridgeline"},
      {"user-dirs naming home itself", nullptr, "XDG_PICTURES_DIR=\"$HOME/\"\n", "/home/player",
       "/home/player/Pictures/Ridgeline"},
      {"user-dirs unquoted", nullptr, "XDG_PICTURES_DIR=$HOME/Bilder\n", "/home/player",
       "/home/player/Pictures/Ridgeline"},
      {"no user-dirs", nullptr, nullptr, "/home/player", "/home/player/Pictures/Ridgeline"},
      {"no home at all", nullptr, nullptr, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.pictures ? setenv("XDG_PICTURES_DIR", c.pictures, 1) : unsetenv("XDG_PICTURES_DIR");
    fs::remove(dir / "config" / "user-dirs.dirs");
    if (c.dirsFile) userDirs(c.dirsFile);
    setenv("HOME", c.home, 1);
    EXPECT_EQ(screenshotFolder(), c.folder);
  }
}

TEST_F(ScreenshotPath, ANewNameNeverOverwritesAnEarlierPicture) {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 31;
  t.tm_hour = 22;
  t.tm_min = 17;
  t.tm_sec = 5;
  t.tm_isdst = -1;
  const std::time_t when = std::mktime(&t);
  const std::string folder = dir.string();
  const std::string first = newScreenshotPath(folder, when);
  EXPECT_EQ(first, folder + "/ridgeline-2026-12-31-22-17-05.png");
  std::ofstream(first) << "png";
  EXPECT_EQ(newScreenshotPath(folder, when), folder + "/ridgeline-2026-12-31-22-17-05-2.png");
  std::ofstream(folder + "/ridgeline-2026-12-31-22-17-05-2.png") << "png";
  EXPECT_EQ(newScreenshotPath(folder, when), folder + "/ridgeline-2026-12-31-22-17-05-3.png");
}

}  // namespace
}  // namespace rl

// SPDX-License-Identifier: MIT
#include "platform/render/screenshot_path.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace rl {

namespace {

std::string homeFolder() {
  const char* h = std::getenv("HOME");
  return h && h[0] == '/' ? std::string(h) : std::string();
}

// XDG_PICTURES_DIR="$HOME/Bilder" in user-dirs.dirs: a quoted path, absolute or under $HOME.
std::string fromUserDirs(const std::string& home) {
  std::string config;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && x[0] == '/')
    config = x;
  else if (!home.empty())
    config = home + "/.config";
  else
    return {};
  std::ifstream in(config + "/user-dirs.dirs");
  std::string line;
  for (int n = 0; n < 1000 && std::getline(in, line); ++n) {
    const std::string key = "XDG_PICTURES_DIR=\"";
    if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    if (value.rfind("$HOME", 0) == 0) {
      if (home.empty()) return {};
      value = home + value.substr(5);
    }
    // Pointing at the home folder itself means the user has no pictures folder.
    if (value.empty() || value[0] != '/' || value == home || value == home + "/") return {};
    return value;
  }
  return {};
}

}  // namespace

std::string screenshotFolder() {
  if (const char* p = std::getenv("XDG_PICTURES_DIR"); p && p[0] == '/') return std::string(p) + "/Ridgeline";
  const std::string home = homeFolder();
  if (std::string listed = fromUserDirs(home); !listed.empty()) return listed + "/Ridgeline";
  return home.empty() ? std::string() : home + "/Pictures/Ridgeline";
}

std::string newScreenshotPath(const std::string& folder, std::time_t now) {
  std::tm t{};
  localtime_r(&now, &t);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H-%M-%S", &t);
  const std::string base = folder + "/ridgeline-" + stamp;
  std::error_code ec;
  for (int n = 1; n <= 1000; ++n) {
    std::string path = base + (n == 1 ? std::string() : "-" + std::to_string(n)) + ".png";
    if (!std::filesystem::exists(path, ec)) return path;
  }
  return {};
}

}  // namespace rl

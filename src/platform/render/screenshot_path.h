// SPDX-License-Identifier: MIT
#pragma once
// Where the screenshot key puts its pictures.
#include <ctime>
#include <string>

namespace rl {

// The player's pictures folder with Ridgeline/ under it: $XDG_PICTURES_DIR when absolute, else the
// one named in user-dirs.dirs (under $XDG_CONFIG_HOME or ~/.config), else ~/Pictures. Empty when
// there is no home folder.
std::string screenshotFolder();

// A new file in the folder for a picture taken at `now`: ridgeline-2026-12-31-22-17-05.png, with -2,
// -3 ... when one of that second is there already. Empty when the folder holds a thousand of them.
std::string newScreenshotPath(const std::string& folder, std::time_t now);

}  // namespace rl

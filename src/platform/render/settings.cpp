// SPDX-License-Identifier: MIT
// The window's part of the settings file (platform/settings reads it).
#include "platform/render/window.h"

namespace rl {

WindowOptions windowOptionsFrom(const Settings& s) {
  WindowOptions o;
  o.width = s.width;
  o.height = s.height;
  o.fullscreen = s.fullscreen;
  o.vsync = s.vsync;
  o.mouseSensitivity = s.mouseSensitivity;
  o.masterVolume = s.masterVolume;
  return o;
}

WindowOptions loadWindowSettings(const std::string& path, Log& log) {
  return windowOptionsFrom(readSettings(path, log));
}

}  // namespace rl

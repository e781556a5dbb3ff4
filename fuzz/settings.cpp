// SPDX-License-Identifier: MIT
// The settings file (settings.toml): reading it, and writing the settings into the text it had.
#include "platform/settings/settings.h"
#include "fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path file = rl::fuzz::scratch() / "settings.toml";
  const std::string text(rl::fuzz::text(data, size));
  rl::fuzz::writeFile(file, text);
  rl::Log log;
  rl::Settings s = rl::readSettings(file.string(), log);
  s.mouseSensitivity = 2.5f;
  (void)rl::settingsWrittenInto(text, s);
  return 0;
}

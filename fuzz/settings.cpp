// The window settings file (settings.toml).
#include "fuzz.h"
#include "platform/render/window.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path file = rl::fuzz::scratch() / "settings.toml";
  rl::fuzz::writeFile(file, rl::fuzz::text(data, size));
  rl::Log log;
  rl::loadWindowSettings(file.string(), log);
  return 0;
}

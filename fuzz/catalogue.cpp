// SPDX-License-Identifier: MIT
// A compiled message catalogue (.mo), then the look-ups of the texts it may translate.
#include <string>

#include "fuzz.h"
#include "platform/ui/translator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rl::Translator t;
  std::string why;
  if (!t.loadCatalogue(std::string_view(reinterpret_cast<const char*>(data), size), &why)) return 0;
  for (const char* text : {"PLAY", "MISSION 10", "95%", "  PLAY \nalso Fire, Zoom", "HELLO SNIPER, STO", ""})
    t.shown(text);
  return 0;
}

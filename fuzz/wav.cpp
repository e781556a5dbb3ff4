// SPDX-License-Identifier: MIT
// A WAV file.
#include "fuzz.h"
#include "platform/audio/sound.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  rl::parseWav(std::span<const uint8_t>(data, size), &error);
  return 0;
}

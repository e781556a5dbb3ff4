// SPDX-License-Identifier: MIT
// A sound recipe: read like the sound library reads it, and synthesized when it is sound (at a low
// rate, so a long sound does not slow the search).
#include "fuzz.h"
#include "platform/audio/sound.h"
#include "platform/core/json_read.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto j = rl::parseJson(rl::fuzz::text(data, size));
  if (!j) return 0;
  std::string error;
  if (auto recipe = rl::parseRecipe(*j, &error)) rl::synthesize(*recipe, 4000);
  return 0;
}

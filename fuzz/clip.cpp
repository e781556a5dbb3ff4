// SPDX-License-Identifier: MIT
// An animation clip: parsed, and sampled across its duration when it is sound.
#include "fuzz.h"
#include "platform/anim/anim.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> errors;
  auto clip = rl::parseClip(rl::fuzz::text(data, size), "clips/fuzz.json", &errors);
  if (!clip) return 0;
  for (int i = -1; i <= 9; ++i) {
    const float t = clip->clipTime(clip->duration * i / 8.0);
    for (const auto& track : clip->tracks) {
      rl::AnimTrack::sample(track.position, t);
      rl::AnimTrack::sample(track.rotation, t);
      rl::AnimTrack::sample(track.scale, t);
    }
  }
  return 0;
}

// SPDX-License-Identifier: MIT
#pragma once
// Marks for the texts of the code that the player reads, for scripts/make_pot, which collects them
// with the content's texts into the translations' template. The interface translates them when it
// shows them (platform/ui/translator.h); everywhere else they stay as written.

namespace rl {

// A text as it is: translatable("Random Presets").
constexpr const char* translatable(const char* text) {
  return text;
}
// The fixed start of a text the code completes at run time: translatablePrefix("Share this link: ") + url
// (its entry is "Share this link: %s").
constexpr const char* translatablePrefix(const char* text) {
  return text;
}

}  // namespace rl

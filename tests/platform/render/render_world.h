// SPDX-License-Identifier: MIT
#pragma once
// A world with what the window draws and plays (interface, input, null sound) over the real content:
// the display tests and the render benchmark start from it.
#include <memory>

#include "platform/audio/audio.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/scenery/spin.h"
#include "platform/ui/ui.h"
#include "support/support.h"

namespace rl::testing {

inline std::unique_ptr<World> makeRenderWorld() {
  registerEverything();
  WorldConfig cfg;
  cfg.contentDir = RL_SOURCE_DIR "/content";
  auto w = std::make_unique<World>(cfg);
  // Audio with the null back end: these machines have no sound device.
  test::installModules(*w, test::kInput | test::kUi | test::kAudio);
  return w;
}

}  // namespace rl::testing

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

namespace rl::testing {

inline std::unique_ptr<World> makeRenderWorld() {
  Registry& r = Registry::global();
  registerCoreComponents(r);
  registerUiComponents(r);
  registerSceneryComponents(r);
  registerAudioComponents(r);
  WorldConfig cfg;
  cfg.contentDir = RL_SOURCE_DIR "/content";
  auto w = std::make_unique<World>(cfg);
  installInput(*w);
  installUi(*w);
  installAudio(*w);  // the null back end: these machines have no sound device
  return w;
}

}  // namespace rl::testing

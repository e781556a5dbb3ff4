// SPDX-License-Identifier: MIT
#include <fstream>
#include <iostream>
#include <string>

#include "app/console.h"
#include "app/setup.h"
#include "platform/adnet/sim.h"
#include "platform/render/window.h"

namespace rl {

int runWindowedGame(const AppOptions& o, std::ostream& err) {
  std::ifstream script;
  if (!o.script.empty()) {
    if (o.script == "-") {
      err << "ridgeline: a windowed game reads its script from a file, not standard input\n";
      return 2;
    }
    if (!openScript(o.script, script, err)) return 2;
  }

  World world(worldConfigFor(o));
  if (auto errors = setupWorld(world, o); !errors.empty()) {
    for (auto& e : errors) err << e << "\n";
    return 2;
  }

  // setupWorld read the settings file into the settings module.
  const SettingsModule* settings = world.module<SettingsModule>();
  WindowOptions wo = windowOptionsFrom(settings ? settings->settings() : Settings{});
  // Before the first frame, when the ad manager starts its networks' loads.
  if (auto* ads = world.module<adnet::AdNetworks>())
    ads->setSettings(adnet::loadAdSettings(settingsPathFor(o), world.log(), ads->settings()));
  if (o.width > 0) wo.width = o.width;
  if (o.height > 0) wo.height = o.height;
  if (o.fullscreen) wo.fullscreen = true;
  wo.screenshot = o.screenshot;
  wo.frames = o.frames;

  // The console's frame advance runs whole window frames, so a script's moments are seen.
  Console console(world, [](int n) { advanceWindowFrames(n); });
  int status = 0;
  bool scriptDone = o.script.empty();
  auto runScript = [&] {
    if (scriptDone) return;
    scriptDone = true;  // before the lines: they advance frames, which call this hook again
    console.setSourceName(o.script);
    std::string line;
    while (std::getline(script, line)) {
      const Console::Reply r = console.submit(line);
      if (!r.output.empty()) std::cout << r.output << std::flush;
      if (!r.error.empty()) err << r.error << "\n";
      if (r.outcome != Console::Outcome::Ok) {
        status = Console::exitStatus(r.outcome);
        if (!world.hasQuit()) world.quit();
        return;
      }
    }
  };
  const int windowStatus = runWindowed(
      world, wo,
      [&](const std::string& line) {
        const Console::Reply r = console.submit(line);
        return r.output + r.error;
      },
      runScript);
  return status != 0 ? status : windowStatus;
}

}  // namespace rl

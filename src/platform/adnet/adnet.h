// SPDX-License-Identifier: MIT
#pragma once
// The ad networks: the three SDKs (admob.h, fb.h, vexo.h), the simulated networks behind them
// (sim.h), the widgets that put their ads on the screen, and the console's adnet.
#include "platform/adnet/sim.h"
#include "platform/core/component.h"
#include "platform/core/folder.h"
#include "platform/core/registry.h"

namespace rl::adnet {

// One ad on the screen; its buttons call these.
class AdSurface : public Component {
 public:
  uint64_t serial = 0;
  void Close();
  void Click();
};

// Placed in a scene: how one network (or "all") answers the loads of one kind of ad (or "all") from
// the moment the scene opens. Needs the networks to be installed; otherwise it logs and does nothing.
class AdSimulation : public Component {
 public:
  std::string network = "all";
  std::string kind = "all";
  float latency = 1.5f;
  float fillRate = 0.9f;
  float errorRate = 0.05f;
  bool answers = true;
  void onCreate() override;
};

}  // namespace rl::adnet

namespace rl {
void registerAdNetComponents(Registry& r);
// AdSurface, AdSimulation and the console's adnet.
const Folder& adnetFolder();
}  // namespace rl

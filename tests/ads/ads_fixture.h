// SPDX-License-Identifier: MIT
#pragma once
// A world with the interface, the simulated networks and an in-memory prefs store, where no load is
// answered until the test answers it (and no interstitial is capped).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/ad_manager.h"
#include "platform/adnet/sim.h"
#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/ui.h"
#include "support/support.h"

namespace rl::test {

using adnet::Network;

class AdsTest : public ::testing::Test {
 public:  // the tables' steps drive the fixture too
  AdsTest() {
    EXPECT_TRUE(registerEverything().empty());
    w = std::make_unique<World>();
    installModules(*w, kInput | kUi | kAdnet, Prefs::inMemory());
    auto& scenes = installFakeScenes(*w);
    scenes.scenes["A"] = [](World&) {};
    scenes.scenes["B"] = [](World&) {};
    w->setCatalogue({{0, "A", "a.json"}, {1, "B", "b.json"}});
    EXPECT_TRUE(w->openSceneNow(w->catalogue()[0]).empty());
    sink = std::make_shared<MemoryLogSink>();
    w->log().addSink(sink);
    net = w->module<adnet::AdNetworks>();
    adnet::SimSettings s = net->settings();
    for (auto& row : s.loads)
      for (auto& l : row) l.answers = false;
    s.minInterval = 0;  // as in headless runs: the tests answer every load themselves
    net->setSettings(s);
  }
  ~AdsTest() override { w.reset(); }

  // The manager after its first frame: every network has started its loads.
  AdManager& started() {
    AdManager& m = AdManager::Instance(*w);
    w->step();
    return m;
  }
  // Answers the oldest load of that kind, then runs the frame that delivers what follows from it.
  void answer(Network n, const char* kind, bool fills = true, const std::string& failure = "no fill") {
    std::string why;
    ASSERT_TRUE(net->answer(n, kind, fills, failure, &why)) << why;
    w->step();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) w->step();
  }
  // The log lines since the last call.
  std::vector<std::string> lines() {
    std::vector<std::string> out;
    for (const LogLine& l : sink->take()) out.push_back(l.text);
    return out;
  }
  int count(const std::vector<std::string>& ls, const std::string& text) {
    int n = 0;
    for (const auto& l : ls) n += l == text;
    return n;
  }
  std::string screen() const { return net->screenText(); }

  std::unique_ptr<World> w;
  std::shared_ptr<MemoryLogSink> sink;
  adnet::AdNetworks* net = nullptr;
};

}  // namespace rl::test

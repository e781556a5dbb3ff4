// SPDX-License-Identifier: MIT
// Per-frame services whose cost should follow what changed, not what exists:
//   radar      a frame with the radar drawing 0, 50 and 500 tagged enemies: allocations per frame;
//   follow     the action camera taking up a bullet among 100 and 100,000 components;
//   delayed    a frame with 10 and 10,000 delayed calls waiting far ahead (none due).
// Each pair should cost the same within noise; the summary prints large / small.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "alloc_count.h"
#include "platform/core/registry.h"
#include "platform/core/view.h"
#include "platform/core/world.h"
#include "platform/kit/kit.h"
#include "platform/ui/ui.h"
#include "support/ratio_reporter.h"

namespace rl {
namespace {

std::map<std::string, double>& figures() {
  static std::map<std::string, double> f;
  return f;
}

void BM_RadarFrame(benchmark::State& state) {
  World w;
  installUi(w);
  auto& player = w.createObject("Player");
  player.addComponent<Radar>();
  for (int i = 0; i < state.range(0); ++i) {
    auto& e = w.createObject("Enemy");
    e.setTag("Enemy");
    e.setPosition({static_cast<float>(i % 40) * 5 - 100, 0, static_cast<float>(i / 40) * 5 - 100});
  }
  for (int i = 0; i < 3; ++i) w.step(1.0 / 60);
  const uint64_t before = bench::allocations();
  for (auto _ : state) w.step(1.0 / 60);
  const double per =
      static_cast<double>(bench::allocations() - before) / static_cast<double>(state.iterations());
  state.counters["allocs_per_frame"] = per;
  figures()["radar/" + std::to_string(state.range(0))] = per;
}
BENCHMARK(BM_RadarFrame)->Arg(0)->Arg(50)->Arg(500)->Unit(benchmark::kMicrosecond);

// Something to fill the world with: a component with no hooks of its own.
struct Prop : Component {};

void BM_ActionCameraFollow(benchmark::State& state) {
  World w;
  for (int i = 0; i < state.range(0); ++i) w.createObject("Prop").addComponent<Prop>();
  w.createObject("PlayerView").addComponent<Camera>().depth = 0;
  auto& ac = w.createObject("ActionCamera");
  ac.addComponent<Camera>();
  auto& cam = ac.addComponent<ActionCamera>();
  cam.presetIndex = 0;
  auto& bullet = w.createObject("Bullet").addComponent<KitBullet>();
  w.step(1.0 / 60);
  for (auto _ : state) {
    cam.follow(bullet);
    // Switched off and on: the replay ends and the camera is ready for the next shot.
    cam.setEnabled(false);
    cam.setEnabled(true);
  }
  if (cam.view()->depth != -1) state.SkipWithError("the action camera is not below the player's view");
}
BENCHMARK(BM_ActionCameraFollow)->Arg(100)->Arg(100000)->Unit(benchmark::kNanosecond);

struct Waiter : Component {
  void Ping() {}
};

void BM_DelayedCallsFrame(benchmark::State& state) {
  Registry::global().add<Waiter>("BenchWaiter").op("Ping", &Waiter::Ping);
  World w;
  auto& waiter = w.createObject("Waiter").addComponent<Waiter>();
  for (int i = 0; i < state.range(0); ++i) waiter.callLater("Ping", 1e6 + i);
  w.step(1.0 / 60);
  for (auto _ : state) w.step(1.0 / 60);
}
BENCHMARK(BM_DelayedCallsFrame)->Arg(10)->Arg(10000)->Unit(benchmark::kNanosecond);

const bench::Summary summary([](const bench::RunTimes& times) {
  auto& f = figures();
  if (f.count("radar/500"))
    std::printf("radar: allocations per frame with 0 / 50 / 500 enemies: %.2f / %.2f / %.2f\n", f["radar/0"],
                f["radar/50"], f["radar/500"]);
  const char* pairs[][3] = {
      {"action camera taking up a bullet", "BM_ActionCameraFollow/100", "BM_ActionCameraFollow/100000"},
      {"frame with delayed calls waiting", "BM_DelayedCallsFrame/10", "BM_DelayedCallsFrame/10000"}};
  for (auto& [what, smallName, largeName] : pairs) {
    const double small = bench::timeOf(times, smallName), large = bench::timeOf(times, largeName);
    if (small > 0 && large > 0)
      std::printf("%s: %.0f ns small, %.0f ns large; ratio %.2f\n", what, small * 1e3, large * 1e3,
                  large / small);
  }
});

}  // namespace
}  // namespace rl

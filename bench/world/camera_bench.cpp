// SPDX-License-Identifier: MIT
// The main-camera lookup (the listener asks once a frame, the windowed frame plan twice more) in a
// world of 100 and of 100,000 components: plain shapes, a few disabled and overlay cameras, and the
// main one made last. The two times should match; the summary prints large / small.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "platform/core/view.h"
#include "platform/core/world.h"
#include "support/ratio_reporter.h"

namespace {

void BM_MainCamera(benchmark::State& state) {
  const int components = static_cast<int>(state.range(0));
  rl::World world;
  for (int i = 0; i < components - 4; ++i) world.createObject("Prop").addComponent<rl::Shape>();
  auto& gunView = world.createObject("GunView").addComponent<rl::Camera>();
  gunView.overlay = true;
  world.createObject("Spare").addComponent<rl::Camera>().setEnabled(false);
  world.createObject("Far").addComponent<rl::Camera>().depth = 5;
  world.createObject("Main").addComponent<rl::Camera>().depth = -1;
  world.step();
  const rl::Camera* found = nullptr;
  for (auto _ : state) {
    found = rl::mainCamera(world);
    benchmark::DoNotOptimize(found);
  }
  if (!found || found->object().name() != "Main") state.SkipWithError("wrong main camera");
}
BENCHMARK(BM_MainCamera)->Arg(100)->Arg(100000)->Unit(benchmark::kNanosecond);

const bench::Summary summary([](const bench::RunTimes& t) {
  const double small = bench::timeOf(t, "BM_MainCamera/100"),
               large = bench::timeOf(t, "BM_MainCamera/100000");
  if (small > 0 && large > 0)
    std::printf("main camera: %.1f ns among 100 components, %.1f ns among 100,000; ratio %.2f\n", small * 1e3,
                large * 1e3, large / small);
});

}  // namespace

// SPDX-License-Identifier: MIT
// N navigation agents walking back and forth across a 100 x 100 m yard with boxes in the way, one
// frame (1/60 s) of the crowd, against a plain loop moving N points straight between the same ends at
// the same speeds in the same run. The ratio is the price of paths, steering and avoidance.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/nav/nav.h"
#include "platform/physics/physics.h"

namespace {

rl::Vec3 endOf(int i, bool far) {
  const float z = -40 + 80 * static_cast<float>(i % 17) / 16;
  return {far ? 40.0f : -40.0f, 0, z};
}

void BM_CrowdStep(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  rl::World w;
  rl::installPhysics(w);
  rl::NavModule& nav = rl::installNav(w);
  auto& floor = w.createObject("Floor");
  floor.setPosition({0, -0.5f, 0});
  floor.addComponent<rl::BoxCollider>().size = {100, 1, 100};
  for (int i = 0; i < 12; ++i) {
    auto& b = w.createObject("Box" + std::to_string(i));
    b.setPosition({-25.0f + 10 * static_cast<float>(i % 6), 1, i < 6 ? -12.0f : 12.0f});
    b.addComponent<rl::BoxCollider>().size = {4, 2, 4};
  }
  std::vector<rl::NavAgent*> agents;
  for (int i = 0; i < n; ++i) {
    auto& o = w.createObject("Agent" + std::to_string(i));
    o.setPosition(endOf(i, i % 2 == 0));
    agents.push_back(&o.addComponent<rl::NavAgent>());
  }
  w.step(1.0 / 60);
  if (!nav.hasMesh()) state.SkipWithError("no navigation mesh");
  std::vector<bool> far(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    far[static_cast<size_t>(i)] = i % 2 != 0;
    agents[static_cast<size_t>(i)]->setDestination(endOf(i, far[static_cast<size_t>(i)]));
  }
  for (auto _ : state) {
    w.step(1.0 / 60);
    for (int i = 0; i < n; ++i)
      if (agents[static_cast<size_t>(i)]->arrived()) {
        far[static_cast<size_t>(i)] = !far[static_cast<size_t>(i)];
        agents[static_cast<size_t>(i)]->setDestination(endOf(i, far[static_cast<size_t>(i)]));
      }
  }
}
BENCHMARK(BM_CrowdStep)->RangeMultiplier(4)->Range(10, 160)->Unit(benchmark::kMicrosecond);

void BM_StraightPointsBaseline(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<rl::Vec3> pos(static_cast<size_t>(n));
  std::vector<bool> far(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    pos[static_cast<size_t>(i)] = endOf(i, i % 2 == 0);
    far[static_cast<size_t>(i)] = i % 2 != 0;
  }
  const float step = 3.5f / 60;
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) {
      const rl::Vec3 to = endOf(i, far[static_cast<size_t>(i)]);
      rl::Vec3& p = pos[static_cast<size_t>(i)];
      const rl::Vec3 d = to - p;
      const float len = glm::length(d);
      if (len <= step) {
        p = to;
        far[static_cast<size_t>(i)] = !far[static_cast<size_t>(i)];
      } else {
        p += d * (step / len);
      }
    }
    benchmark::DoNotOptimize(pos.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_StraightPointsBaseline)->RangeMultiplier(4)->Range(10, 160)->Unit(benchmark::kMicrosecond);

}  // namespace

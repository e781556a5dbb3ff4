// SPDX-License-Identifier: MIT
// The frame loop over 2,000 objects with 3 components each doing trivial per-frame work, plus one tag
// lookup per frame, against a plain loop doing the same work. Compare the two in the same run. A
// lookup by type among 2,000 and 32,000 objects is set against the same lookup in an empty scene.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "plain_objects.h"
#include "platform/core/world.h"

namespace {

constexpr int kObjects = 2000;
constexpr int kPerObject = 3;

using bench::Work;

struct Ticker : rl::Component {
  Work w;
  void onUpdate() override { w.tick(static_cast<float>(world().deltaTime())); }
};
struct OtherTicker : rl::Component {
  Work w;
  void onUpdate() override { w.tick(static_cast<float>(world().deltaTime()) * 0.5f); }
};

void BM_WorldFrame(benchmark::State& state) {
  rl::World world;
  for (int i = 0; i < kObjects; ++i) {
    auto& o = world.createObject("o" + std::to_string(i));
    o.setTag(i % 10 == 0 ? "Enemy" : "Scenery");
    o.addComponent<Ticker>();
    o.addComponent<Ticker>();
    o.addComponent<OtherTicker>();
  }
  world.step();
  for (auto _ : state) {
    world.step(1.0 / 60);
    benchmark::DoNotOptimize(world.countWithTag("Enemy"));
  }
}
BENCHMARK(BM_WorldFrame)->Unit(benchmark::kMicrosecond);

void BM_PlainLoop(benchmark::State& state) {
  // The same work with no engine: heap objects in a vector, each called through its virtual tick.
  auto items = bench::makePlainObjects(kObjects * kPerObject);
  for (auto _ : state) {
    for (auto& it : items) it->tick(1.0f / 60);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMicrosecond);

void BM_TagLookup(benchmark::State& state) {
  rl::World world;
  for (int i = 0; i < kObjects; ++i) world.createObject("o").setTag(i % 10 == 0 ? "Enemy" : "Scenery");
  for (auto _ : state) benchmark::DoNotOptimize(world.findAllWithTag("Enemy"));
}
BENCHMARK(BM_TagLookup)->Unit(benchmark::kMicrosecond);

// The first component of a type that one object in the scene has, among N objects with two other
// components each; the baseline is the same lookup with nothing else in the scene.
struct Rare : rl::Component {};
void BM_TypeLookup(benchmark::State& state) {
  rl::World world;
  for (int i = 0; i < state.range(0); ++i) {
    auto& o = world.createObject("o");
    o.addComponent<Ticker>();
    o.addComponent<OtherTicker>();
  }
  world.createObject("rare").addComponent<Rare>();
  for (auto _ : state) benchmark::DoNotOptimize(world.findComponent<Rare>());
}
BENCHMARK(BM_TypeLookup)->Arg(0)->Arg(2000)->Arg(32000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// SPDX-License-Identifier: MIT
// Building the navigation mesh for a range-sized scene: 400 x 400 m of hilly terrain with 40 boxes
// (buildings, crates, a tower), against the same build over a flat 400 x 400 m plane in the same run.
// The ratio is what the hills and the boxes cost over the bare grid of tiles.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/core/view.h"
#include "platform/core/world.h"
#include "platform/nav/nav.h"
#include "platform/physics/physics.h"

namespace {

struct Range {
  rl::World world;
  rl::NavModule* nav = nullptr;
  explicit Range(bool hills) {
    rl::installPhysics(world);
    nav = &rl::installNav(world);
    auto& ground = world.createObject("Terrain");
    auto& shape = ground.addComponent<rl::Shape>();
    if (hills) {
      shape.primitive = "terrain";
      shape.size = {400, 25, 400};
      shape.terrainResolution = 128;
      ground.addComponent<rl::TerrainCollider>();
      rl::Random rnd(11);
      for (int i = 0; i < 40; ++i) {
        auto& b = world.createObject("Box" + std::to_string(i));
        const float x = rnd.range(-180.0f, 180.0f), z = rnd.range(-180.0f, 180.0f);
        b.setPosition({x, shape.terrainHeight(x, z) + 2, z});
        b.addComponent<rl::BoxCollider>().size = {rnd.range(2.0f, 12.0f), 4, rnd.range(2.0f, 12.0f)};
      }
    } else {
      shape.primitive = "plane";
      shape.size = {400, 0, 400};
      ground.addComponent<rl::MeshCollider>();
    }
    world.step(1.0 / 60);
  }
};

void BM_NavMeshBuildRange(benchmark::State& state) {
  Range r(true);
  for (auto _ : state) benchmark::DoNotOptimize(r.nav->rebuild());
  state.counters["tiles"] = r.nav->tileCount();
  state.counters["polygons"] = r.nav->polygonCount();
}
BENCHMARK(BM_NavMeshBuildRange)->Unit(benchmark::kMillisecond);

void BM_NavMeshBuildFlatBaseline(benchmark::State& state) {
  Range r(false);
  for (auto _ : state) benchmark::DoNotOptimize(r.nav->rebuild());
  state.counters["tiles"] = r.nav->tileCount();
  state.counters["polygons"] = r.nav->polygonCount();
}
BENCHMARK(BM_NavMeshBuildFlatBaseline)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

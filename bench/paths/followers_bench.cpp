// SPDX-License-Identifier: MIT
// N path followers stepping one frame (1/60 s) on 8 looping Catmull-Rom paths of 6 waypoints, against
// a plain loop that moves N points along the same curves by a fixed parameter step in the same run.
// The ratio is what the package adds (arc-length pacing, turning, loop handling, the frame loop).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/paths/paths.h"

namespace {

constexpr int kPaths = 8, kWaypoints = 6;

std::vector<rl::Vec3> waypoints(int p) {
  std::vector<rl::Vec3> out;
  for (int i = 0; i < kWaypoints; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / kWaypoints;
    out.emplace_back(p * 30.0f + std::cos(a) * 20, 0, std::sin(a) * (15 + p));
  }
  return out;
}

void BM_PathFollowers(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  rl::World w;
  std::vector<rl::WaypointPath*> paths;
  for (int p = 0; p < kPaths; ++p) {
    auto& o = w.createObject("Path" + std::to_string(p));
    for (const rl::Vec3& v : waypoints(p)) w.createObject("W", &o).setPosition(v);
    paths.push_back(&o.addComponent<rl::WaypointPath>());
  }
  for (int i = 0; i < n; ++i) {
    auto& o = w.createObject("Walker" + std::to_string(i));
    auto f = std::make_unique<rl::PathFollower>();
    f->path = paths[static_cast<size_t>(i % kPaths)];
    f->loopType = "loop";
    f->speed = 3 + static_cast<float>(i % 5);
    f->startWaypoint = i % kWaypoints;
    f->turnRate = 180;
    o.addComponent(std::move(f));
  }
  w.step(1.0 / 60);
  for (auto _ : state) w.step(1.0 / 60);
}
BENCHMARK(BM_PathFollowers)->RangeMultiplier(4)->Range(10, 640)->Unit(benchmark::kMicrosecond);

void BM_PlainCurveLoopBaseline(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<std::vector<rl::Vec3>> curves;
  for (int p = 0; p < kPaths; ++p) curves.push_back(waypoints(p));
  std::vector<float> t(static_cast<size_t>(n));
  std::vector<rl::Vec3> pos(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) t[static_cast<size_t>(i)] = static_cast<float>(i % kWaypoints);
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) {
      const auto& c = curves[static_cast<size_t>(i % kPaths)];
      float& u = t[static_cast<size_t>(i)];
      u = std::fmod(u + (3 + static_cast<float>(i % 5)) / 60 / 20, static_cast<float>(kWaypoints));
      const int s = static_cast<int>(u);
      auto at = [&](int k) { return c[static_cast<size_t>((k % kWaypoints + kWaypoints) % kWaypoints)]; };
      pos[static_cast<size_t>(i)] =
          rl::catmullRom(at(s - 1), at(s), at(s + 1), at(s + 2), u - static_cast<float>(s));
    }
    benchmark::DoNotOptimize(pos.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainCurveLoopBaseline)->RangeMultiplier(4)->Range(10, 640)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

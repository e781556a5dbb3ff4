// SPDX-License-Identifier: MIT
// Sixty enemies at once (and four times as many), built from the game's own templates: 30 soldiers
// and tanks on waypoint paths, 15 wanderers, 10 soldiers walking by navigation mesh in one crowd and
// 5 helicopters, every soldier animated. One iteration is one frame of 1/60 s: the enemies' logic, their
// animation, the physics step due and the crowd. The baseline moves 60 bare points along the same curves and
// lines in the same run, so the ratio of the two is what the enemies cost over the arithmetic of their
// motion. The navigation mesh build of the Enemy Range is timed on its own, and so is the first frame of
// each scene with agents, with the mesh built in that frame and on a worker.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/setup.h"
#include "enemies/enemies.h"
#include "platform/anim/anim.h"
#include "platform/audio/audio.h"
#include "platform/core/world.h"
#include "platform/nav/nav.h"
#include "platform/paths/paths.h"
#include "platform/physics/physics.h"
#include "platform/scenefile/scenefile.h"
#include "support/ratio_reporter.h"

namespace {

constexpr double kFrame = 1.0 / 60;
// One set: 30 on paths, 15 wanderers, 10 navigating, 5 helicopters. The benchmarks run 1 and 4 sets.
constexpr int kOnPaths = 30, kWanderers = 15, kNavigators = 10, kHelicopters = 5;
const std::string kContent = std::string(RL_SOURCE_DIR) + "/content";

// Six closed loops of four waypoints across the field, 100 to 140 m round.
std::vector<std::vector<rl::Vec3>> loops() {
  std::vector<std::vector<rl::Vec3>> out;
  for (int i = 0; i < 6; ++i) {
    const float x = -150.0f + 60.0f * i, z = -100.0f - 20.0f * (i % 3);
    out.push_back({{x, 0, z}, {x + 30, 0, z - 10}, {x + 25, 0, z - 40}, {x - 5, 0, z - 30}});
  }
  return out;
}
float speedOf(int i) {
  return 2.0f + 0.1f * static_cast<float>(i % 10);
}
// Where the i-th navigating soldier starts and the point its target circles.
rl::Vec3 navStart(int i) {
  return {-20.0f + 4.0f * (i % 10), 0, -260.0f - 4.0f * (i / 10)};
}
rl::Vec3 targetAt(int i, double t) {
  const float a = static_cast<float>(t * 0.2 + i);
  return {20.0f * std::cos(a), 0, -150.0f + 20.0f * std::sin(a)};
}

rl::WorldConfig config() {
  rl::WorldConfig c;
  c.frameTime = kFrame;
  c.contentDir = kContent;
  return c;
}

// The game's services and content, without a window, sound device or scene.
void installGame(rl::World& w) {
  rl::registerEverything();
  rl::installPhysics(w);
  rl::installAudio(w, nullptr);
  rl::installAnim(w);
  rl::installPaths(w);
  rl::installEnemies(w);
  rl::installNav(w);
  rl::installContent(w, kContent);
}

// The ground, the player and the six loops as waypoint paths.
std::vector<rl::WaypointPath*> layField(rl::World& w) {
  auto& ground = w.createObject("Ground");
  ground.setPosition({0, -0.5f, -150});
  ground.addComponent<rl::BoxCollider>().size = {400, 1, 300};
  w.createObject("Player").setTag("Player");
  const auto paths = loops();
  std::vector<rl::WaypointPath*> ways;
  for (size_t p = 0; p < paths.size(); ++p) {
    auto& o = w.createObject("Path" + std::to_string(p));
    for (size_t k = 0; k < paths[p].size(); ++k)
      w.createObject("W" + std::to_string(k), &o).setPosition(paths[p][k]);
    ways.push_back(&o.addComponent<rl::WaypointPath>());
  }
  return ways;
}

struct Field {
  rl::World world{config()};
  rl::NavModule* nav = nullptr;
  std::vector<rl::Ref<rl::SceneObject>> targets;
  int navigators = 0;
  bool ok = true;

  explicit Field(int sets) {
    const int onPaths = kOnPaths * sets, wanderers = kWanderers * sets, helicopters = kHelicopters * sets;
    navigators = kNavigators * sets;
    installGame(world);
    nav = world.module<rl::NavModule>();
    for (int i = 0; i < 4; ++i) {
      auto& wall = world.createObject("Wall");
      wall.setPosition({-30.0f + 20.0f * i, 1, -200});
      wall.addComponent<rl::BoxCollider>().size = {12, 2, 1};
    }
    const auto paths = loops();
    const std::vector<rl::WaypointPath*> ways = layField(world);
    nav->rebuild();

    for (int i = 0; i < onPaths; ++i) {
      // Every sixth is a tank.
      const bool tank = i % 6 == 5;
      rl::SceneObject* e = spawn(tank ? "EnemyTank" : "EnemySoldier", paths[i % 6][0]);
      if (!e) return;
      auto& f = e->addComponent<rl::PathFollower>();
      f.path = ways[i % 6];
      f.loopType = "loop";
      f.speed = speedOf(i);
      f.startWaypoint = i / 6 % 4;
    }
    for (int i = 0; i < wanderers; ++i)
      if (!spawn("WanderingSoldier", {-100.0f + 14.0f * (i % 15), 0, -60.0f - 3.0f * (i / 15)})) return;
    for (int i = 0; i < navigators; ++i) {
      auto& t = world.createObject("Target");
      t.setPosition(targetAt(i, 0));
      targets.emplace_back(&t);
      world.beginBatch();
      rl::SceneObject* e = world.spawn("EnemySoldier", navStart(i), rl::Quat(1, 0, 0, 0));
      if (!e) {
        world.endBatch();
        ok = false;
        return;
      }
      e->addComponent<rl::NavAgent>().speed = 3;
      e->addComponent<rl::DestinationController>().target = &t;
      world.endBatch();
    }
    for (int i = 0; i < helicopters; ++i)
      if (!spawn("EnemyHeli", {-200.0f + 100.0f * (i % 5), 10.0f * (i % 5), -350.0f - 20.0f * (i / 5)}))
        return;
    // Past the start: every enemy made, every first frame run, the helicopters partly up.
    for (int i = 0; i < 30; ++i) step();
  }

  rl::SceneObject* spawn(const std::string& name, rl::Vec3 at) {
    rl::SceneObject* e = world.spawn(name, at, rl::Quat(1, 0, 0, 0));
    ok = ok && e;
    return e;
  }
  void step() {
    for (int i = 0; i < navigators; ++i)
      if (rl::SceneObject* t = targets[i].get()) t->setPosition(targetAt(i, world.time()));
    world.step(kFrame);
  }
};

void BM_EnemiesFrame(benchmark::State& state) {
  Field f(static_cast<int>(state.range(0)));
  if (!f.ok) {
    state.SkipWithError("the enemy templates could not be built");
    return;
  }
  for (auto _ : state) f.step();
  state.counters["enemies"] = static_cast<double>(f.world.countWithTag("Enemy"));
}
BENCHMARK(BM_EnemiesFrame)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

// N shipped soldiers (the EnemySoldier template: jointed figure, hit zones, animation, health) on the
// six loops, N = 0 ... 640; the summary prints the cost per soldier per frame, (frame with N - frame
// with none) / N, as bench/world does for its synthetic figures.
void BM_SoldierTemplateFrame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  rl::World w(config());
  installGame(w);
  const auto paths = loops();
  const std::vector<rl::WaypointPath*> ways = layField(w);
  for (int i = 0; i < n; ++i) {
    rl::SceneObject* e = w.spawn("EnemySoldier", paths[i % 6][0], rl::Quat(1, 0, 0, 0));
    if (!e) {
      state.SkipWithError("the soldier template could not be built");
      return;
    }
    auto& f = e->addComponent<rl::PathFollower>();
    f.path = ways[i % 6];
    f.loopType = "loop";
    f.speed = speedOf(i);
    f.startWaypoint = i / 6 % 4;
  }
  for (int i = 0; i < 30; ++i) w.step(kFrame);
  for (auto _ : state) w.step(kFrame);
  state.counters["enemies"] = static_cast<double>(w.countWithTag("Enemy"));
}
BENCHMARK(BM_SoldierTemplateFrame)
    ->Arg(0)
    ->Arg(10)
    ->Arg(40)
    ->Arg(160)
    ->Arg(320)
    ->Arg(640)
    ->Unit(benchmark::kMicrosecond);

// The same motions as bare arithmetic: points along the same Catmull-Rom loops at the same speeds,
// wanderers and walkers straight at their points, helicopters climbing and flying forward.
void BM_BarePointsFrame(benchmark::State& state) {
  const int sets = static_cast<int>(state.range(0));
  const int onPaths = kOnPaths * sets, wanderers = kWanderers * sets, navigators = kNavigators * sets,
            helicopters = kHelicopters * sets;
  const auto paths = loops();
  struct OnPath {
    int path, seg;
    float t, speed;
  };
  std::vector<OnPath> onPath;
  for (int i = 0; i < onPaths; ++i) onPath.push_back({i % 6, i / 6 % 4, 0, speedOf(i)});
  std::vector<rl::Vec3> points(onPaths + wanderers + navigators + helicopters, rl::Vec3(0));
  std::vector<rl::Vec3> goals(wanderers + navigators, rl::Vec3(0));
  for (int i = 0; i < wanderers; ++i) {
    points[onPaths + i] = {-100.0f + 14.0f * (i % 15), 0, -60.0f - 3.0f * (i / 15)};
    goals[i] = {static_cast<float>(i * 13 % 400 - 200), 0, static_cast<float>(i * 29 % 400 - 200)};
  }
  for (int i = 0; i < navigators; ++i) points[onPaths + wanderers + i] = navStart(i);
  for (int i = 0; i < helicopters; ++i)
    points[onPaths + wanderers + navigators + i] = {-200.0f + 100.0f * (i % 5), 10.0f * (i % 5),
                                                    -350.0f - 20.0f * (i / 5)};
  const float dt = static_cast<float>(kFrame);
  double time = 0;
  for (auto _ : state) {
    time += kFrame;
    for (int i = 0; i < onPaths; ++i) {
      OnPath& p = onPath[i];
      const auto& w = paths[p.path];
      const int n = static_cast<int>(w.size());
      const rl::Vec3 a = w[(p.seg + n - 1) % n], b = w[p.seg], c = w[(p.seg + 1) % n], d = w[(p.seg + 2) % n];
      p.t += p.speed * dt / glm::distance(b, c);
      if (p.t >= 1) {
        p.t -= 1;
        p.seg = (p.seg + 1) % n;
      }
      points[i] = rl::catmullRom(a, b, c, d, p.t);
    }
    for (int i = 0; i < wanderers + navigators; ++i) {
      rl::Vec3& at = points[onPaths + i];
      const rl::Vec3 goal = i < wanderers ? goals[i] : targetAt(i - wanderers, time);
      const rl::Vec3 to = goal - at;
      const float dist = glm::length(to), stepLen = 3 * dt;
      at = dist <= stepLen ? goal : at + to * (stepLen / dist);
    }
    for (int i = 0; i < helicopters; ++i) {
      rl::Vec3& at = points[onPaths + wanderers + navigators + i];
      at += at.y < 40 ? rl::Vec3(0, 5 * dt, 0) : glm::normalize(rl::Vec3(-at.x, 0, -at.z)) * (14 * dt);
    }
    benchmark::DoNotOptimize(points.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BarePointsFrame)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

// The navigation mesh of the Enemy Range, built from its colliders as the scene opens.
void BM_EnemyRangeNavMeshBuild(benchmark::State& state) {
  rl::World w(config());
  installGame(w);
  const rl::SceneEntry* range = w.sceneByName("Enemy Range");
  if (!range || !w.openSceneNow(*range).empty()) {
    state.SkipWithError("the Enemy Range does not open");
    return;
  }
  rl::NavModule* nav = w.module<rl::NavModule>();
  for (auto _ : state)
    if (!nav->rebuild()) state.SkipWithError("no mesh");
  state.counters["tiles"] = nav->tileCount();
}
BENCHMARK(BM_EnemyRangeNavMeshBuild)->Unit(benchmark::kMillisecond);

// The first two seconds of the scene with agents that opens without a mission's setup, whose navigation mesh
// is built in one of its frames: in the frame, or on the worker. Each iteration opens the scene again untimed
// and plays 120 frames; "longest" is the longest of them in milliseconds. CPU time of the frames' thread, so
// the worker's time is not the frames'.
constexpr const char* kAgentScenes[] = {"Enemy Range"};
double threadSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}
void BM_SceneOpening(benchmark::State& state) {
  const char* name = kAgentScenes[state.range(0)];
  rl::World w(config());
  installGame(w);
  rl::NavModule* nav = w.module<rl::NavModule>();
  nav->setBuildOffFrame(state.range(1) != 0);
  const rl::SceneEntry* scene = w.sceneByName(name);
  if (!scene) {
    state.SkipWithError("no such scene");
    return;
  }
  double longest = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const bool opened = w.openSceneNow(*scene).empty();
    state.ResumeTiming();
    if (!opened) {
      state.SkipWithError("the scene does not open");
      break;
    }
    for (int i = 0; i < 120; ++i) {
      const double t0 = threadSeconds();
      w.step(kFrame);
      longest = std::max(longest, threadSeconds() - t0);
      // The worker is given the frames' time it would have in a window.
      if (nav->building()) std::this_thread::sleep_for(std::chrono::microseconds(16667));
    }
  }
  state.counters["longest"] = longest * 1e3;
  state.counters["tiles"] = nav->tileCount();
}
BENCHMARK(BM_SceneOpening)
    ->ArgsProduct({{0}, {0, 1}})
    ->ArgNames({"scene", "worker"})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

const bench::Summary summary([](const bench::RunTimes& t) {
  for (int i = 0; i < static_cast<int>(std::size(kAgentScenes)); ++i) {
    const std::string base = "BM_SceneOpening/scene:" + std::to_string(i);
    const double inFrame = bench::timeOf(t, base + "/worker:0:longest"),
                 worker = bench::timeOf(t, base + "/worker:1:longest");
    if (inFrame < 0 || worker < 0) continue;
    std::printf(
        "%s, longest of its first 120 frames: %.1f ms with the mesh built in a frame, %.1f ms with "
        "it on the worker (x%.3f)\n",
        kAgentScenes[i], inFrame, worker, worker / inFrame);
  }
  if (const double empty = bench::timeOf(t, "BM_SoldierTemplateFrame/0"); empty >= 0) {
    std::printf("BM_SoldierTemplateFrame, us per soldier per frame:");
    for (int n : {10, 40, 160, 320, 640})
      if (const double us = bench::timeOf(t, "BM_SoldierTemplateFrame/" + std::to_string(n)); us >= 0)
        std::printf(" %d: %.3f", n, (us - empty) / n);
    std::printf("\n");
  }
  const double f1 = bench::timeOf(t, "BM_EnemiesFrame/1"), f4 = bench::timeOf(t, "BM_EnemiesFrame/4");
  const double b1 = bench::timeOf(t, "BM_BarePointsFrame/1"), b4 = bench::timeOf(t, "BM_BarePointsFrame/4");
  if (f1 > 0 && f4 > 0 && b1 > 0 && b4 > 0)
    std::printf("Enemies' frame over bare points: 60 enemies x%.0f, 240 enemies x%.0f\n", f1 / b1, f4 / b4);
});

}  // namespace

int main(int argc, char** argv) {
  return bench::runBenchmarks(argc, argv);
}

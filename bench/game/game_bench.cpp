// SPDX-License-Identifier: MIT
// The game's own weapons range, headless, as the runner builds it:
//   idle      simulated seconds per real second and allocations per frame once the range is settled;
//   firing    the same while the player holds the fire button, with what each frame spawns;
//   memory    resident memory over a long firing run, sampled as it goes (flat after warm-up).
// Allocations are counted by this program's own operator new.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "alloc_count.h"
#include "app/setup.h"
#include "platform/audio/audio.h"
#include "platform/core/world.h"
#include "platform/kit/kit.h"
#include "support/ratio_reporter.h"

namespace rl {
namespace {

constexpr double kFrame = 1.0 / 60;

struct Range {
  std::unique_ptr<World> world;
  FPSInputController* input = nullptr;
};

// A fresh world with the range open and settled; firing ranges hold the assault rifle, the quickest
// gun to fire (four shots a second: bullet, case, sounds and a hole or a puff each).
Range openRange(benchmark::State& state, bool firing = false) {
  AppOptions o;
  o.headless = true;
  o.contentDir = RL_SOURCE_DIR "/content";
  o.startScene = "Weapons Range";
  const auto dir = std::filesystem::temp_directory_path() / ("rl_bench_game_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  o.prefsPath = (dir / "prefs.db").string();
  Range r;
  r.world = std::make_unique<World>(worldConfigFor(o));
  if (auto errors = setupWorld(*r.world, o); !errors.empty()) {
    state.SkipWithError(("the range does not open: " + errors.front()).c_str());
    r.world.reset();
    return r;
  }
  r.input = r.world->findComponent<FPSInputController>();
  for (int i = 0; i < 60; ++i) r.world->step(kFrame);
  if (firing) {
    GunHandler* h = r.world->findComponent<GunHandler>();
    if (h) h->switchNext();
    if (!h || h->currentGunName != "Assault Rifle" || !r.input) {
      state.SkipWithError("the range has no assault rifle to fire");
      r.world.reset();
      return r;
    }
  }
  for (int i = 0; i < 600; ++i) r.world->step(kFrame);
  return r;
}

// One more object id than the world has made so far: spawned objects between two reads.
uint64_t objectsMade(World& w) {
  SceneObject& probe = w.createObject("probe");
  const uint64_t id = probe.id();
  w.remove(&probe);
  return id;
}

void holdFire(Range& r) {
  if (r.input && r.input->queuedFire() == 0) r.input->queueFire(1);
}

// This thread's CPU seconds: on a busy machine the wall clock also counts the time others had the core.
double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

long residentKiB() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void BM_IdleRange(benchmark::State& state) {
  Range r = openRange(state);
  if (!r.world) return;
  World& w = *r.world;
  uint64_t frames = 0;
  const uint64_t a0 = bench::allocations();
  const auto t0 = std::chrono::steady_clock::now();
  const double c0 = cpuSeconds();
  for (auto _ : state) {
    w.step(kFrame);
    ++frames;
  }
  const double cpu = cpuSeconds() - c0;
  const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const uint64_t allocs = bench::allocations() - a0;
  state.counters["sim_s_per_real_s"] = static_cast<double>(frames) * kFrame / real;
  state.counters["sim_s_per_cpu_s"] = static_cast<double>(frames) * kFrame / cpu;
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
}
BENCHMARK(BM_IdleRange)->Unit(benchmark::kMicrosecond)->MinTime(2);

void BM_FiringRange(benchmark::State& state) {
  Range r = openRange(state, true);
  if (!r.world) return;
  World& w = *r.world;
  // Warm up while firing, so the buffers the steady state reuses have grown: long enough for the
  // windows of recent sounds to fill (four plays a shot, four shots a second).
  for (int i = 0; i < 20000; ++i) {
    holdFire(r);
    w.step(kFrame);
  }
  uint64_t frames = 0;
  const uint64_t made0 = objectsMade(w);
  const uint64_t a0 = bench::allocations();
  const auto t0 = std::chrono::steady_clock::now();
  const double c0 = cpuSeconds();
  for (auto _ : state) {
    holdFire(r);
    w.step(kFrame);
    ++frames;
  }
  const double cpu = cpuSeconds() - c0;
  const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const uint64_t allocs = bench::allocations() - a0;
  const uint64_t made = objectsMade(w) - made0 - 1;
  state.counters["sim_s_per_real_s"] = static_cast<double>(frames) * kFrame / real;
  state.counters["sim_s_per_cpu_s"] = static_cast<double>(frames) * kFrame / cpu;
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
  state.counters["objects_made_per_frame"] = static_cast<double>(made) / static_cast<double>(frames);
  state.counters["allocs_per_object_made"] =
      made ? static_cast<double>(allocs) / static_cast<double>(made) : 0;
}
// A fixed number of frames, so that runs compare the same stretch of shots, reloads and effects.
BENCHMARK(BM_FiringRange)->Unit(benchmark::kMicrosecond)->Iterations(120000);

struct MemorySamples {
  std::vector<std::pair<long, long>> kib;  // (frame, resident KiB)
};
MemorySamples& memorySamples() {
  static MemorySamples s;
  return s;
}

// Resident memory while firing for state.range(0) frames, sampled every tenth of the run.
void BM_FiringMemory(benchmark::State& state) {
  const long frames = state.range(0);
  for (auto _ : state) {
    Range r = openRange(state, true);
    if (!r.world) return;
    World& w = *r.world;
    auto& samples = memorySamples().kib;
    samples.clear();
    samples.emplace_back(0, residentKiB());
    const long every = frames / 10;
    for (long i = 1; i <= frames; ++i) {
      holdFire(r);
      w.step(kFrame);
      if (i % every == 0) samples.emplace_back(i, residentKiB());
    }
    const double warm = static_cast<double>(samples[1].second) / 1024;
    const double end = static_cast<double>(samples.back().second) / 1024;
    long peak = 0;
    for (auto& s : samples) peak = std::max(peak, s.second);
    state.counters["rss_after_warmup_MiB"] = warm;
    state.counters["rss_end_MiB"] = end;
    state.counters["rss_peak_MiB"] = static_cast<double>(peak) / 1024;
    state.counters["growth_after_warmup_MiB"] = end - warm;
  }
}
BENCHMARK(BM_FiringMemory)->Arg(1000000)->Iterations(1)->Unit(benchmark::kSecond);

// For a debugger: `--trace-frame idle|firing` settles the range, then steps frames with each allocation
// calling bench::allocationSeen (break there to see who allocates).
int traceFrames(const std::string& mode) {
  AppOptions o;
  o.headless = true;
  o.contentDir = RL_SOURCE_DIR "/content";
  o.startScene = "Weapons Range";
  o.prefsPath = (std::filesystem::temp_directory_path() / "rl_bench_game_trace.db").string();
  World w(worldConfigFor(o));
  if (!setupWorld(w, o).empty()) return 1;
  Range r;
  r.input = w.findComponent<FPSInputController>();
  const bool firing = mode == "firing";
  for (int i = 0; i < 60; ++i) w.step(kFrame);
  if (auto* h = w.findComponent<GunHandler>(); h && firing) h->switchNext();
  for (int i = 0; i < 20000; ++i) {
    if (firing && r.input && r.input->queuedFire() == 0) r.input->queueFire(1);
    w.step(kFrame);
  }
  for (int i = 0; i < 120; ++i) {
    if (firing && r.input && r.input->queuedFire() == 0) r.input->queueFire(1);
    bench::traceAllocations(true);
    w.step(kFrame);
    bench::traceAllocations(false);
  }
  return 0;
}

}  // namespace
}  // namespace rl

int main(int argc, char** argv) {
  if (argc > 2 && std::string(argv[1]) == "--trace-frame") return rl::traceFrames(argv[2]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const auto& s = rl::memorySamples().kib;
  if (!s.empty()) {
    std::printf("resident memory while firing (frame: MiB):");
    for (auto& [frame, kib] : s) std::printf(" %ld: %.1f", frame, static_cast<double>(kib) / 1024);
    std::printf("\n");
  }
  return 0;
}

// SPDX-License-Identifier: MIT
// A frame of the densest mission of each mode (mission 11: sixteen enemies of every kind), headless,
// as the runner builds it, while the player holds the fire button of the quickest rifle: enemies
// moving, rounds in flight, the mission controller and the interface. Three variants run the same
// stretch of frames from the opening of the scene:
//   full       everything;
//   enemies    the controller's object removed (its level stays on);
//   baseline   the controller and the level's enemies removed: scenery, player, guns and interface.
// The summary prints each full frame against the baseline of the same run and how the time splits.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/setup.h"
#include "mission/game_controller.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/kit/kit.h"
#include "platform/prefs/prefs.h"
#include "state/keys.h"
#include "state/level_manager.h"
#include "support/ratio_reporter.h"
#include "weapons/gun.h"
#include "weapons/zoom_controller.h"

namespace rl {
namespace {

constexpr double kFrame = 1.0 / 60;
constexpr int kDensest = 10;
// Frames measured: 20 s of play from the opening, before the first enemies could get through.
constexpr int kFrames = 1200;
constexpr const char* kScenes[] = {keys::kBaseMissionScene, keys::kCityMissionScene};
enum Variant { Full, Enemies, Baseline };
constexpr const char* kVariantNames[] = {"full", "enemies", "baseline"};

std::string runName(int scene, int variant) {
  return "BM_MissionFrame/" + std::to_string(scene) + "/" + std::to_string(variant);
}

// The scene open at its densest mission, with every weapon owned; null (and the error set) when it
// does not open.
std::unique_ptr<World> openMission(benchmark::State& state, const char* scene, Variant v) {
  AppOptions o;
  o.headless = true;
  o.contentDir = RL_SOURCE_DIR "/content";
  o.startScene = scene;
  const auto dir = std::filesystem::temp_directory_path() / ("rl_bench_mission_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  o.prefsPath = (dir / "prefs.db").string();
  std::filesystem::remove(o.prefsPath);
  auto w = std::make_unique<World>(worldConfigFor(o));
  if (auto errors = setupWorld(*w, o); !errors.empty()) {
    state.SkipWithError(("the mission does not open: " + errors.front()).c_str());
    return nullptr;
  }
  LevelManager::levelLoaded(*w) = kDensest;
  // The weapons a mission hands out are decided when its scene opens: own them all, then open it again.
  if (Prefs* p = w->module<Prefs>())
    for (const char* k :
         {keys::kASniperPurchased, keys::kDragonSniperPurchased, keys::kRocketLauncherPurchased})
      p->setInt(k, 1);
  w->openScene(std::string(scene));
  w->step(kFrame);
  GameController* g = w->findComponent<GameController>();
  if (!g || g->levelIndex() != kDensest) {
    state.SkipWithError("no controller on mission 11");
    return nullptr;
  }
  if (v != Full) {
    if (v == Baseline) w->remove(g->levels[kDensest].get());
    w->remove(&g->object());
  }
  w->step(kFrame);
  // The quickest of the player's rifles to fire.
  if (auto* h = w->findComponent<GunHandler>()) {
    int quickest = -1;
    for (size_t i = 0; i < h->guns.size(); ++i) {
      const auto* g = dynamic_cast<const Gun*>(h->guns[i].get());
      if (!g || g->object().name() == ZoomController::kLauncherObject) continue;
      const auto* best = quickest < 0 ? nullptr : dynamic_cast<const Gun*>(h->guns[quickest].get());
      if (!best || g->FireRate + g->CooldownTime < best->FireRate + best->CooldownTime)
        quickest = static_cast<int>(i);
    }
    if (quickest >= 0) h->switchTo(quickest);
  }
  // Aim over the valley, above everything: rounds fly their whole life without a hit.
  if (auto* view = w->findComponent<FirstPersonController>())
    view->aimAt(view->object().position() + Vec3(0, 0.4f, -1));
  return w;
}

void holdFire(World& w) {
  if (auto* in = w.findComponent<FPSInputController>(); in && in->queuedFire() == 0) in->queueFire(1);
}

void BM_MissionFrame(benchmark::State& state) {
  const char* scene = kScenes[state.range(0)];
  const auto variant = static_cast<Variant>(state.range(1));
  state.SetLabel(std::string(scene) + ", " + kVariantNames[variant]);
  // Each repetition starts from the opening, so every variant runs the same stretch of play.
  std::unique_ptr<World> w = openMission(state, scene, variant);
  if (!w) return;
  for (auto _ : state) {
    holdFire(*w);
    w->step(kFrame);
  }
  state.counters["enemies_at_end"] = static_cast<double>(w->findAllWithTag("Enemy").size());
}
BENCHMARK(BM_MissionFrame)
    ->ArgsProduct({{0, 1}, {Full, Enemies, Baseline}})
    ->Iterations(kFrames)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

const bench::Summary summary([](const bench::RunTimes& t) {
  for (int s = 0; s < 2; ++s) {
    const double full = bench::timeOf(t, runName(s, Full)), enemies = bench::timeOf(t, runName(s, Enemies)),
                 base = bench::timeOf(t, runName(s, Baseline));
    if (full <= 0 || enemies <= 0 || base <= 0) continue;
    std::printf(
        "%s, mission 11: %.0f us a frame, %.2f x the baseline of %.0f us; enemies %+.1f us, controller "
        "%+.1f us\n",
        kScenes[s], full, full / base, base, enemies - base, full - enemies);
  }
});

}  // namespace
}  // namespace rl

int main(int argc, char** argv) {
  return bench::runBenchmarks(argc, argv);
}

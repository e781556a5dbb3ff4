// SPDX-License-Identifier: MIT
// Removal that costs what it removes.
//  - Churn: 5 objects made and 5 removed every frame (casings, decals) among 500 and 32,000 objects
//    that do nothing per frame, against the idle frame of the same worlds. The churn frames should cost
//    the same; the summary prints large / small.
//  - Close: closing a scene of 1,000, 4,000 and 16,000 objects (figures of 20, a shape on each, a
//    collider on every fourth with physics installed). Linear: the summary prints the time per object
//    of each size against the smallest.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <deque>
#include <string>

#include "platform/core/view.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "support/ratio_reporter.h"

namespace {

constexpr int kChurn = 5;
constexpr int kFigure = 20;

struct Casing : rl::Component {
  float t = 0;
  void onUpdate() override { t += static_cast<float>(world().deltaTime()); }
};

void fillWorld(rl::World& world, int objects) {
  for (int i = 0; i < objects; ++i) {
    auto& o = world.createObject("Prop");
    if (i % 50 == 0) o.setTag("Enemy");
    o.addComponent<rl::Shape>();
  }
}

void BM_ChurnFrame(benchmark::State& state) {
  rl::World world;
  fillWorld(world, static_cast<int>(state.range(0)));
  std::deque<rl::SceneObject*> alive;
  auto frame = [&] {
    for (int i = 0; i < kChurn; ++i) {
      auto& o = world.createObject("Casing");
      o.addComponent<Casing>();
      alive.push_back(&o);
    }
    while (alive.size() > 4 * kChurn) {
      world.remove(alive.front());
      alive.pop_front();
    }
    world.step(1.0 / 60);
  };
  for (int i = 0; i < 10; ++i) frame();
  for (auto _ : state) frame();
}
BENCHMARK(BM_ChurnFrame)->Arg(500)->Arg(32000)->Unit(benchmark::kMicrosecond);

void BM_IdleFrame(benchmark::State& state) {
  rl::World world;
  fillWorld(world, static_cast<int>(state.range(0)));
  world.step();
  for (auto _ : state) world.step(1.0 / 60);
}
BENCHMARK(BM_IdleFrame)->Arg(500)->Arg(32000)->Unit(benchmark::kMicrosecond);

// Builds `objects` objects for the scene "Full" and nothing for "Empty".
class FigureBuilder : public rl::SceneBuilder {
 public:
  int objects = 0;
  bool colliders = false;
  std::vector<std::string> check(rl::World&, const rl::SceneEntry&) override { return {}; }
  void build(rl::World& w, const rl::SceneEntry& scene) override {
    if (scene.name != "Full") return;
    for (int i = 0; i < objects; i += kFigure) {
      auto& root = w.createObject("Figure");
      root.setTag("Enemy");
      root.setPosition({static_cast<float>(i % 400), 0, static_cast<float>(i / 400) * 2});
      root.addComponent<rl::Shape>();
      rl::SceneObject* parent = &root;
      for (int k = 1; k < kFigure && i + k < objects; ++k) {
        // Limbs of four bones each from the root.
        if (k % 4 == 1) parent = &root;
        auto& bone = w.createObject("Bone" + std::to_string(k), parent);
        bone.setLocalPosition({0, 0.2f, 0});
        bone.addComponent<rl::Shape>();
        if (colliders && k % 4 == 0) bone.addComponent<rl::SphereCollider>().radius = 0.1f;
        parent = &bone;
      }
    }
  }
  rl::SceneObject* instantiate(rl::World&, const std::string&, rl::Vec3, rl::Quat, std::string* e) override {
    *e = "no templates";
    return nullptr;
  }
  bool hasTemplate(const std::string&) const override { return false; }
};

void closeScene(benchmark::State& state, bool colliders) {
  rl::World world;
  if (colliders) rl::installPhysics(world);
  auto builder = std::make_unique<FigureBuilder>();
  FigureBuilder& b = *builder;
  b.objects = static_cast<int>(state.range(0));
  b.colliders = colliders;
  world.setSceneBuilder(std::move(builder));
  const rl::SceneEntry full{1, "Full", ""}, empty{0, "Empty", ""};
  for (auto _ : state) {
    state.PauseTiming();
    world.openSceneNow(full);
    world.step();
    state.ResumeTiming();
    world.openSceneNow(empty);
  }
}
void BM_CloseScene(benchmark::State& state) {
  closeScene(state, false);
}
void BM_CloseSceneWithColliders(benchmark::State& state) {
  closeScene(state, true);
}
BENCHMARK(BM_CloseScene)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloseSceneWithColliders)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

const bench::Summary summary([](const bench::RunTimes& t) {
  const double c0 = bench::timeOf(t, "BM_ChurnFrame/500"), c1 = bench::timeOf(t, "BM_ChurnFrame/32000");
  const double i0 = bench::timeOf(t, "BM_IdleFrame/500"), i1 = bench::timeOf(t, "BM_IdleFrame/32000");
  if (c0 > 0 && c1 > 0)
    std::printf(
        "churn of %d per frame: %.2f us among 500, %.2f us among 32,000 (idle %.2f, %.2f); ratio %.2f\n",
        kChurn, c0, c1, i0, i1, c1 / c0);
  for (const char* name : {"BM_CloseScene", "BM_CloseSceneWithColliders"}) {
    const double base = bench::timeOf(t, std::string(name) + "/1000");
    if (base <= 0) continue;
    std::printf("%s:", name);
    for (int n : {1000, 4000, 16000}) {
      const double us = bench::timeOf(t, std::string(name) + "/" + std::to_string(n));
      if (us > 0)
        std::printf(" %d objects %.2f ms (per object x%.2f)", n, us / 1e3, (us / n) / (base / 1000));
    }
    std::printf("\n");
  }
});

}  // namespace

// SPDX-License-Identifier: MIT
// Effects and limp bodies, each against a baseline in the same run:
// - a frame of 20 looping emitters holding about 200 particles each, against a plain loop that ages and
//   moves the same number of points the same way;
// - a physics step of 8 ragdolls of the figure (11 jointed bones each) falling onto the ground, against
//   the same 88 bodies falling loose, without joints.
// The ratios are printed at the end (above 1: the subject costs more than its baseline).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/view.h"
#include "platform/core/world.h"
#include "platform/fx/particle_emitter.h"
#include "platform/kit/ragdoll.h"
#include "platform/physics/joints.h"
#include "platform/physics/physics.h"
#include "support/ratio_reporter.h"

namespace {

using rl::Vec3;

constexpr int kEmitters = 20;
constexpr double kFrame = 1.0 / 60;

struct EmitterWorld {
  rl::World w;
  EmitterWorld() {
    for (int i = 0; i < kEmitters; ++i) {
      rl::SceneObject& o = w.createObject("Smoke" + std::to_string(i));
      o.setPosition({static_cast<float>(i) * 3, 0, 0});
      auto& e = o.addComponent<rl::ParticleEmitter>();
      e.setMaxParticles(400);
      e.setRate(100);
      e.setLifetime(2);
      e.speed = 2;
      e.coneAngle = 40;
      e.gravity = -1;
      e.drag = 0.5f;
    }
    for (int i = 0; i < 180; ++i) w.step(kFrame);  // steady: as many born as die each frame
  }
  int live() const {
    int n = 0;
    for (auto* e : w.findComponents<rl::ParticleEmitter>()) n += e->liveCount();
    return n;
  }
};

void BM_EmitterFrame(benchmark::State& state) {
  EmitterWorld ew;
  for (auto _ : state) ew.w.step(kFrame);
  state.counters["particles"] = ew.live();
}
BENCHMARK(BM_EmitterFrame)->Unit(benchmark::kMicrosecond);

struct Point {
  Vec3 pos, vel;
  float age, life;
};

void BM_PlainPointLoop(benchmark::State& state) {
  EmitterWorld ew;
  std::vector<Point> pts;
  for (int i = 0; i < ew.live(); ++i)
    pts.push_back(
        {Vec3(0), Vec3(0.1f * static_cast<float>(i % 7), 2, 0), static_cast<float>(i % 120) / 60, 2});
  const float dt = static_cast<float>(kFrame);
  const float slow = 1 / (1 + 0.5f * dt);
  for (auto _ : state) {
    for (Point& p : pts) {
      p.age += dt;
      if (p.age >= p.life) p.age -= p.life;  // reborn in place: same count every frame
      p.vel = (p.vel + Vec3(0, 1, 0) * dt) * slow;
      p.pos += p.vel * dt;
    }
    benchmark::DoNotOptimize(pts.data());
  }
  state.counters["particles"] = static_cast<double>(pts.size());
}
BENCHMARK(BM_PlainPointLoop)->Unit(benchmark::kMicrosecond);

// The figure's bones, as in content/templates/Figure.json (sizes and places rounded).
rl::SceneObject& bone(rl::World& w, const std::string& name, rl::SceneObject& parent, Vec3 at, Vec3 size,
                      Vec3 offset) {
  rl::SceneObject& b = w.createObject(name, &parent);
  b.setLocalPosition(at);
  auto& s = b.addComponent<rl::Shape>();
  s.primitive = "capsule";
  s.size = size;
  s.offset = offset;
  return b;
}

rl::SceneObject& figure(rl::World& w, Vec3 at) {
  rl::SceneObject& root = w.createObject("Body");
  root.setPosition(at);
  rl::SceneObject& hips = bone(w, "hips", root, {0, 0.98f, 0}, {0.3f, 0.3f, 0.3f}, {0, 0, 0});
  rl::SceneObject& spine = bone(w, "spine", hips, {0, 0.1f, 0}, {0.4f, 0.55f, 0.4f}, {0, 0.3f, 0});
  bone(w, "head", spine, {0, 0.6f, 0}, {0.24f, 0.24f, 0.24f}, {0, 0.14f, 0});
  for (float side : {-1.0f, 1.0f}) {
    const std::string s = side < 0 ? "L" : "R";
    rl::SceneObject& ua =
        bone(w, "upperArm" + s, spine, {side * 0.27f, 0.52f, 0}, {0.11f, 0.32f, 0.11f}, {0, -0.15f, 0});
    bone(w, "lowerArm" + s, ua, {0, -0.31f, 0}, {0.1f, 0.3f, 0.1f}, {0, -0.14f, 0});
    rl::SceneObject& ul =
        bone(w, "upperLeg" + s, hips, {side * 0.1f, -0.06f, 0}, {0.15f, 0.45f, 0.15f}, {0, -0.21f, 0});
    bone(w, "lowerLeg" + s, ul, {0, -0.44f, 0}, {0.13f, 0.42f, 0.13f}, {0, -0.2f, 0});
  }
  return root;
}

struct BodyWorld {
  rl::World w;
  rl::PhysicsModule& phys = rl::installPhysics(w);
  explicit BodyWorld(bool joined) {
    rl::SceneObject& g = w.createObject("Ground");
    g.setPosition({0, -0.5f, 0});
    g.addComponent<rl::BoxCollider>().size = {200, 1, 200};
    for (int i = 0; i < 8; ++i) {
      rl::SceneObject& root = figure(w, {static_cast<float>(i) * 2.5f, 0.3f, 0});
      root.setEulerAngles({20, static_cast<float>(i) * 40, 0});
      root.addComponent<rl::Ragdoll>();
      if (!joined) {
        std::vector<rl::Joint*> joints;
        root.getComponentsInChildren(joints, true);
        for (rl::Joint* j : joints) j->setEnabled(false);
      }
    }
    w.step(rl::World::kPhysicsStep);
  }
};

// Each run starts the fall again, so both measure bodies in motion and in contact, not asleep.
template <bool Joined>
void BM_RagdollStep(benchmark::State& state) {
  std::unique_ptr<BodyWorld> bw;
  int n = 0;
  for (auto _ : state) {
    if (n++ % 100 == 0) {
      state.PauseTiming();
      bw = std::make_unique<BodyWorld>(Joined);
      state.ResumeTiming();
    }
    bw->w.step(rl::World::kPhysicsStep);
  }
}
void BM_RagdollsJoined(benchmark::State& s) {
  BM_RagdollStep<true>(s);
}
void BM_RagdollsLooseBodies(benchmark::State& s) {
  BM_RagdollStep<false>(s);
}
BENCHMARK(BM_RagdollsJoined)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RagdollsLooseBodies)->Unit(benchmark::kMicrosecond);

void ratio(const bench::RunTimes& t, const char* what, const char* a, const char* b) {
  const double x = bench::timeOf(t, a), y = bench::timeOf(t, b);
  if (x >= 0 && y > 0) std::printf("%s: %.2f us / %.2f us = %.2f\n", what, x, y, x / y);
}

const bench::Summary summary([](const bench::RunTimes& t) {
  ratio(t, "emitter frame / plain point loop", "BM_EmitterFrame", "BM_PlainPointLoop");
  ratio(t, "8 ragdolls joined / the same bodies loose", "BM_RagdollsJoined", "BM_RagdollsLooseBodies");
});

}  // namespace

int main(int argc, char** argv) {
  return bench::runBenchmarks(argc, argv);
}

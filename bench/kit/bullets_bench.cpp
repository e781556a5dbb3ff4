// SPDX-License-Identifier: MIT
// Fifty bullets in flight among 200 colliders: the cost of one physics step (one frame of 0.02 s),
// against the 50 bare ray casts of the same segments and against the same frame without bullets.
// Compare them in the same run: bullets - frame only is what the bullets cost, and the casts are
// the floor of that.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/world.h"
#include "platform/kit/kit.h"
#include "platform/physics/physics.h"

namespace {

constexpr int kColliders = 200;
constexpr int kBullets = 50;
constexpr float kSpeed = 600;
constexpr float kStep = kSpeed * static_cast<float>(rl::World::kPhysicsStep);  // 12 m per step
constexpr float kFar = 450;  // a bullet past this starts over from the muzzle

// Boxes the size of a soldier scattered 30 to 400 m ahead in a 60 degree wedge, each a hit receiver
// (a solid collider without one would stop the bullets); some are tagged so the tag filter has work.
struct Field {
  rl::World world;
  rl::PhysicsModule* physics = nullptr;
  std::vector<rl::Vec3> dirs;

  Field() {
    physics = &rl::installPhysics(world);
    rl::Random rnd(7);
    for (int i = 0; i < kColliders; ++i) {
      const float a = glm::radians(rnd.range(-30.0f, 30.0f)), r = rnd.range(30.0f, 400.0f);
      auto& o = world.createObject("Box" + std::to_string(i));
      o.setPosition({std::sin(a) * r, rnd.range(-3.0f, 3.0f), -std::cos(a) * r});
      o.addComponent<rl::BoxCollider>().size = {1, 2, 1};
      o.addComponent<rl::HitReceiver>();
      if (i % 7 == 0) o.setTag("Glass");
    }
    // Directions through the wedge: most of them meet a box or two on the way.
    for (int i = 0; i < kBullets; ++i) {
      const float a = glm::radians(-28.0f + 56.0f * i / (kBullets - 1));
      dirs.push_back(glm::normalize(rl::Vec3(std::sin(a), 0.002f * (i % 5), -std::cos(a))));
    }
    world.step(0.02);
  }
};

// A bullet as a gun fires it: at the muzzle, along the i-th direction, spread along its path so the
// casts are spread over the field as in the baseline.
rl::SceneObject* fireBullet(rl::World& w, rl::Vec3 dir, float along) {
  auto& o = w.createObject("Bullet");
  o.setForward(dir);
  o.setPosition(dir * along);
  auto& b = o.addComponent<rl::KitBullet>();
  b.speed = kSpeed;
  b.lifetime = 0;
  b.maxHits = 1 << 30;  // through every box: all 50 stay in flight
  b.ignoreTags = {"Glass"};
  return &o;
}

void BM_BulletsStep(benchmark::State& state) {
  Field f;
  std::vector<rl::Ref<rl::SceneObject>> bullets;
  for (int i = 0; i < kBullets; ++i)
    bullets.emplace_back(fireBullet(f.world, f.dirs[i], std::fmod(i * 37.0f, kFar)));
  f.world.step(0.02);  // launch
  for (auto& b : bullets)
    if (!b) state.SkipWithError("a bullet stopped");
  for (auto _ : state) {
    f.world.step(0.02);
    // Past the far end a bullet is replaced by a new one from the muzzle, as the guns keep firing.
    for (int i = 0; i < kBullets; ++i)
      if (rl::SceneObject* b = bullets[i].get(); b && glm::length(b->position()) > kFar) {
        f.world.remove(b);
        bullets[i] = fireBullet(f.world, f.dirs[i], 0);
      }
  }
}
BENCHMARK(BM_BulletsStep)->Unit(benchmark::kMicrosecond);

void BM_BareRaycasts(benchmark::State& state) {
  Field f;
  std::vector<float> at(kBullets);
  for (int i = 0; i < kBullets; ++i) at[i] = std::fmod(i * 37.0f, kFar);
  size_t hits = 0;
  for (auto _ : state) {
    for (int i = 0; i < kBullets; ++i) {
      hits += f.physics->raycastAll(f.dirs[i] * at[i], f.dirs[i], kStep, true).size();
      at[i] += kStep;
      if (at[i] > kFar) at[i] = 0;
    }
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(BM_BareRaycasts)->Unit(benchmark::kMicrosecond);

// The frame and the physics world's own step over the same field, without bullets.
void BM_FrameOnly(benchmark::State& state) {
  Field f;
  for (auto _ : state) f.world.step(0.02);
}
BENCHMARK(BM_FrameOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// SPDX-License-Identifier: MIT
// A headless frame with N enemies, N = 10 ... 640: each a figure of 20 objects walking along its
// path, a looping walk clip on ten of its bones, and twelve colliders on the bones, among 100 static
// buildings. Three kinds: hit boxes alone (each collider its own moving object), the same with one ray
// cast across the crowd every frame (so the colliders' poses the physics defers until a query are
// paid for), and hit boxes as the parts of a kinematic body on the root. The baseline in the same run
// is the bare arithmetic of the same figures: the clip's keys sampled and the 20 world matrices
// multiplied out in flat arrays. The summary prints the cost per enemy per frame, that is (frame with
// N - the same frame with no enemies) / N, each size against N = 10, and against the bare figure's.
// The shipped soldier template's variant is in bench/enemies (it needs the game's content).
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/anim.h"
#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "support/ratio_reporter.h"

namespace {

using rl::Quat;
using rl::Vec3;

constexpr double kDt = 1.0 / 60;

struct Bone {
  const char* name;
  int parent;     // index into the table, -1 for the root
  Vec3 at;        // local position
  char collider;  // 'c' capsule, 's' sphere, 'b' box, 0 none
  bool animated;
};

// Root, hips, spine, chest, neck, head; two arms of four; two legs of three.
const std::array<Bone, 20> kBones = {{{"Root", -1, {0, 0, 0}, 0, false},
                                      {"Hips", 0, {0, 1, 0}, 'c', true},
                                      {"Spine", 1, {0, 0.15f, 0}, 'c', true},
                                      {"Chest", 2, {0, 0.2f, 0}, 'b', false},
                                      {"Neck", 3, {0, 0.25f, 0}, 0, false},
                                      {"Head", 4, {0, 0.1f, 0}, 's', false},
                                      {"ShoulderL", 3, {-0.15f, 0.2f, 0}, 0, false},
                                      {"UpperArmL", 6, {-0.1f, 0, 0}, 'c', true},
                                      {"ForeArmL", 7, {-0.28f, 0, 0}, 'c', true},
                                      {"HandL", 8, {-0.25f, 0, 0}, 0, false},
                                      {"ShoulderR", 3, {0.15f, 0.2f, 0}, 0, false},
                                      {"UpperArmR", 10, {0.1f, 0, 0}, 'c', true},
                                      {"ForeArmR", 11, {0.28f, 0, 0}, 'c', true},
                                      {"HandR", 12, {0.25f, 0, 0}, 0, false},
                                      {"UpLegL", 1, {-0.1f, -0.05f, 0}, 'c', true},
                                      {"LegL", 14, {0, -0.45f, 0}, 'c', true},
                                      {"FootL", 15, {0, -0.45f, 0.05f}, 0, false},
                                      {"UpLegR", 1, {0.1f, -0.05f, 0}, 'c', true},
                                      {"LegR", 17, {0, -0.45f, 0}, 'c', true},
                                      {"FootR", 18, {0, -0.45f, 0.05f}, 0, false}}};

std::string pathOf(int i) {
  std::string p;
  for (int b = i; b > 0; b = kBones[b].parent) p = kBones[b].name + (p.empty() ? "" : "/" + p);
  return p;
}

std::shared_ptr<const rl::AnimClip> walkClip() {
  auto clip = std::make_shared<rl::AnimClip>();
  clip->name = "walk";
  clip->duration = 1;
  clip->wrap = rl::WrapMode::Loop;
  for (int b = 1; b < static_cast<int>(kBones.size()); ++b) {
    if (!kBones[b].animated) continue;
    rl::AnimTrack t;
    t.path = pathOf(b);
    for (int k = 0; k < 5; ++k) {
      const float time = k / 4.0f;
      const float swing = 25 * std::sin(time * 6.2832f + static_cast<float>(b));
      t.rotation.push_back({time, rl::quatFromEuler(Vec3(swing, 0, 0))});
    }
    clip->tracks.push_back(std::move(t));
  }
  return clip;
}

// Walks the root back and forth along z, 10 m each way, as a path follower would.
struct Walker : rl::Component {
  float speed = 1.2f;
  float walked = 0;
  void onUpdate() override {
    auto& o = object();
    const float d = speed * static_cast<float>(world().deltaTime());
    walked += d;
    if (walked > 10) {
      walked = 0;
      speed = -speed;
      o.rotate(Vec3(0, 180, 0));
    }
    o.setLocalPosition(o.localPosition() + Vec3(0, 0, d));
  }
};

struct Scene {
  rl::World world;
  std::vector<rl::SceneObject*> roots;

  Scene(int enemies, bool body) {
    rl::installPhysics(world);
    rl::installAnim(world);
    for (int i = 0; i < 100; ++i) {
      auto& b = world.createObject("Building");
      b.setPosition({static_cast<float>(i % 10) * 30 - 150, 5, static_cast<float>(i / 10) * 30 + 40});
      b.addComponent<rl::BoxCollider>().size = {10, 10, 10};
    }
    auto& ground = world.createObject("Ground");
    ground.addComponent<rl::BoxCollider>().size = {2000, 1, 2000};
    ground.setPosition({0, -0.5f, 0});
    const auto clip = walkClip();
    for (int e = 0; e < enemies; ++e) {
      std::array<rl::SceneObject*, 20> objs{};
      for (int i = 0; i < static_cast<int>(kBones.size()); ++i) {
        const Bone& bone = kBones[i];
        auto& o = world.createObject(bone.name, bone.parent < 0 ? nullptr : objs[bone.parent]);
        o.setLocalPosition(bone.at);
        objs[i] = &o;
        if (bone.collider == 'c') {
          auto& c = o.addComponent<rl::CapsuleCollider>();
          c.radius = 0.08f;
          c.height = 0.4f;
        } else if (bone.collider == 's') {
          o.addComponent<rl::SphereCollider>().radius = 0.12f;
        } else if (bone.collider == 'b') {
          o.addComponent<rl::BoxCollider>().size = {0.4f, 0.3f, 0.2f};
        }
      }
      rl::SceneObject& root = *objs[0];
      root.setPosition({static_cast<float>(e % 32) * 3 - 48, 0, static_cast<float>(e / 32) * 3 - 30});
      if (body) root.addComponent<rl::RigidBody>().isKinematic = true;
      auto& player = root.addComponent<rl::ClipPlayer>();
      player.addState("Walk", clip);
      player.play("Walk");
      root.addComponent<Walker>();
      roots.push_back(&root);
    }
    for (int i = 0; i < 3; ++i) world.step(kDt);
  }
};

void enemyFrame(benchmark::State& state, bool body, bool ray) {
  Scene s(static_cast<int>(state.range(0)), body);
  rl::PhysicsModule* physics = s.world.module<rl::PhysicsModule>();
  size_t hits = 0;
  for (auto _ : state) {
    s.world.step(kDt);
    // Along the first row of walkers, at hip height, as a shot across them would go.
    if (ray) hits += physics->raycastAll({-60, 1, -30}, {1, 0, 0}, 200).size();
  }
  benchmark::DoNotOptimize(hits);
  state.counters["objects"] = static_cast<double>(s.world.allObjects().size());
}
void BM_EnemyFrame(benchmark::State& state) {
  enemyFrame(state, false, false);
}
void BM_EnemyFrameRay(benchmark::State& state) {
  enemyFrame(state, false, true);
}
void BM_EnemyFrameBody(benchmark::State& state) {
  enemyFrame(state, true, false);
}

// The same figures as bare arithmetic: the walk clip's keys sampled, the root walked, and every bone's
// world matrix worked out from its parent's, in flat arrays.
void BM_BareFigures(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const auto clip = walkClip();
  struct Figure {
    std::array<Quat, 20> rot;
    std::array<glm::mat4, 20> world;
    float z = 0, speed = 1.2f, walked = 0;
  };
  std::vector<Figure> figures(static_cast<size_t>(n));
  for (Figure& f : figures) f.rot.fill(Quat(1, 0, 0, 0));
  // Which bone each track drives.
  std::vector<int> boneOf;
  for (int b = 1; b < static_cast<int>(kBones.size()); ++b)
    if (kBones[b].animated) boneOf.push_back(b);
  double t = 0;
  for (auto _ : state) {
    t += kDt;
    const float at = static_cast<float>(std::fmod(t, 1.0));
    for (Figure& f : figures) {
      for (size_t k = 0; k < clip->tracks.size(); ++k) {
        const auto& keys = clip->tracks[k].rotation;
        size_t i = 0;
        while (i + 2 < keys.size() && keys[i + 1].time <= at) ++i;
        const float u = (at - keys[i].time) / (keys[i + 1].time - keys[i].time);
        f.rot[static_cast<size_t>(boneOf[k])] = glm::slerp(keys[i].value, keys[i + 1].value, u);
      }
      const float d = f.speed * static_cast<float>(kDt);
      f.walked += d;
      if (f.walked > 10) {
        f.walked = 0;
        f.speed = -f.speed;
      }
      f.z += d;
      for (size_t b = 0; b < kBones.size(); ++b) {
        const Vec3 local = b == 0 ? Vec3(0, 0, f.z) : kBones[b].at;
        const glm::mat4 m = glm::translate(glm::mat4(1), local) * glm::mat4_cast(f.rot[b]);
        f.world[b] = kBones[b].parent < 0 ? m : f.world[static_cast<size_t>(kBones[b].parent)] * m;
      }
    }
    benchmark::DoNotOptimize(figures.data());
    benchmark::ClobberMemory();
  }
}
void sizes(benchmark::internal::Benchmark* b) {
  b->Arg(0);
  for (int n = 10; n <= 640; n *= 2) b->Arg(n);
  b->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_EnemyFrame)->Apply(sizes);
BENCHMARK(BM_EnemyFrameRay)->Apply(sizes);
BENCHMARK(BM_EnemyFrameBody)->Apply(sizes);
BENCHMARK(BM_BareFigures)->Apply(sizes);

const bench::Summary summary([](const bench::RunTimes& t) {
  for (const char* name : {"BM_EnemyFrame", "BM_EnemyFrameRay", "BM_EnemyFrameBody", "BM_BareFigures"}) {
    const double empty = bench::timeOf(t, std::string(name) + "/0");
    const double at10 = bench::timeOf(t, std::string(name) + "/10");
    if (empty < 0 || at10 < 0) continue;
    const double per10 = (at10 - empty) / 10;
    std::printf("%s (empty frame %.2f us), us per enemy per frame:", name, empty);
    for (int n = 10; n <= 640; n *= 2) {
      const double us = bench::timeOf(t, std::string(name) + "/" + std::to_string(n));
      if (us < 0) continue;
      const double per = (us - empty) / n;
      std::printf(" %d: %.3f (x%.2f)", n, per, per10 > 0 ? per / per10 : 0.0);
      const double bare = bench::timeOf(t, "BM_BareFigures/" + std::to_string(n)),
                   bare0 = bench::timeOf(t, "BM_BareFigures/0");
      if (bare > bare0 && bare0 >= 0 && std::string(name) != "BM_BareFigures")
        std::printf(" [x%.0f bare]", per / ((bare - bare0) / n));
    }
    std::printf("\n");
  }
});

}  // namespace

// A headless frame with N enemies, N = 10 ... 640: each a figure of 20 objects walking along its
// path, a looping walk clip on ten of its bones, and twelve colliders on the bones, among 100 static
// buildings. Two kinds: hit boxes alone (each collider its own moving object) and hit boxes as the
// parts of a kinematic body on the root. The summary prints the cost per enemy per frame, that is
// (frame with N - the same frame with no enemies) / N, and each size against N = 10.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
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

void enemyFrame(benchmark::State& state, bool body) {
  Scene s(static_cast<int>(state.range(0)), body);
  for (auto _ : state) s.world.step(kDt);
  state.counters["objects"] = static_cast<double>(s.world.allObjects().size());
}
void BM_EnemyFrame(benchmark::State& state) {
  enemyFrame(state, false);
}
void BM_EnemyFrameBody(benchmark::State& state) {
  enemyFrame(state, true);
}
void sizes(benchmark::internal::Benchmark* b) {
  b->Arg(0);
  for (int n = 10; n <= 640; n *= 2) b->Arg(n);
  b->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_EnemyFrame)->Apply(sizes);
BENCHMARK(BM_EnemyFrameBody)->Apply(sizes);

const bench::Summary summary([](const bench::RunTimes& t) {
  for (const char* name : {"BM_EnemyFrame", "BM_EnemyFrameBody"}) {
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
    }
    std::printf("\n");
  }
});

}  // namespace

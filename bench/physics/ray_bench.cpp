// SPDX-License-Identifier: MIT
// A ray cast (every hit, nearest first) among 200 capsule and box colliders in a seeded random layout,
// through the physics world, against a brute-force loop of closed-form tests over the same shapes.
// Both run in the same process on the same rays; the ratio brute force / physics world is printed at
// the end (above 1: the physics world is faster).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/physics/physics.h"
#include "platform/physics/ray_shapes.h"
#include "support/ratio_reporter.h"

namespace {

using rl::Quat;
using rl::Vec3;

constexpr int kShapes = 200;
constexpr int kRays = 1024;
constexpr float kLength = 300;

struct ShapeDesc {
  bool isBox;
  Vec3 pos;
  Quat rot;
  Vec3 half;     // box
  float radius;  // capsule
  float height;  // capsule, end to end, along its local y
};

struct Ray {
  Vec3 origin, dir;
};

struct Hit {
  int shape;
  float distance;
};

// Buildings and soldiers over a 120 m square, seen from a tower at one edge.
struct Layout {
  std::vector<ShapeDesc> shapes;
  std::vector<Ray> rays;

  Layout() {
    std::mt19937 rng(2024);
    std::uniform_real_distribution<float> u(0, 1);
    for (int i = 0; i < kShapes; ++i) {
      ShapeDesc s{};
      s.isBox = i % 2 == 0;
      s.pos = Vec3((u(rng) - 0.5f) * 120, u(rng) * 6, (u(rng) - 0.5f) * 120 - 20);
      const float yaw = u(rng) * 360, tilt = s.isBox ? (u(rng) - 0.5f) * 20 : (u(rng) - 0.5f) * 60;
      s.rot = rl::quatFromEuler(Vec3(tilt, yaw, 0));
      s.half = Vec3(1 + u(rng) * 5, 1 + u(rng) * 6, 1 + u(rng) * 5);
      s.radius = 0.25f + u(rng) * 0.2f;
      s.height = 1.5f + u(rng) * 0.5f;
      shapes.push_back(s);
    }
    const Vec3 tower(0, 15, 50);
    for (int i = 0; i < kRays; ++i) {
      const Vec3 target((u(rng) - 0.5f) * 120, u(rng) * 8, (u(rng) - 0.5f) * 120 - 20);
      rays.push_back({tower, glm::normalize(target - tower)});
    }
  }
};

const Layout& layout() {
  static const Layout l;
  return l;
}

void bruteForce(const Layout& l, const Ray& r, std::vector<Hit>& out) {
  out.clear();
  for (int i = 0; i < static_cast<int>(l.shapes.size()); ++i) {
    const ShapeDesc& s = l.shapes[static_cast<size_t>(i)];
    std::optional<rl::ShapeHit> t;
    if (s.isBox) {
      t = rl::rayBox(r.origin, r.dir, s.pos, s.rot, s.half);
    } else {
      const Vec3 axis = s.rot * Vec3(0, s.height / 2 - s.radius, 0);
      t = rl::rayCapsule(r.origin, r.dir, s.pos - axis, s.pos + axis, s.radius);
    }
    if (t && t->distance <= kLength) out.push_back({i, t->distance});
  }
  std::sort(out.begin(), out.end(), [](const Hit& a, const Hit& b) { return a.distance < b.distance; });
}

// The same shapes as colliders in a world.
struct PhysicsScene {
  rl::World world;
  rl::PhysicsModule& phys = rl::installPhysics(world);
  std::map<const rl::SceneObject*, int> index;

  PhysicsScene() {
    const Layout& l = layout();
    for (int i = 0; i < static_cast<int>(l.shapes.size()); ++i) {
      const ShapeDesc& s = l.shapes[static_cast<size_t>(i)];
      rl::SceneObject& o = world.createObject("s" + std::to_string(i));
      o.setPositionAndRotation(s.pos, s.rot);
      if (s.isBox) {
        o.addComponent<rl::BoxCollider>().size = s.half * 2.0f;
      } else {
        auto& c = o.addComponent<rl::CapsuleCollider>();
        c.radius = s.radius;
        c.height = s.height;
        c.direction = 1;
      }
      index[&o] = i;
    }
    world.step();
  }
};

PhysicsScene& scene() {
  static PhysicsScene s;
  return s;
}

void BM_RaycastAllPhysicsWorld(benchmark::State& state) {
  PhysicsScene& s = scene();
  const Layout& l = layout();
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    const Ray& r = l.rays[i++ % l.rays.size()];
    auto h = s.phys.raycastAll(r.origin, r.dir, kLength);
    hits += h.size();
    benchmark::DoNotOptimize(h.data());
  }
  state.counters["hits_per_cast"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RaycastAllPhysicsWorld)->Unit(benchmark::kMicrosecond);

void BM_RaycastAllBruteForce(benchmark::State& state) {
  const Layout& l = layout();
  std::vector<Hit> out;
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    bruteForce(l, l.rays[i++ % l.rays.size()], out);
    hits += out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["hits_per_cast"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RaycastAllBruteForce)->Unit(benchmark::kMicrosecond);

// Before timing: the two must find the same shapes in the same order, or the comparison means nothing.
int countDisagreements() {
  PhysicsScene& s = scene();
  const Layout& l = layout();
  std::vector<Hit> want;
  int bad = 0;
  for (const Ray& r : l.rays) {
    bruteForce(l, r, want);
    auto got = s.phys.raycastAll(r.origin, r.dir, kLength);
    bool same = got.size() == want.size();
    for (size_t k = 0; same && k < got.size(); ++k)
      same = s.index[got[k].object.get()] == want[k].shape &&
             std::abs(got[k].distance - want[k].distance) < 0.02f;
    if (!same) ++bad;
  }
  return bad;
}

// After the usual table: the ratio of the two mean times per cast.
const bench::Summary summary([](const bench::RunTimes& t) {
  const double w = bench::timeOf(t, "BM_RaycastAllPhysicsWorld"),
               b = bench::timeOf(t, "BM_RaycastAllBruteForce");
  if (w > 0 && b >= 0)
    std::printf("ray cast among %d shapes: physics world %.2f us, brute force %.2f us, ratio %.2f\n", kShapes,
                w, b, b / w);
});

}  // namespace

int main(int argc, char** argv) {
  return bench::runBenchmarks(argc, argv, [] {
    const int bad = countDisagreements();
    std::printf("rays where the physics world and the closed-form tests disagree: %d of %d\n", bad, kRays);
  });
}

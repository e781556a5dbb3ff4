// SPDX-License-Identifier: MIT
// 200 jointed figures of 12 bones, each with a ClipPlayer over three clips that animate every bone's
// position and rotation, cross-fading from one clip to the next every 40 frames (staggered, so a
// steady share of the figures is mid-fade). World::step against a baseline doing the same pose math
// (the same key sampling, fades and weighted blend) in a plain loop over arrays. Compare the two
// us_per_frame figures of one run.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/anim.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

namespace {

using rl::Quat;
using rl::Vec3;

constexpr int kFigures = 200;
constexpr int kBones = 12;
constexpr int kClips = 3;
constexpr int kKeys = 5;
constexpr int kFadeEvery = 40;
constexpr float kFade = 0.25f;
constexpr double kDt = 1.0 / 60;

// Bone paths of a figure: a spine chain with arms, legs and a head, as the soldiers are built.
const std::array<const char*, kBones> kPaths = {"Hips",
                                                "Hips/Spine",
                                                "Hips/Spine/Chest",
                                                "Hips/Spine/Chest/Head",
                                                "Hips/Spine/Chest/ArmL",
                                                "Hips/Spine/Chest/ArmL/HandL",
                                                "Hips/Spine/Chest/ArmR",
                                                "Hips/Spine/Chest/ArmR/HandR",
                                                "Hips/LegL",
                                                "Hips/LegL/FootL",
                                                "Hips/LegR",
                                                "Hips/LegR/FootR"};

std::vector<std::shared_ptr<const rl::AnimClip>> makeClips() {
  std::vector<std::shared_ptr<const rl::AnimClip>> clips;
  for (int c = 0; c < kClips; ++c) {
    auto clip = std::make_shared<rl::AnimClip>();
    clip->name = "clip" + std::to_string(c);
    clip->duration = 0.8f + 0.3f * c;
    clip->wrap = rl::WrapMode::Loop;
    for (int b = 0; b < kBones; ++b) {
      rl::AnimTrack t;
      t.path = kPaths[b];
      for (int k = 0; k < kKeys; ++k) {
        const float time = clip->duration * k / (kKeys - 1);
        const float s = std::sin(static_cast<float>(k + b + c));
        t.position.push_back({time, Vec3(0.01f * s, 0.1f * b, 0.02f * c)});
        t.rotation.push_back({time, rl::quatFromEuler(Vec3(20 * s, 10.0f * c, 5.0f * b))});
      }
      clip->tracks.push_back(std::move(t));
    }
    clips.push_back(std::move(clip));
  }
  return clips;
}

const char* stateName(int c) {
  static const char* names[kClips] = {"Idle", "Walk", "Aim"};
  return names[c];
}

void BM_WorldStepFigures(benchmark::State& state) {
  const auto clips = makeClips();
  rl::World world;
  std::vector<rl::ClipPlayer*> players;
  for (int f = 0; f < kFigures; ++f) {
    auto& root = world.createObject("Figure" + std::to_string(f));
    for (const char* path : kPaths) {
      std::string p(path);
      const size_t slash = p.rfind('/');
      rl::SceneObject* parent = slash == std::string::npos ? &root : root.findChild(p.substr(0, slash));
      world.createObject(slash == std::string::npos ? p : p.substr(slash + 1), parent);
    }
    auto& player = root.addComponent<rl::ClipPlayer>();
    for (int c = 0; c < kClips; ++c) player.addState(stateName(c), clips[c]);
    player.play(stateName(f % kClips));
    players.push_back(&player);
  }
  world.step();
  uint64_t frame = 0;
  for (auto _ : state) {
    for (int f = 0; f < kFigures; ++f)
      if ((frame + f) % kFadeEvery == 0)
        players[f]->crossFade(stateName(static_cast<int>((frame + f) / kFadeEvery + f) % kClips), kFade);
    world.step(kDt);
    ++frame;
  }
  benchmark::DoNotOptimize(world.find("Figure0")->findChild("Hips")->localPosition());
}
BENCHMARK(BM_WorldStepFigures)->Unit(benchmark::kMicrosecond);

// The same work without the engine: states, fades and the blend over flat arrays of bone transforms.
void BM_PlainPoseLoop(benchmark::State& state) {
  const auto clips = makeClips();
  struct St {
    double time = 0, weight = 0, target = 0, rate = 0;
    bool playing = false;
  };
  struct Fig {
    std::array<St, kClips> st;
    std::array<Vec3, kBones> pos{}, restPos{};
    std::array<Quat, kBones> rot{}, restRot{};
  };
  std::vector<Fig> figs(kFigures);
  for (int f = 0; f < kFigures; ++f) {
    auto& s = figs[f].st[f % kClips];
    s.playing = true;
    s.weight = s.target = 1;
    figs[f].rot.fill(Quat(1, 0, 0, 0));
    figs[f].restRot.fill(Quat(1, 0, 0, 0));
  }
  uint64_t frame = 0;
  for (auto _ : state) {
    for (int f = 0; f < kFigures; ++f) {
      Fig& g = figs[f];
      if ((frame + f) % kFadeEvery == 0) {
        const int to = static_cast<int>((frame + f) / kFadeEvery + f) % kClips;
        for (int c = 0; c < kClips; ++c) {
          St& s = g.st[c];
          if (c == to) {
            if (!s.playing) s = St{0, 0, 0, 0, true};
            s.target = 1;
            s.rate = s.weight < 1 ? 1 / kFade : 0;
          } else if (s.playing) {
            s.target = 0;
            s.rate = 1 / kFade;
          }
        }
      }
      for (auto& s : g.st)
        if (s.playing) s.time += kDt;
      for (auto& s : g.st) {
        if (!s.playing || s.rate <= 0) continue;
        s.weight = s.weight < s.target ? std::min(s.weight + s.rate * kDt, s.target)
                                       : std::max(s.weight - s.rate * kDt, s.target);
        if (std::abs(s.weight - s.target) <= 1e-6) {
          s.weight = s.target;
          s.rate = 0;
          if (s.target <= 0) s = St{};
        }
      }
      std::array<rl::Vec4, kBones> accP{}, accR{};
      float total = 0;
      for (int c = 0; c < kClips; ++c) {
        const St& s = g.st[c];
        if (!s.playing || s.weight <= 0) continue;
        const float w = static_cast<float>(s.weight);
        total += w;
        const float t = clips[c]->clipTime(s.time);
        for (int b = 0; b < kBones; ++b) {
          const rl::AnimTrack& tr = clips[c]->tracks[b];
          accP[b] += rl::Vec4(rl::AnimTrack::sample(tr.position, t), 0) * w;
          Quat q = rl::AnimTrack::sample(tr.rotation, t);
          if (glm::dot(q, g.restRot[b]) < 0) q = -q;
          accR[b] += rl::Vec4(q.x, q.y, q.z, q.w) * w;
        }
      }
      if (total <= 0) continue;
      const float rest = total < 1 ? 1 - total : 0;
      const float scale = total > 1 ? 1 / total : 1;
      for (int b = 0; b < kBones; ++b) {
        g.pos[b] = Vec3(accP[b]) * scale + g.restPos[b] * rest;
        const rl::Vec4 r =
            accR[b] * scale + rl::Vec4(g.restRot[b].x, g.restRot[b].y, g.restRot[b].z, g.restRot[b].w) * rest;
        const float len = glm::length(r);
        g.rot[b] = Quat(r.w / len, r.x / len, r.y / len, r.z / len);
      }
    }
    ++frame;
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(figs[0].pos[0]);
}
BENCHMARK(BM_PlainPoseLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

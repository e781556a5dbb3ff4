// SPDX-License-Identifier: MIT
#pragma once
// Clips built in code and a small figure to animate: a root with a "Bolt" child and "Arm/Hand".
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/anim/anim.h"
#include "platform/core/log.h"
#include "platform/core/world.h"

namespace rl::test {

inline constexpr double kFrame = 1.0 / 60.0;

inline std::string fixtureDir() {
  return std::string(RL_SOURCE_DIR) + "/tests/platform/anim/fixtures";
}

inline std::shared_ptr<const AnimClip> makeClip(float duration, WrapMode wrap, std::vector<AnimTrack> tracks,
                                                std::string name = "clip") {
  auto c = std::make_shared<AnimClip>();
  c->name = std::move(name);
  c->duration = duration;
  c->wrap = wrap;
  c->tracks = std::move(tracks);
  return c;
}

inline AnimTrack positionTrack(std::string path, std::vector<Vec3Key> keys) {
  AnimTrack t;
  t.path = std::move(path);
  t.position = std::move(keys);
  return t;
}

// A track holding one position for the whole clip.
inline AnimTrack holdAt(std::string path, Vec3 p) {
  return positionTrack(std::move(path), {{0, p}});
}

inline AnimTrack rollTrack(std::string path, std::vector<std::pair<float, float>> timeDegrees) {
  AnimTrack t;
  t.path = std::move(path);
  for (auto [time, deg] : timeDegrees) t.rotation.push_back({time, quatFromEuler(Vec3(0, 0, deg))});
  return t;
}

// Roll angle in degrees about Z, from -180 to 180.
inline float rollOf(Quat q) {
  float z = eulerFromQuat(q).z;
  return z > 180 ? z - 360 : z;
}

struct Figure {
  std::shared_ptr<MemoryLogSink> log = std::make_shared<MemoryLogSink>();
  World world;
  SceneObject* root = nullptr;
  SceneObject* bolt = nullptr;
  SceneObject* hand = nullptr;

  Figure() : world(WorldConfig{1, kFrame, fixtureDir()}) {
    world.log().addSink(log);
    root = &world.createObject("Figure");
    bolt = &world.createObject("Bolt", root);
    auto& arm = world.createObject("Arm", root);
    hand = &world.createObject("Hand", &arm);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.step();
  }
  bool logged(const std::string& text) const {
    for (const auto& l : log->lines())
      if (l.text.find(text) != std::string::npos) return true;
    return false;
  }
};

}  // namespace rl::test

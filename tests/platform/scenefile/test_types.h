// SPDX-License-Identifier: MIT
#pragma once
// Small component types with one setting of every kind, registered by the tests themselves.
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/scenefile/scenefile.h"

namespace rl::test {

class Sight : public Component {
 public:
  float zoom = 1;
};
class BigSight : public Sight {};

class Gun : public Component {
 public:
  float FireRate = 1;
  int Ammo = 0;
  Ref<Sight> sight;
  TemplateRef Bullets;
  ClipRef BoltClip;
  SoundRef Shot;
  int fired = 0;
  void Fire() { ++fired; }
  void Reload(int n) { Ammo += n; }
};

class Probe : public Component {
 public:
  bool flag = false;
  int count = 0;
  float speed = 0;
  std::string label;
  Vec3 offset{0};
  Color tint;
  Ref<SceneObject> target;
  Ref<Gun> gun;
  TemplateRef bullet;
  std::vector<int> steps;
  std::vector<Ref<SceneObject>> targets;
  Binding press;
  // What the creation hook saw.
  bool created = false;
  std::string targetAtCreate;
  Gun* gunAtCreate = nullptr;
  void onCreate() override {
    created = true;
    targetAtCreate = target ? target->path() : "(none)";
    gunAtCreate = gun.get();
  }
};

inline void registerTestTypes() {
  auto& r = Registry::global();
  r.add<Sight>("Sight").setting("zoom", &Sight::zoom);
  r.add<BigSight>("BigSight").setting("zoom", &BigSight::zoom);
  r.add<Gun>("Gun")
      .setting("FireRate", &Gun::FireRate)
      .setting("Ammo", &Gun::Ammo)
      .setting("sight", &Gun::sight)
      .setting("Bullets", &Gun::Bullets)
      .setting("BoltClip", &Gun::BoltClip)
      .setting("Shot", &Gun::Shot)
      .op("Fire", &Gun::Fire)
      .op("Reload", &Gun::Reload);
  r.add<Probe>("Probe")
      .setting("flag", &Probe::flag)
      .setting("count", &Probe::count)
      .setting("speed", &Probe::speed)
      .setting("label", &Probe::label)
      .setting("offset", &Probe::offset)
      .setting("tint", &Probe::tint)
      .setting("target", &Probe::target)
      .setting("gun", &Probe::gun)
      .setting("bullet", &Probe::bullet)
      .setting("steps", &Probe::steps)
      .setting("targets", &Probe::targets)
      .setting("press", &Probe::press);
}

inline std::string fixtureContent() {
  return std::string(RL_SOURCE_DIR) + "/tests/platform/scenefile/fixtures/content";
}

// A private, writable copy of the fixture content.
inline std::filesystem::path scratchContent(const std::string& name) {
  namespace fs = std::filesystem;
  // One folder per process: CTest runs the cases of this file in parallel processes.
  const fs::path dir =
      fs::path(RL_BINARY_DIR) / "scenefile-scratch" / (name + "-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir.parent_path());
  fs::copy(fixtureContent(), dir, fs::copy_options::recursive);
  return dir;
}

inline void writeFile(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

}  // namespace rl::test

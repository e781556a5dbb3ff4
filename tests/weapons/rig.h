// SPDX-License-Identifier: MIT
#pragma once
// A small headless world for the weapon tests: a player with a first-person controller, a view camera
// and one or more guns whose animation states are built in code (no clip files), plus templates built
// in code, so each test shows exactly what the gun does with them.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/anim.h"
#include "platform/audio/audio.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/kit/kit.h"
#include "platform/physics/physics.h"
#include "platform/ui/ui.h"
#include "support/support.h"
#include "weapons/weapons.h"

namespace rl::test {

inline std::shared_ptr<const AnimClip> emptyClip(const std::string& name, float duration, WrapMode wrap) {
  auto c = std::make_shared<AnimClip>();
  c->name = name;
  c->duration = duration;
  c->wrap = wrap;
  return c;
}

struct GunParts {
  bool anim = true;
  bool boltState = true;
  bool reloadState = true;
  bool audio = true;
};

class WeaponWorld : public ::testing::Test {
 protected:
  // 1/8 s frames: game times, fire rates and clip fractions are exact in binary.
  static constexpr double kDt = 0.125;

  WeaponWorld() : w(config()) {}

  static WorldConfig config() {
    WorldConfig c;
    c.frameTime = kDt;
    c.contentDir = std::string(RL_SOURCE_DIR) + "/content";
    return c;
  }

  void SetUp() override {
    ZoomController::value(w) = ZoomController::kNoZoom;  // as a mission scene's zoom controller leaves it
    installModules(w, kInput | kPhysics | kUi | kAudio);
    audio = w.module<AudioModule>();
    templates = &installFakeScenes(w);
    templates->templates["Bullet"] = [](SceneObject&) {};
    templates->templates["Case"] = [](SceneObject& o) {
      o.addComponent<RigidBody>().mass = 0.02f;
      o.addComponent<BoxCollider>().size = Vec3(0.01f, 0.04f, 0.01f);
    };
  }

  // Player > View (camera) > guns. Nothing is created until the batch ends.
  void buildPlayer(bool withMotor = true) {
    w.beginBatch();
    player = &w.createObject("Player");
    player->setTag("Player");
    view = &w.createObject("View", player);
    camera = &view->addComponent<Camera>();
    camera->fieldOfView = 60;
    if (withMotor) {
      motor = &player->addComponent<FirstPersonController>();
      motor->cameraObject = view;
    }
  }
  Gun& addGun(const std::string& name, GunParts parts = {}) {
    SceneObject& o = w.createObject(name, view);
    o.setLocalPosition(Vec3(0.2f, -0.2f, -0.5f));
    Gun& g = o.addComponent<Gun>();
    g.NormalCamera = camera;
    g.SoundGunFire = {"gunshot"};
    g.SoundBoltStart = {"bolt_start"};
    g.SoundBoltEnd = {"bolt_end"};
    g.SoundReloadStart = {"reload_start"};
    g.SoundReloadEnd = {"reload_end"};
    if (parts.anim) {
      auto& p = o.addComponent<ClipPlayer>();
      p.addState("Idle", emptyClip("RifleIdle", 1, WrapMode::Loop));
      p.addState("Shoot", emptyClip("RifleShoot", 0.25f, WrapMode::Clamp));
      if (parts.boltState) p.addState("Bolt", emptyClip("RifleBolt", 1, WrapMode::Clamp));
      if (parts.reloadState) p.addState("Reload", emptyClip("RifleReload", 1, WrapMode::Clamp));
    }
    if (parts.audio) o.addComponent<AudioSource>();
    guns.push_back(&g);
    return g;
  }
  void endBuild() { w.endBatch(); }

  // The usual rig: one gun, built and created (not yet started).
  Gun& rig(GunParts parts = {}, bool withMotor = true) {
    buildPlayer(withMotor);
    Gun& g = addGun("Rifle", parts);
    endBuild();
    return g;
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) w.step();
  }

  int countNamed(const std::string& name) const {
    int n = 0;
    for (SceneObject* o : w.allObjects())
      if (o->name() == name && !o->removing()) ++n;
    return n;
  }
  std::vector<std::string> soundsPlayed() {
    std::vector<std::string> out;
    for (auto& p : audio->takePlayed()) out.push_back(p.clip);
    return out;
  }
  NullAudioBackend& backend() { return static_cast<NullAudioBackend&>(audio->backend()); }

  World w;
  AudioModule* audio = nullptr;
  FakeScenes* templates = nullptr;
  SceneObject* player = nullptr;
  SceneObject* view = nullptr;
  Camera* camera = nullptr;
  FirstPersonController* motor = nullptr;
  std::vector<Gun*> guns;
};

}  // namespace rl::test

// SPDX-License-Identifier: MIT
#pragma once
// A headless world for the enemy tests: physics, audio (recorded), animation and input, templates
// made by functions (a batch per copy, as the real builder does), and the shapes the tests reuse: an
// enemy with its sound, state machine and hit zones, a dead body of named bones, a kit bullet.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "enemies/enemies.h"
#include "platform/anim/anim.h"
#include "platform/audio/audio.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/kit/kit.h"
#include "platform/nav/nav.h"
#include "platform/paths/paths.h"
#include "platform/physics/physics.h"
#include "state/level_manager.h"

namespace rl::test {

class FunctionTemplates : public SceneBuilder {
 public:
  using Make = std::function<void(SceneObject&)>;
  std::map<std::string, Make> makers;
  std::vector<std::string> spawned;

  std::vector<std::string> check(World&, const SceneEntry&) override { return {}; }
  void build(World&, const SceneEntry&) override {}
  SceneObject* instantiate(World& w, const std::string& name, Vec3 pos, Quat rot,
                           std::string* error) override {
    auto it = makers.find(name);
    if (it == makers.end()) {
      if (error) *error = "no template " + name;
      return nullptr;
    }
    w.beginBatch();
    SceneObject& o = w.createObject(name);
    o.setPositionAndRotation(pos, rot);
    it->second(o);
    w.endBatch();
    spawned.push_back(name);
    return &o;
  }
  bool hasTemplate(const std::string& name) const override { return makers.count(name) > 0; }
  int count(const std::string& name) const {
    int n = 0;
    for (const auto& s : spawned) n += s == name;
    return n;
  }
};

class EnemyWorld : public ::testing::Test {
 protected:
  // 1/50 s frames: one physics step a frame.
  static constexpr double kDt = 0.02;

  EnemyWorld() { fresh(); }

  // A new world, with clean game state (tables of cases start each case afresh).
  void fresh(const std::string& sceneName = "Test") {
    world.reset();
    WorldConfig cfg;
    cfg.frameTime = kDt;
    cfg.seed = 7;
    cfg.contentDir = std::string(RL_SOURCE_DIR) + "/content";
    world = std::make_unique<World>(cfg);
    installInput(*world);
    physics = &installPhysics(*world);
    auto b = std::make_unique<NullAudioBackend>();
    backend = b.get();
    installAudio(*world, std::move(b));
    installAnim(*world);
    installEnemies(*world);
    nav = &installNav(*world);
    auto t = std::make_unique<FunctionTemplates>();
    templates = t.get();
    world->setSceneBuilder(std::move(t));
    SceneEntry scene;
    scene.index = 3;
    scene.name = sceneName;
    world->openSceneNow(scene);
    templates->makers["Fire"] = [](SceneObject&) {};
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) world->step();
  }
  void seconds(double s) { frames(static_cast<int>(s / kDt + 0.5)); }

  SceneObject& make(const std::string& name, SceneObject* parent = nullptr, Vec3 pos = Vec3(0)) {
    SceneObject& o = world->createObject(name, parent);
    o.setLocalPosition(pos);
    return o;
  }

  struct EnemyParts {
    bool sound;
    bool machine;
  };
  static constexpr EnemyParts kAllParts{true, true};
  // An enemy object with a StatusGame (created inside a batch, so the parts are there at creation):
  // its sound "impact" and a state machine with root motion on.
  StatusGame& enemy(const std::string& name, EnemyParts parts = kAllParts, Vec3 pos = Vec3(0)) {
    world->beginBatch();
    SceneObject& o = make(name, nullptr, pos);
    if (parts.sound) o.addComponent<AudioSource>().clip = SoundRef{"impact"};
    if (parts.machine) o.addComponent<StateMachine>().setRootMotion(true);
    auto& s = o.addComponent<StatusGame>();
    world->endBatch();
    return s;
  }

  // A straight path along -Z from the origin, `length` metres, waypoints every 10 m.
  WaypointPath& path(float length = 30) {
    SceneObject& o = make("Path");
    for (int i = 0; i * 10 <= length; ++i) make("W" + std::to_string(i), &o, Vec3(0, 0, -10.0f * i));
    return o.addComponent<WaypointPath>();
  }
  // The helicopters' failure trigger: a 20 m trigger box at `at`.
  SceneObject& failureTrigger(Vec3 at) {
    SceneObject& trigger = make("Failure", nullptr, at);
    auto& box = trigger.addComponent<BoxCollider>();
    box.size = Vec3(20, 20, 20);
    box.isTrigger = true;
    trigger.addComponent<LevelFailureForHeli>();
    return trigger;
  }
  // Puts the enemy on the path with the loop type (before its first frame).
  PathFollower& follow(SceneObject& enemy, WaypointPath& p, const std::string& loop, float speed = 10) {
    auto& f = enemy.addComponent<PathFollower>();
    f.path = &p;
    f.loopType = loop;
    f.speed = speed;
    return f;
  }

  // Sounds played so far, by clip name.
  int played(const std::string& clip) const {
    int n = 0;
    for (const auto& p : backend->plays()) n += p.clip == clip;
    return n;
  }

  // A bullet at `from` flying along `dir` (it launches at its first frame).
  KitBullet& bullet(Vec3 from, Vec3 dir, int damage = 34, float speed = 200) {
    SceneObject& o = make("Bullet", nullptr, from);
    o.setForward(dir);
    auto& b = o.addComponent<KitBullet>();
    b.speed = speed;
    b.gravity = 0;
    b.damage = damage;
    return b;
  }

  std::unique_ptr<World> world;
  PhysicsModule* physics = nullptr;
  NavModule* nav = nullptr;
  NullAudioBackend* backend = nullptr;
  FunctionTemplates* templates = nullptr;
};

}  // namespace rl::test

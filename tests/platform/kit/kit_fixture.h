// SPDX-License-Identifier: MIT
#pragma once
// A headless world with the modules the kit uses, templates that are empty objects by name,
// a gun that records what the handler asks of it, and a receiver that records its hits.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/kit/kit.h"
#include "platform/physics/physics.h"
#include "platform/ui/ui.h"
#include "support/support.h"

namespace rl::test {

// Records each call as "<object>:<what>" into a log shared by all guns of a test.
class RecordingGun : public KitWeapon {
 public:
  std::vector<std::string>* calls = nullptr;
  Camera* camera = nullptr;
  float fov = 0;

  void SetActive(bool active) override {
    note(active ? "on" : "off");
    object().setActive(active);
  }
  void Shoot() override { note("shoot"); }
  void Reload() override { note("reload"); }
  void ZoomDelta(int plus) override { note("zoom" + std::to_string(plus)); }
  void toggleZoom() override { note("toggle"); }
  void assignCamera(Camera* c, float normalFov) override {
    camera = c;
    fov = normalFov;
    note("camera");
  }

 private:
  void note(const std::string& what) {
    if (calls) calls->push_back(object().name() + ":" + what);
  }
};

struct HitRecord {
  std::string receiver;
  Vec3 point{0};
  Vec3 bulletAt{0};  // where the bullet stood when the receiver was called
  float distance = 0;
};

class RecordingReceiver : public HitReceiver {
 public:
  std::vector<HitRecord>* hits = nullptr;
  void OnHit(const RayHit& hit, KitBullet& bullet) override {
    if (hits) hits->push_back({object().name(), hit.point, bullet.object().position(), hit.distance});
    HitReceiver::OnHit(hit, bullet);
  }
};

class KitWorld : public ::testing::Test {
 protected:
  KitWorld() { fresh(); }

  // A new world with the modules (tables of cases start each case afresh).
  void fresh() {
    world.reset();
    WorldConfig cfg;
    cfg.frameTime = 1.0 / 60.0;
    world = std::make_unique<World>(cfg);
    installModules(*world, kInput | kPhysics | kUi);
    input = world->module<InputModule>();
    ui = world->module<UiModule>();
    physics = world->module<PhysicsModule>();
    templates = &installFakeScenes(*world);
    templates->anyTemplate = true;
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) world->step();
  }
  SceneObject& make(const std::string& name, SceneObject* parent = nullptr, Vec3 pos = Vec3(0)) {
    SceneObject& o = world->createObject(name, parent);
    o.setLocalPosition(pos);
    return o;
  }
  // A solid box receiver facing the bullets that fly along -Z from the origin.
  RecordingReceiver& target(const std::string& name, float z, std::vector<HitRecord>* hits,
                            Vec3 size = Vec3(2, 2, 0.2f)) {
    SceneObject& o = make(name, nullptr, Vec3(0, 0, z));
    o.addComponent<BoxCollider>().size = size;
    auto& r = o.addComponent<RecordingReceiver>();
    r.hits = hits;
    return r;
  }
  // A bullet at `from` flying along `dir` (not yet launched: it launches at its first frame).
  KitBullet& bullet(Vec3 from = Vec3(0), Vec3 dir = kForward, float speed = 100) {
    SceneObject& o = make("Bullet", nullptr, from);
    o.setForward(dir);
    auto& b = o.addComponent<KitBullet>();
    b.speed = speed;
    b.gravity = 0;
    return b;
  }

  std::unique_ptr<World> world;
  InputModule* input = nullptr;
  UiModule* ui = nullptr;
  PhysicsModule* physics = nullptr;
  FakeScenes* templates = nullptr;
};

}  // namespace rl::test

// SPDX-License-Identifier: MIT
#pragma once
// A world with physics and a few one-line builders for collider objects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/world.h"
#include "platform/physics/physics.h"

namespace rl::testing {

class PhysicsTest : public ::testing::Test {
 protected:
  World w;
  PhysicsModule& phys = installPhysics(w);

  SceneObject& at(const std::string& name, Vec3 pos, SceneObject* parent = nullptr) {
    SceneObject& o = w.createObject(name, parent);
    o.setPosition(pos);
    return o;
  }
  BoxCollider& box(SceneObject& o, Vec3 size) {
    auto& c = o.addComponent<BoxCollider>();
    c.size = size;
    return c;
  }
  SphereCollider& sphere(SceneObject& o, float radius) {
    auto& c = o.addComponent<SphereCollider>();
    c.radius = radius;
    return c;
  }
  CapsuleCollider& capsule(SceneObject& o, float radius, float height, int direction) {
    auto& c = o.addComponent<CapsuleCollider>();
    c.radius = radius;
    c.height = height;
    c.direction = direction;
    return c;
  }
  // Names of the objects a ray hits, nearest first.
  std::vector<std::string> names(const std::vector<RayHit>& hits) {
    std::vector<std::string> out;
    for (auto& h : hits) out.push_back(h.object ? h.object->name() : "?");
    return out;
  }
  std::vector<std::string> hitNames(Vec3 o, Vec3 d, float len, bool triggers = false) {
    return names(phys.raycastAll(o, d, len, triggers));
  }
  // Physics steps of exactly 0.02 s, one per frame.
  void steps(int n) {
    for (int i = 0; i < n; ++i) w.step(World::kPhysicsStep);
  }
};

// Records every contact begin its object hears, with the other object's name at that moment.
struct ContactLog : Component {
  std::vector<Collision> hits;
  std::vector<std::string> names;
  void onCollision(const Collision& c) override {
    hits.push_back(c);
    names.push_back(c.other ? c.other->name() : "?");
  }
  std::vector<std::string> others() const { return names; }
};

}  // namespace rl::testing

// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "platform/core/registry.h"
#include "platform/core/world.h"

namespace rl {
namespace {

void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Transform, LocalAndWorldThroughAParentChain) {
  World w;
  auto& p = w.createObject("p");
  p.setLocalPosition({10, 0, 0});
  p.setLocalEulerAngles({0, 90, 0});  // yaw left: local -Z (forward) becomes world -X
  p.setLocalScale({2, 2, 2});
  auto& c = w.createObject("c", &p);
  c.setLocalPosition({0, 0, -1});
  expectNear(c.position(), {8, 0, 0});
  expectNear(c.forward(), {-1, 0, 0});
  expectNear(c.right(), {0, 0, -1});
  c.setPosition({10, 4, 0});
  expectNear(c.localPosition(), {0, 2, 0});
  // Reparenting keeps the world pose.
  c.setParent(nullptr);
  expectNear(c.position(), {10, 4, 0});
  expectNear(c.forward(), {-1, 0, 0});
}

TEST(Transform, EulerAnglesRoundTripInDegrees) {
  struct Case {
    Vec3 in, out;
  };
  for (const Case& k : {Case{{10, 20, 30}, {10, 20, 30}}, Case{{-10, 0, 0}, {350, 0, 0}},
                        Case{{0, 370, 0}, {0, 10, 0}}, Case{{45, 135, -15}, {45, 135, 345}}}) {
    World w;
    auto& o = w.createObject("o");
    o.setEulerAngles(k.in);
    expectNear(o.eulerAngles(), k.out, 1e-2f);
  }
}

TEST(Transform, PositivePitchLooksUpAndRotateTurnsAboutOwnAxis) {
  World w;
  auto& o = w.createObject("o");
  o.setEulerAngles({30, 0, 0});
  EXPECT_GT(o.forward().y, 0.49f);
  o.setEulerAngles({0, 90, 0});
  o.rotate(Vec3(1, 0, 0), 90);  // own right axis, now world -Z: forward turns to straight up
  expectNear(o.forward(), {0, 1, 0});
}

TEST(Transform, ChildrenByNameIndexAndPath) {
  World w;
  auto& root = w.createObject("Player");
  auto& cam = w.createObject("FPSCamera", &root);
  auto& gun = w.createObject("Gun", &cam);
  w.createObject("Other", &root);
  EXPECT_EQ(root.childCount(), 2u);
  EXPECT_EQ(root.child(0), &cam);
  EXPECT_EQ(root.child(5), nullptr);
  EXPECT_EQ(root.findChild("FPSCamera/Gun"), &gun);
  EXPECT_EQ(root.findChild("Gun"), nullptr);
  EXPECT_EQ(gun.root(), &root);
  EXPECT_EQ(gun.path(), "Player/FPSCamera/Gun");
  EXPECT_EQ(w.findAny("Player/FPSCamera/Gun"), &gun);
  root.setActive(false);
  EXPECT_FALSE(gun.active());
  EXPECT_TRUE(gun.activeSelf());
}

TEST(Random, RangesAndRepeatability) {
  Random a(42), b(42);
  for (int i = 0; i < 1000; ++i) {
    const int v = a.range(-3, 3);
    ASSERT_GE(v, -3);
    ASSERT_LT(v, 3);
    EXPECT_EQ(v, b.range(-3, 3));
    const float f = a.value();
    ASSERT_GE(f, 0.0f);
    ASSERT_LT(f, 1.0f);
    b.value();
    const Quat q = a.rotation();
    ASSERT_NEAR(glm::length(q), 1.0f, 1e-4f);
    b.rotation();
  }
  EXPECT_EQ(a.range(5, 5), 5);
  EXPECT_EQ(a.range(5, 2), 5);
}

TEST(Registry, SettingsRoundTripThroughJson) {
  struct Probe : Component {
    float speed = 1;
    int count = 0;
    bool on = false;
    std::string label;
    Vec3 offset{0};
    Color tint;
    std::vector<float> steps;
    void Fire() { ++count; }
  };
  Registry::global()
      .add<Probe>("RegistryProbe")
      .setting("speed", &Probe::speed)
      .setting("count", &Probe::count)
      .setting("on", &Probe::on)
      .setting("label", &Probe::label)
      .setting("offset", &Probe::offset)
      .setting("tint", &Probe::tint)
      .setting("steps", &Probe::steps)
      .op("Fire", &Probe::Fire);
  const ComponentType* t = Registry::global().find("RegistryProbe");
  ASSERT_NE(t, nullptr);
  auto c = t->make();
  struct NoRefs : RefResolver {
    SceneObject* object(const std::string&) const override { return nullptr; }
  } none;
  struct Row {
    const char* setting;
    Json value;
    Json expect;
  };
  for (const Row& r :
       {Row{"speed", 2.5, 2.5}, Row{"count", 7, 7}, Row{"on", true, true}, Row{"label", "hi", "hi"},
        Row{"offset", Json::array({1, 2, 3}), Json::array({1.0, 2.0, 3.0})},
        Row{"tint", "#ff000080", "#ff000080"}, Row{"tint", Json::array({0, 1, 0}), "#00ff00ff"},
        Row{"steps", Json::array({30, 20.5}), Json::array({30.0, 20.5})}}) {
    const SettingInfo* s = t->setting(r.setting);
    ASSERT_NE(s, nullptr) << r.setting;
    ASSERT_FALSE(checkShape(s->type, r.value)) << r.setting;
    s->set(*c, r.value, none);
    EXPECT_EQ(s->get(*c), r.expect) << r.setting;
  }
  struct Bad {
    const char* setting;
    Json value;
  };
  for (const Bad& b :
       {Bad{"speed", "fast"}, Bad{"count", 1.5}, Bad{"count", 5000000000LL}, Bad{"on", 1},
        Bad{"offset", Json::array({1, 2})}, Bad{"tint", "#ff00"}, Bad{"steps", Json::array({1, "x"})}}) {
    EXPECT_TRUE(checkShape(t->setting(b.setting)->type, b.value).has_value()) << b.setting << " " << b.value;
  }
  t->operation("Fire")->call(*c, 0);
  EXPECT_EQ(static_cast<Probe&>(*c).count, 8);  // 7 from the settings row
}

}  // namespace
}  // namespace rl

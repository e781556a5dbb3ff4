// SPDX-License-Identifier: MIT
#include "platform/scenery/spin.h"

#include <gtest/gtest.h>

#include "platform/core/object.h"
#include "platform/core/world.h"

namespace rl {
namespace {

float angleAbout(const SceneObject& o, Vec3 axis) {
  // The turn of the object's local rotation about the axis, in degrees (-180, 180].
  const Quat q = o.localRotation();
  const float s = glm::dot(Vec3(q.x, q.y, q.z), glm::normalize(axis));
  return glm::degrees(2 * std::atan2(s, q.w));
}

struct Fixture {
  World w;
  SceneObject& o = w.createObject("Rotor");
  Spin& spin = o.addComponent<Spin>();
};

TEST(Spin, TurnsAtItsRateInScaledTime) {
  Fixture f;
  f.spin.axis = {0, 2, 0};  // any length
  f.spin.degreesPerSecond = 90;
  f.w.step(0.5);
  EXPECT_NEAR(angleAbout(f.o, {0, 1, 0}), 45, 1e-3);
  f.w.setTimeScale(0);
  f.w.step(0.5);
  EXPECT_NEAR(angleAbout(f.o, {0, 1, 0}), 45, 1e-3) << "a paused game holds the rotors still";
}

TEST(Spin, TurnsAboutItsOwnAxisUnderATiltedParent) {
  Fixture f;
  SceneObject& body = f.w.createObject("Body");
  body.setLocalEulerAngles({30, 0, 0});
  f.o.setParent(&body, false);
  f.spin.axis = {1, 0, 0};
  f.spin.degreesPerSecond = 60;
  f.w.step(0.5);
  EXPECT_NEAR(angleAbout(f.o, {1, 0, 0}), 30, 1e-3);
  EXPECT_NEAR(angleAbout(body, {1, 0, 0}), 30, 1e-3) << "the parent is left alone";
}

TEST(Spin, OperationsReverseAndSetTheRate) {
  Fixture f;
  f.spin.degreesPerSecond = 40;
  f.spin.reverse();
  f.w.step(1.0);
  EXPECT_NEAR(angleAbout(f.o, {0, 1, 0}), -40, 1e-3);
  f.spin.setRate(10);
  f.w.step(1.0);
  EXPECT_NEAR(angleAbout(f.o, {0, 1, 0}), -30, 1e-3);
}

TEST(Spin, RegisteredForSceneFilesAndButtons) {
  Registry r;
  registerSceneryComponents(r);
  const ComponentType* t = r.find("Spin");
  ASSERT_NE(t, nullptr);
  EXPECT_NE(t->setting("axis"), nullptr);
  EXPECT_NE(t->setting("degreesPerSecond"), nullptr);
  ASSERT_NE(t->operation("SetRate"), nullptr);
  EXPECT_TRUE(t->operation("SetRate")->takesInt);
  auto c = r.make("Spin");
  t->operation("SetRate")->call(*c, 123);
  EXPECT_FLOAT_EQ(static_cast<Spin&>(*c).degreesPerSecond, 123);
}

}  // namespace
}  // namespace rl

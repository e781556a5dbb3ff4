// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "physics_fixture.h"
#include "platform/core/object.h"
#include "platform/physics/joints.h"

namespace rl::testing {
namespace {

class JointTest : public PhysicsTest {
 protected:
  RigidBody& bodyAt(const std::string& name, Vec3 pos, Vec3 size = {0.2f, 1, 0.2f}) {
    SceneObject& o = at(name, pos);
    box(o, size);
    return o.addComponent<RigidBody>();
  }
  template <class J>
  J& join(RigidBody& own, RigidBody* other, Vec3 anchor, Vec3 axis) {
    J& j = own.object().addComponent<J>();
    j.anchor = anchor;
    j.axis = axis;
    j.connect(other);
    return j;
  }
};

// A chain of bodies hanging from the world stays in one piece under gravity, whichever joint links it.
TEST_F(JointTest, ChainsHoldTogetherUnderGravity) {
  for (Joint::Kind kind : {Joint::Kind::Hinge, Joint::Kind::ConeTwist}) {
    std::vector<Joint*> joints;
    RigidBody* above = nullptr;
    for (int i = 0; i < 4; ++i) {
      // Each link hangs 1 m below the last, its top end at the anchor; the whole chain starts
      // sideways-tilted so it must swing.
      RigidBody& b = bodyAt("Link" + std::to_string(i) + (kind == Joint::Kind::Hinge ? "H" : "C"),
                            {i * 0.7f + (kind == Joint::Kind::Hinge ? 0 : 10), -i * 0.7f, 0});
      b.object().setEulerAngles({0, 0, 45});
      const Vec3 anchor{0, 0.5f, 0};
      if (kind == Joint::Kind::Hinge)
        joints.push_back(&join<HingeJoint>(b, above, anchor, {0, 0, 1}));
      else
        joints.push_back(&join<ConeTwistJoint>(b, above, anchor, {0, 1, 0}));
      if (auto* h = dynamic_cast<HingeJoint*>(joints.back())) h->useLimits = false;
      above = &b;
    }
    float worst = 0;
    for (int s = 0; s < 150; ++s) {
      steps(1);
      for (Joint* j : joints) worst = std::max(worst, j->separation());
    }
    for (Joint* j : joints) EXPECT_TRUE(j->inPhysicsWorld());
    EXPECT_LT(worst, 0.05f) << (kind == Joint::Kind::Hinge ? "hinge" : "cone-twist");
    // It swung down: the last link is now below where it started.
    EXPECT_LT(above->object().position().y, -2.1f - 0.2f);
    // 20 cm from each other but joined: neighbours do not push each other apart (no collision).
    for (Joint* j : joints) EXPECT_LT(glm::length(j->body()->velocity()), 20.0f);
  }
}

// The hinge turns only about its axis and stops at its limits, whichever way it is driven.
TEST_F(JointTest, HingeStaysInsideItsLimits) {
  struct Case {
    float torque;
    float expectNear;
  };
  const Case cases[] = {{+3, 30}, {-3, -10}};
  int n = 0;
  for (const Case& c : cases) {
    RigidBody& b = bodyAt("Door" + std::to_string(n), {n * 5.0f, 0, 0});
    b.useGravity = false;
    b.refresh();
    auto& h = join<HingeJoint>(b, nullptr, {0, 0.5f, 0}, {1, 0, 0});
    h.minAngle = -10;
    h.maxAngle = 30;
    h.connect(nullptr);
    float most = 0;
    for (int s = 0; s < 100; ++s) {
      b.addTorque(b.object().right() * c.torque);
      steps(1);
      most = c.torque > 0 ? std::max(most, h.angle()) : std::min(most, h.angle());
      const Quat d = h.relativeRotation();
      // No turn about the other two axes.
      ASSERT_LT(std::abs(d.y) + std::abs(d.z), 0.02f) << "step " << s;
    }
    EXPECT_NEAR(h.angle(), c.expectNear, 3) << "torque " << c.torque;
    EXPECT_LT(std::abs(most), std::abs(c.expectNear) + 5) << "torque " << c.torque;
    EXPECT_LT(h.separation(), 0.02f);
    ++n;
  }
}

TEST_F(JointTest, ConeTwistHoldsTheSwingInsideTheCone) {
  RigidBody& b = bodyAt("Arm", {0, 0, 0});
  auto& j = join<ConeTwistJoint>(b, nullptr, {0, 0.5f, 0}, {0, -1, 0});
  j.swingLimit = 30;
  j.twistLimit = 10;
  j.connect(nullptr);
  float most = 0;
  for (int s = 0; s < 150; ++s) {
    b.addForce({12, 0, 0});
    steps(1);
    const Vec3 down = b.object().rotation() * Vec3(0, -1, 0);
    most = std::max(most, glm::degrees(std::acos(std::clamp(-down.y, -1.0f, 1.0f))));
  }
  EXPECT_GT(most, 20) << "the push swings it";
  EXPECT_LT(most, 30 + 5) << "but no further than the cone";
  EXPECT_LT(j.separation(), 0.03f);
}

// A removed body takes its constraints with it; the joint on the other body lets go and does not start
// holding it to the world.
TEST_F(JointTest, RemovingEitherBodyLetsGo) {
  for (bool removeConnected : {true, false}) {
    RigidBody& top = bodyAt(removeConnected ? "TopA" : "TopB", {removeConnected ? 0.0f : 5.0f, 0, 0});
    top.isKinematic = true;
    top.refresh();
    RigidBody& low = bodyAt(removeConnected ? "LowA" : "LowB", {removeConnected ? 0.0f : 5.0f, -1, 0});
    auto& j = join<ConeTwistJoint>(low, &top, {0, 0.5f, 0}, {0, 1, 0});
    steps(20);
    ASSERT_TRUE(j.inPhysicsWorld());
    EXPECT_NEAR(low.object().position().y, -1, 0.05f) << "held up by the kinematic top";
    Ref<SceneObject> lowRef(&low.object());
    w.remove(removeConnected ? &top.object() : &low.object());
    steps(25);
    if (removeConnected) {
      EXPECT_FALSE(j.inPhysicsWorld());
      EXPECT_LT(low.object().position().y, -1.5f) << "falls freely";
    } else {
      EXPECT_FALSE(lowRef);
    }
  }
  // The world goes down with joints and bodies still in it (the sanitizer build checks the order).
}

TEST_F(JointTest, JointWaitsForABodyThatIsNotInTheWorld) {
  RigidBody& top = bodyAt("Top", {0, 0, 0});
  top.isKinematic = true;
  top.refresh();
  SceneObject& lowObj = at("Low", {0, -1, 0});
  box(lowObj, {0.2f, 1, 0.2f});
  auto& j = lowObj.addComponent<HingeJoint>();
  j.connect(&top);
  steps(5);
  EXPECT_FALSE(j.inPhysicsWorld()) << "no body on its object yet";
  lowObj.addComponent<RigidBody>();
  steps(30);
  EXPECT_TRUE(j.inPhysicsWorld());
  EXPECT_LT(j.separation(), 0.02f);
  lowObj.getComponent<RigidBody>()->setEnabled(false);
  steps(1);
  EXPECT_FALSE(j.inPhysicsWorld());
  lowObj.getComponent<RigidBody>()->setEnabled(true);
  steps(1);
  EXPECT_TRUE(j.inPhysicsWorld()) << "a body back in the world is held again";
}

TEST_F(JointTest, LimitsSetWhileActingTakeEffect) {
  Registry r;
  registerPhysicsComponents(r);
  RigidBody& b = bodyAt("Flap", {0, 0, 0});
  b.useGravity = false;
  b.refresh();
  auto& h = join<HingeJoint>(b, nullptr, {0, 0.5f, 0}, {1, 0, 0});
  h.minAngle = -90;
  h.maxAngle = 90;
  h.refresh();
  steps(2);
  ASSERT_TRUE(h.inPhysicsWorld());
  struct NoRefs : RefResolver {
    SceneObject* object(const std::string&) const override { return nullptr; }
  } none;
  r.find("HingeJoint")->setting("maxAngle")->set(h, Json(10), none);
  for (int s = 0; s < 100; ++s) {
    b.addTorque(b.object().right() * 3.0f);
    steps(1);
  }
  EXPECT_TRUE(h.inPhysicsWorld());
  EXPECT_NEAR(h.angle(), 10, 3);
}

// A body below another body's object (a limb under the body it hangs from) follows its own body, even
// when it joined the physics world first: the parent's move must not carry it off after its write.
TEST_F(JointTest, ABodyBelowAnotherFollowsItsOwnBodyWhicheverCameFirst) {
  SceneObject& upper = at("Upper", {0, 5, 0});
  box(upper, {0.3f, 1, 0.3f});
  SceneObject& lower = at("Lower", {0, 4, 0}, &upper);
  box(lower, {0.2f, 1, 0.2f});
  auto& lowerBody = lower.addComponent<RigidBody>();
  steps(1);  // the child's body is in the world before its parent's
  auto& upperBody = upper.addComponent<RigidBody>();
  auto& j = lower.addComponent<ConeTwistJoint>();
  j.anchor = {0, 0.5f, 0};
  j.connect(&upperBody);
  upperBody.setVelocity({3, 0, 0});
  float worst = 0;
  for (int s = 0; s < 60; ++s) {
    steps(1);
    worst = std::max(worst, j.separation());
  }
  EXPECT_TRUE(j.inPhysicsWorld());
  EXPECT_LT(worst, 0.03f);
  EXPECT_LT(lower.position().y, 4 - 1.0f) << "both fell";
  EXPECT_GT(glm::length(lowerBody.velocity()), 1.0f);
}

TEST(JointRegistry, SettingsAreRegistered) {
  Registry r;
  registerPhysicsComponents(r);
  struct Case {
    const char* type;
    std::vector<const char*> settings;
  };
  const Case cases[] = {
      {"HingeJoint",
       {"connectedBody", "anchor", "axis", "enableCollision", "useLimits", "minAngle", "maxAngle"}},
      {"ConeTwistJoint", {"connectedBody", "anchor", "axis", "enableCollision", "swingLimit", "twistLimit"}},
  };
  for (const Case& c : cases) {
    const ComponentType* t = r.find(c.type);
    ASSERT_NE(t, nullptr) << c.type;
    for (const char* s : c.settings) EXPECT_NE(t->setting(s), nullptr) << c.type << "." << s;
  }
}

}  // namespace
}  // namespace rl::testing

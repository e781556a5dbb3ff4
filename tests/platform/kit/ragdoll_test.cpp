// SPDX-License-Identifier: MIT
#include "platform/kit/ragdoll.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/core/object.h"
#include "platform/core/view.h"
#include "platform/core/world.h"
#include "platform/physics/joints.h"
#include "platform/physics/physics.h"

namespace rl {
namespace {

// A small jointed figure like the game's (origin at the feet, facing -z): each bone's origin is its
// joint, its look a Shape on a child or on itself.
struct Figure {
  World w;
  PhysicsModule& phys = installPhysics(w);
  std::shared_ptr<MemoryLogSink> log = std::make_shared<MemoryLogSink>();
  SceneObject* root = nullptr;

  Figure() { w.log().addSink(log); }

  SceneObject& bone(const std::string& name, SceneObject& parent, Vec3 at, const char* primitive, Vec3 size,
                    Vec3 lookOffset) {
    SceneObject& b = w.createObject(name, &parent);
    b.setLocalPosition(at);
    SceneObject& look = w.createObject(name + "Look", &b);
    look.setLocalPosition(lookOffset);
    auto& s = look.addComponent<Shape>();
    s.primitive = primitive;
    s.size = size;
    return b;
  }

  void build(Vec3 at) {
    root = &w.createObject("Body");
    root->setPosition(at);
    SceneObject& hips = bone("hips", *root, {0, 0.95f, 0}, "box", {0.34f, 0.2f, 0.2f}, {0, 0, 0});
    SceneObject& spine = bone("spine", hips, {0, 0.12f, 0}, "box", {0.4f, 0.45f, 0.22f}, {0, 0.24f, 0});
    bone("head", spine, {0, 0.52f, 0}, "sphere", {0.24f, 0.24f, 0.24f}, {0, 0.13f, 0});
    for (float side : {-1.0f, 1.0f}) {
      const std::string s = side < 0 ? "L" : "R";
      SceneObject& ua = bone("upperArm" + s, spine, {side * 0.27f, 0.44f, 0}, "capsule", {0.1f, 0.3f, 0.1f},
                             {0, -0.15f, 0});
      bone("lowerArm" + s, ua, {0, -0.32f, 0}, "capsule", {0.09f, 0.3f, 0.09f}, {0, -0.15f, 0});
      SceneObject& ul = bone("upperLeg" + s, hips, {side * 0.11f, -0.1f, 0}, "capsule", {0.14f, 0.4f, 0.14f},
                             {0, -0.2f, 0});
      bone("lowerLeg" + s, ul, {0, -0.42f, 0}, "capsule", {0.12f, 0.4f, 0.12f}, {0, -0.2f, 0});
    }
  }

  Ragdoll& limp() { return root->addComponent<Ragdoll>(); }

  void ground() {
    SceneObject& g = w.createObject("Ground");
    g.setPosition({0, -0.5f, 0});
    g.addComponent<BoxCollider>().size = {40, 1, 40};
  }

  void steps(int n) {
    for (int i = 0; i < n; ++i) w.step(World::kPhysicsStep);
  }

  std::vector<Joint*> joints() const {
    std::vector<Joint*> out;
    root->getComponentsInChildren(out, true);
    return out;
  }
};

TEST(Ragdoll, BuildsABodyPerBoneAndAJointPerParentBone) {
  Figure f;
  f.build({0, 0, 0});
  Ragdoll& r = f.limp();
  EXPECT_EQ(r.bodies().size(), figureBones().size());
  ASSERT_NE(r.body(), nullptr);
  EXPECT_EQ(r.body()->object().name(), "hips");
  float total = 0;
  for (RigidBody* b : r.bodies()) total += b->mass;
  EXPECT_NEAR(total, 70, 1) << "the whole body's mass, shared out";
  std::map<std::string, std::string> kinds;
  for (Joint* j : f.joints()) kinds[j->object().name()] = j->kind() == Joint::Kind::Hinge ? "hinge" : "cone";
  EXPECT_EQ(kinds.size(), figureBones().size() - 1) << "every bone but the hips hangs on its parent bone";
  EXPECT_EQ(kinds["lowerLegL"], "hinge");
  EXPECT_EQ(kinds["lowerArmR"], "hinge");
  EXPECT_EQ(kinds["upperLegR"], "cone");
  EXPECT_EQ(kinds["head"], "cone");
  EXPECT_EQ(kinds.count("hips"), 0u);
  EXPECT_EQ(r.lookAt.get(), f.root);
}

TEST(Ragdoll, FallsUnderGravityInOnePieceAndComesToRestOnTheGround) {
  Figure f;
  f.ground();
  f.build({0, 1, 0});
  Ragdoll& r = f.limp();
  const float y0 = r.body()->object().position().y;
  float worst = 0;
  for (int s = 0; s < 200; ++s) {
    f.steps(1);
    for (Joint* j : f.joints()) worst = std::max(worst, j->separation());
  }
  for (Joint* j : f.joints()) EXPECT_TRUE(j->inPhysicsWorld()) << j->object().name();
  EXPECT_LT(worst, 0.08f) << "joints hold the limbs on";
  const float y = r.body()->object().position().y;
  EXPECT_LT(y, y0 - 0.5f) << "it fell";
  for (RigidBody* b : r.bodies()) {
    EXPECT_GT(b->object().position().y, -0.05f) << b->object().name() << " stays above the ground";
    EXPECT_LT(glm::length(b->velocity()), 1.0f) << b->object().name() << " has about settled";
  }
}

TEST(Ragdoll, AnImpulseMovesTheWholeBodyAlongIt) {
  Figure f;
  f.build({0, 0, 0});
  Ragdoll& r = f.limp();
  f.steps(1);
  const Vec3 x0 = r.body()->object().position();
  r.addImpulse({0, 0, 140});  // 70 kg: 2 m/s
  f.steps(1);
  for (RigidBody* b : r.bodies()) EXPECT_NEAR(b->velocity().z, 2, 0.35f) << b->object().name();
  f.steps(24);
  EXPECT_GT(r.body()->object().position().z - x0.z, 0.8f);
  EXPECT_NEAR(r.body()->object().position().x, x0.x, 0.2f);
}

TEST(Ragdoll, ImpulseBeforeTheFirstStepIsKept) {
  // A dead body is pushed in the frame it is spawned, before its bodies are in the physics world.
  Figure f;
  f.build({0, 0, 0});
  Ragdoll& r = f.limp();
  r.addImpulse({-70, 0, 0});
  f.steps(1);
  EXPECT_NEAR(r.body()->velocity().x, -1, 0.3f);
}

TEST(Ragdoll, WithoutBonesLogsAndStaysAsItIs) {
  struct Case {
    const char* what;
    std::vector<std::string> bones;
  };
  const Case cases[] = {
      {"a figure with none of the bones", figureBones()},
      {"an empty bone list", {}},
  };
  for (const Case& c : cases) {
    Figure f;
    SceneObject& body = f.w.createObject("Crate");
    f.w.createObject("Lid", &body).addComponent<Shape>();
    f.root = &body;
    SceneObject& holder = f.w.createObject("Holder");
    holder.setActive(false);
    body.setParent(&holder);
    auto& r = body.addComponent<Ragdoll>();
    r.bones = c.bones;
    holder.setActive(true);
    EXPECT_TRUE(f.log->contains("no bones below it")) << c.what;
    EXPECT_EQ(r.body(), nullptr);
    EXPECT_TRUE(r.bodies().empty());
    r.addImpulse({1, 2, 3});
    f.steps(5);
    EXPECT_EQ(body.getComponentInChildren<RigidBody>(true), nullptr) << c.what;
  }
}

TEST(Ragdoll, NotLimpUntilAskedWhenSoSet) {
  Figure f;
  f.build({0, 0, 0});
  SceneObject& holder = f.w.createObject("Holder");
  holder.setActive(false);
  f.root->setParent(&holder);
  auto& r = f.root->addComponent<Ragdoll>();
  r.limp = false;
  holder.setActive(true);
  f.steps(3);
  EXPECT_EQ(r.body(), nullptr);
  const float y = f.root->findChild("hips")->position().y;
  r.GoLimp();
  r.GoLimp();
  EXPECT_EQ(r.bodies().size(), figureBones().size()) << "once only";
  f.steps(20);
  EXPECT_LT(f.root->findChild("hips")->position().y, y - 0.1f);
}

TEST(Ragdoll, ABoneThatHadAKinematicBodyKeepsOneBodyAndFalls) {
  Figure f;
  f.build({0, 0, 0});
  SceneObject* hips = f.root->findChild("hips");
  auto& held = hips->addComponent<RigidBody>();
  held.isKinematic = true;
  f.steps(2);
  const float y = hips->position().y;
  Ragdoll& r = f.limp();
  EXPECT_EQ(hips->getComponents<RigidBody>().size(), 1u);
  EXPECT_EQ(r.body(), &held);
  f.steps(20);
  EXPECT_FALSE(held.isKinematic);
  EXPECT_LT(hips->position().y, y - 0.1f);
}

TEST(CopyPoseByName, CopiesBoneByBoneAndLeavesBonesWithoutANamesake) {
  World w;
  SceneObject& src = w.createObject("Living");
  SceneObject& sa = w.createObject("hips", &src);
  SceneObject& sb = w.createObject("spine", &sa);
  SceneObject& extra = w.createObject("rifle", &sa);  // only the living one has it
  (void)extra;
  src.setPosition({5, 0, 2});
  src.setEulerAngles({0, 30, 0});
  sa.setLocalPosition({0, 1, 0});
  sa.setLocalEulerAngles({10, 0, 0});
  sb.setLocalPosition({0, 0.2f, 0});
  sb.setLocalEulerAngles({0, 0, 25});

  SceneObject& dst = w.createObject("Dead");
  SceneObject& da = w.createObject("hips", &dst);
  da.setLocalPosition({0, 0.9f, 0});
  SceneObject& db = w.createObject("spine", &da);
  SceneObject& dc = w.createObject("cape", &da);  // only the dead one has it
  dc.setLocalPosition({0, 0.3f, 0.1f});
  dc.setLocalEulerAngles({5, 0, 0});
  const Vec3 capeLocal = dc.localPosition();
  const Quat capeRot = dc.localRotation();
  std::vector<std::string> visited;
  copyPoseByName(src, dst, [&](SceneObject& o) { visited.push_back(o.name()); });

  struct Case {
    SceneObject* from;
    SceneObject* to;
  };
  for (const Case& c : {Case{&src, &dst}, Case{&sa, &da}, Case{&sb, &db}}) {
    EXPECT_LT(glm::length(c.to->position() - c.from->position()), 1e-4f) << c.to->name();
    EXPECT_GT(std::abs(glm::dot(c.to->rotation(), c.from->rotation())), 1 - 1e-5f) << c.to->name();
  }
  EXPECT_EQ(dc.localPosition(), capeLocal) << "no namesake: the template's pose stays";
  EXPECT_EQ(dc.localRotation(), capeRot);
  EXPECT_EQ(visited, (std::vector<std::string>{"Dead", "hips", "spine"}));
}

TEST(CopyPoseByName, PosedRagdollRestsAsModelledAndHoldsTogether) {
  // The living figure is bent; the dead body went limp in the template's pose before the copy, so its
  // joints hold the copied pose at their places.
  Figure living;
  living.build({0, 0, 0});
  Figure dead;
  dead.ground();
  dead.build({0, 0, 0});
  Ragdoll& r = dead.limp();
  living.root->findChild("hips/upperLegL/lowerLegL")->setLocalEulerAngles({-60, 0, 0});
  living.root->findChild("hips/spine")->setLocalEulerAngles({20, 0, 0});
  living.root->setPosition({1, 0, 0});
  copyPoseByName(*living.root, *dead.root);
  auto* knee = dead.root->findChild("hips/upperLegL/lowerLegL")->getComponent<HingeJoint>();
  ASSERT_NE(knee, nullptr);
  EXPECT_NEAR(knee->angle(), -60, 0.5f) << "measured from the template's rest";
  dead.steps(60);
  for (Joint* j : dead.joints()) EXPECT_LT(j->separation(), 0.08f) << j->object().name();
  EXPECT_NEAR(r.body()->object().position().x, 1, 0.5f) << "it starts where the living one stood";
}

}  // namespace
}  // namespace rl

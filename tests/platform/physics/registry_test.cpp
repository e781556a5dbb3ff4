// SPDX-License-Identifier: MIT
// Every registered setting reads back what was written through it, on the field it names. (Values are
// exact in binary so a float field reads back as the same JSON number.)
#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace rl::testing {
namespace {

struct NoRefs : RefResolver {
  SceneObject* object(const std::string&) const override { return nullptr; }
};

TEST(PhysicsRegistry, SettingsWriteTheFieldsTheyName) {
  Registry r;
  registerPhysicsComponents(r);
  const struct {
    const char* type;
    const char* setting;
    Json value;
    bool (*check)(const Component&);
  } cases[] = {
      {"BoxCollider", "size", Json::array({1, 2, 3}),
       [](const Component& c) { return static_cast<const BoxCollider&>(c).size == Vec3(1, 2, 3); }},
      {"BoxCollider", "center", Json::array({0, 1, 0}),
       [](const Component& c) { return static_cast<const BoxCollider&>(c).center == Vec3(0, 1, 0); }},
      {"BoxCollider", "isTrigger", true,
       [](const Component& c) { return static_cast<const BoxCollider&>(c).isTrigger; }},
      {"SphereCollider", "radius", 2.5,
       [](const Component& c) { return static_cast<const SphereCollider&>(c).radius == 2.5f; }},
      {"CapsuleCollider", "radius", 0.375,
       [](const Component& c) { return static_cast<const CapsuleCollider&>(c).radius == 0.375f; }},
      {"CapsuleCollider", "height", 1.75,
       [](const Component& c) { return static_cast<const CapsuleCollider&>(c).height == 1.75f; }},
      {"CapsuleCollider", "direction", 2,
       [](const Component& c) { return static_cast<const CapsuleCollider&>(c).direction == 2; }},
      {"MeshCollider", "indices", Json::array({0, 1, 2}),
       [](const Component& c) {
         return static_cast<const MeshCollider&>(c).indices == std::vector<int>{0, 1, 2};
       }},
      {"MeshCollider", "vertices", Json::array({Json::array({1, 0, 0})}),
       [](const Component& c) {
         return static_cast<const MeshCollider&>(c).vertices == std::vector<Vec3>{{1, 0, 0}};
       }},
      {"TerrainCollider", "isTrigger", true,
       [](const Component& c) { return static_cast<const TerrainCollider&>(c).isTrigger; }},
      {"RigidBody", "mass", 7, [](const Component& c) { return static_cast<const RigidBody&>(c).mass == 7; }},
      {"RigidBody", "useGravity", false,
       [](const Component& c) { return !static_cast<const RigidBody&>(c).useGravity; }},
      {"RigidBody", "isKinematic", true,
       [](const Component& c) { return static_cast<const RigidBody&>(c).isKinematic; }},
      {"RigidBody", "drag", 0.5,
       [](const Component& c) { return static_cast<const RigidBody&>(c).drag == 0.5f; }},
      {"RigidBody", "angularDrag", 0.25,
       [](const Component& c) { return static_cast<const RigidBody&>(c).angularDrag == 0.25f; }},
      {"RigidBody", "velocity", Json::array({1, 0, 0}),
       [](const Component& c) { return static_cast<const RigidBody&>(c).velocity() == Vec3(1, 0, 0); }},
      {"CharacterBody", "radius", 0.375,
       [](const Component& c) { return static_cast<const CharacterBody&>(c).radius == 0.375f; }},
      {"CharacterBody", "height", 1.625,
       [](const Component& c) { return static_cast<const CharacterBody&>(c).height == 1.625f; }},
      {"CharacterBody", "desiredVelocity", Json::array({0, 0, 2}),
       [](const Component& c) {
         return static_cast<const CharacterBody&>(c).desiredVelocity() == Vec3(0, 0, 2);
       }},
  };
  NoRefs none;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + "." + c.setting);
    const ComponentType* t = r.find(c.type);
    ASSERT_NE(t, nullptr);
    const SettingInfo* s = t->setting(c.setting);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(checkShape(s->type, c.value).has_value());
    auto comp = t->make();
    s->set(*comp, c.value, none);
    EXPECT_TRUE(c.check(*comp));
    EXPECT_EQ(s->get(*comp), c.value);
  }
}

}  // namespace
}  // namespace rl::testing

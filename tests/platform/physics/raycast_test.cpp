// SPDX-License-Identifier: MIT
// Ray casts: every collider along the segment, nearest first, with the right points and normals;
// length limits, triggers, and colliders that leave or move.
#include <gtest/gtest.h>

#include <random>

#include "physics_fixture.h"
#include "platform/core/view.h"
#include "platform/physics/ray_shapes.h"

namespace rl::testing {
namespace {

// Three shapes overlapping along the x axis: a box over [-1, 1], a sphere over [0.5, 2.5] and an
// x-axis capsule over [1.5, 4.5].
class OverlapTest : public PhysicsTest {
 protected:
  void SetUp() override {
    box(at("box", {0, 0, 0}), {2, 2, 2});
    sphere(at("sphere", {1.5f, 0, 0}), 1);
    capsule(at("capsule", {3, 0, 0}), 0.5f, 3, 0);
    w.step();
  }
};

struct OverlapCase {
  const char* what;
  Vec3 origin, dir;
  std::vector<std::string> names;
  std::vector<float> distances;
};

TEST_F(OverlapTest, RayReturnsEveryOverlappingShapeNearestFirst) {
  const std::vector<OverlapCase> cases = {
      {"along +x", {-10, 0, 0}, {1, 0, 0}, {"box", "sphere", "capsule"}, {9, 10.5f, 11.5f}},
      {"along -x", {10, 0, 0}, {-1, 0, 0}, {"capsule", "sphere", "box"}, {5.5f, 7.5f, 9}},
      // Off the axis the sphere and the capsule's cap are met later than their extremes.
      {"along +x, raised",
       {-10, 0.2f, 0},
       {1, 0, 0},
       {"box", "sphere", "capsule"},
       {9, 11.5f - std::sqrt(1 - 0.04f), 12 - std::sqrt(0.25f - 0.04f)}},
      {"down through box and sphere",
       {0.75f, 10, 0},
       {0, -1, 0},
       {"box", "sphere"},
       {9, 10 - std::sqrt(1 - 0.5625f)}},
      {"unnormalised direction", {-10, 0, 0}, {5, 0, 0}, {"box", "sphere", "capsule"}, {9, 10.5f, 11.5f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto hits = phys.raycastAll(c.origin, c.dir, 100);
    ASSERT_EQ(names(hits), c.names);
    const Vec3 d = glm::normalize(c.dir);
    for (size_t i = 0; i < hits.size(); ++i) {
      EXPECT_NEAR(hits[i].distance, c.distances[i], 0.01f) << c.names[i];
      EXPECT_NEAR(glm::length(hits[i].point - (c.origin + d * hits[i].distance)), 0, 1e-3f);
      EXPECT_NEAR(glm::length(hits[i].normal), 1, 1e-3f);
      EXPECT_LT(glm::dot(hits[i].normal, d), 0) << "the normal faces the ray";
      EXPECT_EQ(hits[i].collider, hits[i].object->components().front().get());
    }
    auto first = phys.raycast(c.origin, c.dir, 100);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->object->name(), c.names.front());
  }
}

TEST_F(OverlapTest, LengthEndsTheSegment) {
  const struct {
    float length;
    std::vector<std::string> names;
  } cases[] = {
      {8.9f, {}},
      {9.1f, {"box"}},
      {10.4f, {"box"}},
      {10.6f, {"box", "sphere"}},
      {11.6f, {"box", "sphere", "capsule"}},
      {0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    EXPECT_EQ(hitNames({-10, 0, 0}, {1, 0, 0}, c.length), c.names);
  }
}

TEST_F(OverlapTest, RaysThatMeetNothing) {
  EXPECT_TRUE(hitNames({-10, 5, 0}, {1, 0, 0}, 100).empty()) << "passes above";
  EXPECT_TRUE(hitNames({-10, 0, 0}, {-1, 0, 0}, 100).empty()) << "points away";
  EXPECT_TRUE(hitNames({-10, 0, 0}, {0, 0, 0}, 100).empty()) << "no direction";
  EXPECT_TRUE(hitNames({-10, 0, 0}, {1, 0, 0}, -5).empty()) << "negative length";
  EXPECT_FALSE(phys.raycast({-10, 5, 0}, {1, 0, 0}, 100).has_value());
}

TEST_F(PhysicsTest, TriggersAreSkippedUnlessAskedFor) {
  box(at("wall", {5, 0, 0}), {1, 4, 4});
  box(at("zone", {2, 0, 0}), {1, 4, 4}).isTrigger = true;
  w.step();
  EXPECT_EQ(hitNames({0, 0, 0}, {1, 0, 0}, 20), std::vector<std::string>{"wall"});
  EXPECT_EQ(hitNames({0, 0, 0}, {1, 0, 0}, 20, true), (std::vector<std::string>{"zone", "wall"}));
}

TEST_F(PhysicsTest, EqualDistancesComeInCreationOrder) {
  // Two boxes with the same near face.
  box(at("first", {5, 0, 0}), {2, 2, 2});
  box(at("second", {5.5f, 0, 0}), {3, 1, 1});
  w.step();
  EXPECT_EQ(hitNames({0, 0, 0}, {1, 0, 0}, 20), (std::vector<std::string>{"first", "second"}));
}

// How a collider can stop being live; each must take it out of ray casts at once.
struct LeaveCase {
  const char* what;
  void (*leave)(World&, SceneObject& parent, SceneObject& obj, Component& collider);
  void (*back)(World&, SceneObject& parent, SceneObject& obj, Component& collider);  // null: gone for good
};

TEST_F(PhysicsTest, ColliderThatStopsBeingLiveLeavesRaysAtOnceAndComesBack) {
  const LeaveCase cases[] = {
      {"object deactivated", [](World&, SceneObject&, SceneObject& o, Component&) { o.setActive(false); },
       [](World&, SceneObject&, SceneObject& o, Component&) { o.setActive(true); }},
      {"parent deactivated", [](World&, SceneObject& p, SceneObject&, Component&) { p.setActive(false); },
       [](World&, SceneObject& p, SceneObject&, Component&) { p.setActive(true); }},
      {"collider disabled", [](World&, SceneObject&, SceneObject&, Component& c) { c.setEnabled(false); },
       [](World&, SceneObject&, SceneObject&, Component& c) { c.setEnabled(true); }},
      {"object removed", [](World& w, SceneObject&, SceneObject& o, Component&) { w.remove(&o); }, nullptr},
      {"collider removed", [](World& w, SceneObject&, SceneObject&, Component& c) { w.removeComponent(&c); },
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SceneObject& parent = at("parent", {0, 0, 0});
    SceneObject& o = at("target", {5, 0, 0}, &parent);
    Component& col = box(o, {1, 1, 1});
    w.step();
    ASSERT_EQ(hitNames({0, 0, 0}, {1, 0, 0}, 10), std::vector<std::string>{"target"});
    c.leave(w, parent, o, col);
    if (!c.back) w.step();  // removals happen at the end of the frame
    EXPECT_TRUE(hitNames({0, 0, 0}, {1, 0, 0}, 10).empty());
    if (c.back) {
      c.back(w, parent, o, col);
      EXPECT_EQ(hitNames({0, 0, 0}, {1, 0, 0}, 10), std::vector<std::string>{"target"});
    }
    w.remove(&parent);
    w.step();
    ASSERT_TRUE(hitNames({0, 0, 0}, {1, 0, 0}, 10).empty());
  }
}

TEST_F(PhysicsTest, ColliderFollowsItsObject) {
  SceneObject& base = at("base", {0, 0, 0});
  SceneObject& o = at("post", {5, 0, 0}, &base);
  box(o, {1, 1, 1});
  w.step();
  ASSERT_NEAR(phys.raycast({0, 0, 0}, {1, 0, 0}, 20)->distance, 4.5f, 0.01f);

  const struct {
    const char* what;
    void (*move)(SceneObject& base, SceneObject& o);
    float distance;  // along +x from the origin
  } cases[] = {
      {"moved",
       [](SceneObject&, SceneObject& o) {
         o.setLocalPosition({8, 0, 0});
       },
       7.5f},
      {"parent moved",
       [](SceneObject& b, SceneObject&) {
         b.setPosition({2, 0, 0});
       },
       9.5f},
      {"scaled",
       [](SceneObject&, SceneObject& o) {
         o.setLocalScale({3, 3, 3});
       },
       8.5f},
      // A 45 degree turn about y shows the box's edge: its corner is 1.5 * sqrt(2) from the centre.
      {"turned",
       [](SceneObject&, SceneObject& o) {
         o.setLocalEulerAngles({0, 45, 0});
       },
       10 - 1.5f * std::sqrt(2.0f)},
      // The post's offset halves too: it stands at 2 + 8 / 2 and its corner reaches half as far.
      {"parent scaled",
       [](SceneObject& b, SceneObject&) {
         b.setLocalScale({0.5f, 0.5f, 0.5f});
       },
       6 - 0.75f * std::sqrt(2.0f)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.move(base, o);
    w.step();
    auto hit = phys.raycast({0, 0, 0}, {1, 0, 0}, 50);
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->distance, c.distance, 0.01f);
  }
}

TEST_F(PhysicsTest, SyncTransformsMakesAMoveVisibleBeforeTheNextStep) {
  SceneObject& o = at("crate", {5, 0, 0});
  box(o, {1, 1, 1});
  w.step();
  o.setPosition({0, 0, 5});
  phys.syncTransforms();
  EXPECT_TRUE(hitNames({0, 0, 0}, {1, 0, 0}, 10).empty());
  EXPECT_EQ(hitNames({0, 0, 0}, {0, 0, 1}, 10), std::vector<std::string>{"crate"});
}

TEST_F(PhysicsTest, SettingChangedThroughTheRegistryRebuildsTheShape) {
  Registry r;
  registerPhysicsComponents(r);
  SceneObject& o = at("ball", {5, 0, 0});
  auto& s = sphere(o, 0.5f);
  w.step();
  ASSERT_NEAR(phys.raycast({0, 0, 0}, {1, 0, 0}, 20)->distance, 4.5f, 0.01f);
  struct NoRefs : RefResolver {
    SceneObject* object(const std::string&) const override { return nullptr; }
  } none;
  r.find("SphereCollider")->setting("radius")->set(s, Json(2.0), none);
  EXPECT_NEAR(phys.raycast({0, 0, 0}, {1, 0, 0}, 20)->distance, 3, 0.01f);
  r.find("SphereCollider")->setting("center")->set(s, Json::array({0, 0, 3}), none);
  EXPECT_FALSE(phys.raycast({0, 0, 0}, {1, 0, 0}, 20).has_value());
}

TEST_F(PhysicsTest, CapsuleDirectionPicksItsLongAxis) {
  for (int axis = 0; axis < 3; ++axis) {
    SCOPED_TRACE(axis);
    SceneObject& o = at("capsule", {0, 0, 0});
    capsule(o, 0.5f, 4, axis);
    w.step();
    for (int probe = 0; probe < 3; ++probe) {
      Vec3 origin(0), dir(0);
      origin[probe] = -10;
      dir[probe] = 1;
      const float expected = probe == axis ? 8 : 9.5f;
      auto hit = phys.raycast(origin, dir, 20);
      ASSERT_TRUE(hit.has_value()) << probe;
      EXPECT_NEAR(hit->distance, expected, 0.01f) << "probe along axis " << probe;
    }
    w.remove(&o);
    w.step();
  }
}

// Random oriented, scaled shapes: rays aimed inside each shape hit it where the closed-form test of a
// shape of that size, place and turn says (the colliders' transforms and sizes are right), and rays that
// pass clear of it miss.
TEST_F(PhysicsTest, CastsAgreeWithClosedFormShapes) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-1, 1), pos(0.3f, 1.5f);
  auto randomRotation = [&] {
    return glm::normalize(Quat(u(rng), u(rng), u(rng), u(rng)) + Quat(0.01f, 0, 0, 0));
  };
  for (int i = 0; i < 60; ++i) {
    SCOPED_TRACE(i);
    const int kind = i % 3;
    SceneObject& o = at("shape", {u(rng) * 3, u(rng) * 3, u(rng) * 3});
    o.setRotation(randomRotation());
    const Vec3 scale(pos(rng), pos(rng), pos(rng));
    o.setLocalScale(kind == 0 ? scale : Vec3(1));
    const Vec3 c = o.position();
    const Quat q = o.rotation();
    const Vec3 half = Vec3(pos(rng), pos(rng), pos(rng)) / 2.0f;
    const float radius = pos(rng) / 2;
    const float height = 2 * radius + pos(rng) * 2;
    if (kind == 0) box(o, half * 2.0f);
    if (kind == 1) sphere(o, radius);
    if (kind == 2) capsule(o, radius, height, 2);
    w.step();
    const Vec3 axis = q * Vec3(0, 0, (height / 2 - radius));
    auto exact = [&](Vec3 from, Vec3 d, float grow) -> std::optional<ShapeHit> {
      if (kind == 0) return rayBox(from, d, c, q, half * scale + grow);
      if (kind == 1) return raySphere(from, d, c, radius + grow);
      return rayCapsule(from, d, c - axis, c + axis, radius + grow);
    };
    for (int k = 0; k < 10; ++k) {
      const Vec3 from = c + glm::normalize(Vec3(u(rng), u(rng), u(rng))) * 12.0f;
      // Aimed near the centre: a sure hit.
      const float smallest =
          kind == 0 ? std::min({half.x * scale.x, half.y * scale.y, half.z * scale.z}) : radius;
      const Vec3 target = c + Vec3(u(rng), u(rng), u(rng)) * (0.5f * smallest);
      const Vec3 d = glm::normalize(target - from);
      auto want = exact(from, d, 0);
      ASSERT_TRUE(want.has_value());
      auto hit = phys.raycast(from, d, 30);
      ASSERT_TRUE(hit.has_value()) << "aimed at the centre";
      EXPECT_NEAR(hit->distance, want->distance, 1e-3f);
      EXPECT_NEAR(glm::length(hit->normal - want->normal), 0, 1e-3f);
      // Offset sideways: a sure miss when even a grown shape is missed.
      const Vec3 side = glm::normalize(glm::cross(d, Vec3(u(rng), u(rng), u(rng)) + Vec3(0.1f, 0, 0)));
      const Vec3 from2 = from + side * (2.0f + 3 * std::abs(u(rng)));
      if (!exact(from2, d, 0.1f)) {
        EXPECT_FALSE(phys.raycast(from2, d, 30).has_value()) << "clear of it";
      }
    }
    w.remove(&o);
    w.step();
  }
}

TEST_F(PhysicsTest, RayOnABodyNamesTheChildColliderItHit) {
  SceneObject& tank = at("tank", {10, 0, 0});
  tank.addComponent<RigidBody>().useGravity = false;
  box(tank, {2, 1, 2});
  SceneObject& turret = at("turret", {10, 1, 0}, &tank);
  box(turret, {1, 1, 1});
  w.step();
  auto low = phys.raycast({0, 0, 0}, {1, 0, 0}, 30);
  ASSERT_TRUE(low.has_value());
  EXPECT_EQ(low->object->name(), "tank");
  EXPECT_EQ(low->body, tank.getComponent<RigidBody>());
  auto high = phys.raycast({0, 1, 0}, {1, 0, 0}, 30);
  ASSERT_TRUE(high.has_value());
  EXPECT_EQ(high->object->name(), "turret");
  EXPECT_EQ(high->collider, turret.getComponent<BoxCollider>());
  EXPECT_EQ(high->body, tank.getComponent<RigidBody>());
  EXPECT_NEAR(high->distance, 9.5f, 0.01f);
  // Both parts on one ray, nearest first.
  turret.setLocalPosition({0.5f, 0.8f, 0});
  w.step();
  EXPECT_EQ(hitNames({0, 0.4f, 0}, {1, 0, 0}, 30), (std::vector<std::string>{"tank", "turret"}));
}

TEST_F(PhysicsTest, MeshColliderFromShapeOrFromArrays) {
  SceneObject& block = at("block", {0, 0, -10});
  auto& shape = block.addComponent<Shape>();
  shape.size = {4, 2, 2};
  block.addComponent<MeshCollider>();
  SceneObject& ramp = at("ramp", {0, 0, 0});
  auto& mesh = ramp.addComponent<MeshCollider>();
  mesh.vertices = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
  mesh.indices = {0, 1, 2, 0, 2, 3};
  w.step();
  // The box's near face at z = -9; a ray runs into the mesh once, not once per face it crosses.
  EXPECT_EQ(hitNames({1.5f, 0, 0.5f}, {0, 0, -1}, 30), std::vector<std::string>{"block"});
  EXPECT_NEAR(phys.raycast({1.5f, 0, 0.5f}, {0, 0, -1}, 30)->distance, 9.5f, 0.01f);
  auto down = phys.raycast({0.5f, 5, 0.5f}, {0, -1, 0}, 10);
  ASSERT_TRUE(down.has_value());
  EXPECT_EQ(down->object->name(), "ramp");
  EXPECT_NEAR(down->distance, 5, 1e-3f);
  EXPECT_NEAR(down->normal.y, 1, 1e-3f);
  // From below the normal still faces the ray.
  EXPECT_NEAR(phys.raycast({0.5f, -5, 0.5f}, {0, 1, 0}, 10)->normal.y, -1, 1e-3f);
}

TEST_F(PhysicsTest, BadMeshIsLeftOutWithAnError) {
  auto sink = std::make_shared<MemoryLogSink>();
  w.log().addSink(sink);
  SceneObject& o = at("broken", {0, 0, 0});
  auto& mesh = o.addComponent<MeshCollider>();
  mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
  mesh.indices = {0, 1, 7};
  at("bare", {0, 0, 0}).addComponent<TerrainCollider>();
  w.step();
  EXPECT_TRUE(hitNames({0.2f, 5, 0.2f}, {0, -1, 0}, 10).empty());
  std::string all;
  for (auto& l : sink->lines()) all += l.text + "\n";
  EXPECT_NE(all.find("\"broken\""), std::string::npos) << all;
  EXPECT_NE(all.find("index 7"), std::string::npos) << all;
  EXPECT_NE(all.find("\"bare\""), std::string::npos) << all;
}

// The terrain collider's surface is the drawn terrain's: the same grid and the same cell diagonals.
TEST_F(PhysicsTest, TerrainColliderMatchesTheDrawnTriangles) {
  SceneObject& t = at("ground", {3, -2, 1});
  auto& shape = t.addComponent<Shape>();
  shape.primitive = "terrain";
  shape.size = {100, 20, 80};
  shape.terrainResolution = 16;
  shape.terrainSeed = 3;
  shape.offset = {0, 1, 0};
  t.addComponent<TerrainCollider>();
  w.step();
  const int res = 16;
  const float cx = 100.0f / res, cz = 80.0f / res;
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(0, 1);
  for (int k = 0; k < 40; ++k) {
    const int ix = static_cast<int>(u(rng) * res), iz = static_cast<int>(u(rng) * res);
    const float fx = u(rng), fz = u(rng);
    // Local grid corners, then the triangle that holds (fx, fz): split from (0, 0) to (1, 1).
    auto h = [&](int i, int j) {
      return shape.terrainHeight((static_cast<float>(i) / res - 0.5f) * 100,
                                 (static_cast<float>(j) / res - 0.5f) * 80);
    };
    const float h00 = h(ix, iz), h10 = h(ix + 1, iz), h01 = h(ix, iz + 1), h11 = h(ix + 1, iz + 1);
    const float local =
        fx >= fz ? h00 + fx * (h10 - h00) + fz * (h11 - h10) : h00 + fz * (h01 - h00) + fx * (h11 - h01);
    const float x = 3 + (static_cast<float>(ix) / res - 0.5f) * 100 + fx * cx;
    const float z = 1 + (static_cast<float>(iz) / res - 0.5f) * 80 + fz * cz;
    auto hit = phys.raycast({x, 50, z}, {0, -1, 0}, 100);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object->name(), "ground");
    EXPECT_NEAR(hit->point.y, -2 + 1 + local, 0.01f) << ix << "," << iz << " at " << fx << "," << fz;
  }
}

}  // namespace
}  // namespace rl::testing

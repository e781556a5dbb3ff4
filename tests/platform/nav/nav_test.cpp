// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/view.h"
#include "platform/core/world.h"
#include "platform/nav/nav.h"
#include "platform/physics/physics.h"

namespace rl {
namespace {

struct Fixture {
  MemoryLogSink* log = nullptr;
  World w;
  NavModule* nav = nullptr;
  Fixture() {
    static const bool registered = (registerNavComponents(Registry::global()), true);
    (void)registered;
    auto sink = std::make_shared<MemoryLogSink>();
    log = sink.get();
    w.log().addSink(sink);
    installPhysics(w);
    nav = &installNav(w);
  }
  // A box whose top face is at top.
  SceneObject& box(const std::string& name, Vec3 center, Vec3 size) {
    SceneObject& o = w.createObject(name);
    o.setPosition(center);
    o.addComponent<BoxCollider>().size = size;
    return o;
  }
  SceneObject& floor(Vec3 center = {0, -0.5f, 0}, Vec3 size = {40, 1, 40}) {
    return box("Floor", center, size);
  }
  NavAgent& agent(const std::string& name, Vec3 at) {
    SceneObject& o = w.createObject(name);
    o.setPosition(at);
    return o.addComponent<NavAgent>();
  }
  void run(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) w.step(1.0 / 60);
  }
};

TEST(NavMesh, PathGoesAroundAnObstacle) {
  struct Case {
    const char* what;
    bool wall;
    float minLength, maxLength;
    size_t minCorners;
  };
  const Case cases[] = {
      {"open floor: straight", false, 9.9f, 10.1f, 2},
      // A 20 m wall across the way at x = 0: round one of its ends, at z = +-10.
      {"wall: round its end", true, 2 * std::sqrt(25.0f + 100.0f) - 0.5f, 30, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    f.floor();
    if (c.wall) f.box("Wall", {0, 1.5f, 0}, {1, 3, 20});
    ASSERT_TRUE(f.nav->rebuild());
    const auto p = f.nav->findPath({-5, 0, 0}, {5, 0, 0});
    ASSERT_TRUE(p.has_value());
    EXPECT_GE(p->length, c.minLength);
    EXPECT_LE(p->length, c.maxLength);
    EXPECT_GE(p->corners.size(), c.minCorners);
    EXPECT_NEAR(p->corners.front().y, 0, 0.3f) << "on the floor's top";
  }
}

TEST(NavAgent, TwoAgentsCrossingKeepApart) {
  Fixture f;
  f.floor();
  NavAgent& a = f.agent("A", {-8, 0, 0.1f});
  NavAgent& b = f.agent("B", {8, 0, -0.1f});
  f.run(0.1);  // the first frame builds the mesh and puts them on it
  ASSERT_TRUE(a.onMesh());
  ASSERT_TRUE(b.onMesh());
  a.setDestination({8, 0, 0});
  b.setDestination({-8, 0, 0});
  float closest = 1e9f;
  for (int i = 0; i < 60 * 12; ++i) {
    f.w.step(1.0 / 60);
    const Vec3 d = a.object().position() - b.object().position();
    closest = std::min(closest, std::sqrt(d.x * d.x + d.z * d.z));
  }
  EXPECT_GE(closest, a.radius + b.radius - 0.15f) << "they step round each other";
  EXPECT_TRUE(a.arrived());
  EXPECT_TRUE(b.arrived());
  EXPECT_NEAR(a.object().position().x, 8, 0.5f);
  EXPECT_NEAR(b.object().position().x, -8, 0.5f);
  EXPECT_NEAR(a.object().position().y, 0, 0.3f) << "standing on the mesh";
}

TEST(NavAgent, WalksAroundTheWallToItsDestination) {
  Fixture f;
  f.floor();
  f.box("Wall", {0, 1.5f, 0}, {1, 3, 20});
  NavAgent& a = f.agent("A", {-5, 0, 0});
  a.speed = 6;
  f.run(0.1);
  a.setDestination({5, 0, 0});
  float maxAbsZ = 0;
  for (int i = 0; i < 60 * 15 && !a.arrived(); ++i) {
    f.w.step(1.0 / 60);
    maxAbsZ = std::max(maxAbsZ, std::abs(a.object().position().z));
  }
  EXPECT_TRUE(a.arrived());
  EXPECT_GT(maxAbsZ, 9.5f) << "it went round the end of the wall, not through it";
}

TEST(NavAgent, UnreachableAndOffMeshAreLoggedAndNothingMoves) {
  Fixture f;
  f.floor({-15, -0.5f, 0}, {20, 1, 20});
  f.floor({15, -0.5f, 0}, {20, 1, 20});  // an island 10 m away
  NavAgent& a = f.agent("Walker", {-15, 0, 0});
  NavAgent& off = f.agent("Floating", {0, 50, 0});
  f.run(0.1);
  EXPECT_FALSE(off.onMesh());
  EXPECT_TRUE(f.log->contains("NavAgent on Floating: off the navigation mesh"));
  ASSERT_TRUE(a.onMesh());
  for (Vec3 dest : {Vec3(15, 0, 0), Vec3(0, 100, 0)}) {
    a.setDestination(dest);
    f.run(2);
    EXPECT_TRUE(a.unreachable());
    EXPECT_FALSE(a.arrived());
    EXPECT_NEAR(a.object().position().x, -15, 0.05f);
  }
  EXPECT_TRUE(f.log->contains("NavAgent on Walker: cannot reach"));
  EXPECT_FALSE(f.nav->findPath({-15, 0, 0}, {15, 0, 0}).has_value());
  off.setDestination({-15, 0, 0});  // an agent off the mesh takes a destination without harm
  f.run(0.5);
  EXPECT_NEAR(off.object().position().y, 50, 1e-4);
}

TEST(NavMesh, OutsideValuesAreCappedWithAnError) {
  struct Case {
    const char* what;
    Vec3 floorSize;
    float cellSize;
    const char* logged;
  };
  const Case cases[] = {
      {"too many cells", {100000, 1, 100}, 0.5f, "along a side"},
      {"cell size out of range", {40, 1, 40}, 0.001f, "cellSize"},
      {"nothing to stand on", {0, 0, 0}, 0.5f, "no static colliders"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    if (c.floorSize.x > 0) f.floor({0, -0.5f, 0}, c.floorSize);
    f.w.createObject("Settings").addComponent<NavMeshSettings>().cellSize = c.cellSize;
    EXPECT_FALSE(f.nav->rebuild());
    EXPECT_FALSE(f.nav->hasMesh());
    EXPECT_TRUE(f.log->contains(c.logged));
    EXPECT_FALSE(f.nav->findPath({0, 0, 0}, {1, 0, 1}).has_value());
  }
}

TEST(NavMesh, GroundOfEveryKindIsWalkable) {
  for (const char* kind : {"box", "plane", "terrain"}) {
    SCOPED_TRACE(kind);
    Fixture f;
    SceneObject& g = f.w.createObject("Ground");
    const std::string k = kind;
    float y = 0;
    if (k == "box") {
      g.setPosition({0, -0.5f, 0});
      g.addComponent<BoxCollider>().size = {40, 1, 40};
    } else {
      auto& shape = g.addComponent<Shape>();
      shape.primitive = k;
      shape.size = {40, k == "terrain" ? 3.0f : 0.0f, 40};
      if (k == "terrain") {
        g.addComponent<TerrainCollider>();
        y = shape.terrainHeight(12, 0);
      } else {
        g.addComponent<MeshCollider>();
      }
    }
    ASSERT_TRUE(f.nav->rebuild());
    const auto p = f.nav->findPath({-12, y, 0}, {12, y, 0});
    ASSERT_TRUE(p.has_value());
    EXPECT_GT(p->length, 23.5f);
    EXPECT_NEAR(p->corners.back().y, y, 0.5f);
  }
}

TEST(NavMesh, MoversAndIgnoredTagsAreNotGround) {
  Fixture f;
  f.floor();
  SceneObject& enemy = f.box("Soldier", {0, 1, 0}, {1, 2, 20});
  enemy.setTag("Enemy");
  SceneObject& crate = f.box("Crate", {0, 1, 0}, {1, 2, 20});
  crate.addComponent<RigidBody>();
  ASSERT_TRUE(f.nav->rebuild());
  const auto p = f.nav->findPath({-5, 0, 0}, {5, 0, 0});
  ASSERT_TRUE(p.has_value());
  EXPECT_NEAR(p->length, 10, 0.1f) << "neither the tagged enemy nor the body blocks the mesh";
}

TEST(NavAgent, AMovedObjectStartsAgainWhereItWasPut) {
  Fixture f;
  f.floor();
  NavAgent& a = f.agent("A", {-10, 0, 0});
  f.run(0.1);
  a.setDestination({10, 0, 0});
  f.run(0.5);
  a.object().setPosition({5, 0, 5});  // a respawn
  f.run(5);
  EXPECT_TRUE(a.arrived());
  EXPECT_NEAR(a.object().position().x, 10, 0.5f);
  EXPECT_NEAR(a.object().position().z, 0, 0.5f);
  a.object().setPosition({0, 0, 15});
  f.w.step(1.0 / 60);
  EXPECT_NEAR(a.object().position().z, 15, 0.2f) << "it stays where it was put, not where the crowd had it";
}

TEST(NavAgent, SpeedSetOnTheWayTakesEffect) {
  Fixture f;
  f.floor();
  NavAgent& a = f.agent("A", {-15, 0, 0});
  a.speed = 1;
  f.run(0.1);
  a.setDestination({15, 0, 0});
  f.run(2);
  const float slow = a.object().position().x;
  EXPECT_LT(slow, -12.5f);
  const ComponentType* t = Registry::global().find("NavAgent");
  ASSERT_NE(t, nullptr);
  struct NoRefs : RefResolver {
    SceneObject* object(const std::string&) const override { return nullptr; }
  } none;
  t->setting("speed")->set(a, Json(6.0), none);  // as a scene or the console sets it
  f.run(2);
  EXPECT_GT(a.object().position().x - slow, 8) << "at 6 m/s, not 1";
}

}  // namespace
}  // namespace rl

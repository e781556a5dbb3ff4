// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <string>

#include "platform/core/world.h"

namespace rl {
namespace {

// The world matrix computed afresh from the local values up the chain, as if nothing were cached.
glm::mat4 freshWorld(const SceneObject& o) {
  glm::mat4 local = glm::translate(glm::mat4(1), o.localPosition()) * glm::mat4_cast(o.localRotation());
  local = glm::scale(local, o.localScale());
  return o.parent() ? freshWorld(*o.parent()) * local : local;
}

void expectUpToDate(const SceneObject& o, const std::string& what) {
  const glm::mat4 want = freshWorld(o);
  const glm::mat4 got = o.worldMatrix();
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) ASSERT_NEAR(got[c][r], want[c][r], 1e-4f) << what << ": " << o.path();
  const Vec3 p = o.position(), wp = Vec3(want[3]);
  EXPECT_NEAR(glm::length(p - wp), 0, 1e-4f) << what << ": " << o.path();
  for (const SceneObject* ch : o.children()) expectUpToDate(*ch, what);
}

// Counts the moves delivered to the object it sits on.
struct MoveCounter : Component {
  int moves = 0;
  void onMoved() override { ++moves; }
};

// A chain Root/Arm/Hand/Finger with a side branch Root/Leg, every object watched, and a loose
// object elsewhere. Each case reads every world transform first (so all caches are fresh), changes
// one thing, then checks that every cache is up to date and which objects were told they moved.
struct Rig {
  World w;
  std::map<std::string, SceneObject*> o;
  Rig() {
    auto add = [&](const char* name, const char* parent) {
      auto& obj = w.createObject(name, parent ? o[parent] : nullptr);
      obj.setLocalPosition({1, 0.5f, 0});
      obj.setLocalEulerAngles({0, 30, 10});
      obj.addComponent<MoveCounter>().watchMoves(true);
      o[name] = &obj;
    };
    add("Root", nullptr);
    add("Arm", "Root");
    add("Hand", "Arm");
    add("Finger", "Hand");
    add("Leg", "Root");
    add("Loose", nullptr);
    w.step();
  }
  std::string moved() {
    w.deliverMoves();
    std::string out;
    for (auto& [name, obj] : o) {
      auto* m = obj->getComponent<MoveCounter>();
      if (m && m->moves > 0) out += (out.empty() ? "" : " ") + name + (m->moves > 1 ? "x2" : "");
      if (m) m->moves = 0;
    }
    return out;
  }
};

struct CacheCase {
  const char* what;
  std::function<void(Rig&)> change;
  const char* moved;  // objects told they moved, by name
};

class TransformCache : public ::testing::TestWithParam<CacheCase> {};

TEST_P(TransformCache, EveryCacheIsFreshAfterTheChangeAndOnlyMovedObjectsHearOfIt) {
  Rig rig;
  for (auto& [name, obj] : rig.o) expectUpToDate(*obj, "before");
  EXPECT_EQ(rig.moved(), "") << "watching starts with nothing moved";
  GetParam().change(rig);
  for (auto& [name, obj] : rig.o) expectUpToDate(*obj, GetParam().what);
  EXPECT_EQ(rig.moved(), GetParam().moved) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Core, TransformCache,
    ::testing::Values(
        CacheCase{"the root moves: all below it",
                  [](Rig& r) {
                    r.o["Root"]->setLocalPosition({5, 0, 0});
                  },
                  "Arm Finger Hand Leg Root"},
        CacheCase{"a middle object turns: it and below",
                  [](Rig& r) { r.o["Arm"]->rotate(Vec3(0, 0, 1), 40); }, "Arm Finger Hand"},
        CacheCase{"scale down the tree",
                  [](Rig& r) {
                    r.o["Arm"]->setLocalScale({2, 1, 0.5f});
                  },
                  "Arm Finger Hand"},
        CacheCase{"the same value again is no move",
                  [](Rig& r) { r.o["Hand"]->setLocalPosition(r.o["Hand"]->localPosition()); }, ""},
        CacheCase{"a world setter on a leaf",
                  [](Rig& r) {
                    r.o["Finger"]->setPosition({0, 9, 0});
                  },
                  "Finger"},
        CacheCase{"reparent keeping the world pose: the cache follows the new parent",
                  [](Rig& r) { r.o["Hand"]->setParent(r.o["Leg"], true); }, "Finger Hand"},
        CacheCase{"reparent keeping the local pose: the subtree moves",
                  [](Rig& r) { r.o["Hand"]->setParent(r.o["Loose"], false); }, "Finger Hand"},
        CacheCase{"unparent", [](Rig& r) { r.o["Arm"]->setParent(nullptr, false); }, "Arm Finger Hand"},
        CacheCase{"moved twice before delivery: told once",
                  [](Rig& r) {
                    r.o["Leg"]->setLocalPosition({0, 1, 0});
                    r.o["Leg"]->setLocalPosition({0, 2, 0});
                  },
                  "Leg"},
        CacheCase{"moved, read, moved again: still once",
                  [](Rig& r) {
                    r.o["Leg"]->setLocalPosition({0, 1, 0});
                    (void)r.o["Leg"]->position();
                    r.o["Root"]->setLocalPosition({0, 3, 0});
                  },
                  "Arm Finger Hand Leg Root"},
        CacheCase{"deactivating is no move, and moving while inactive still counts",
                  [](Rig& r) {
                    r.o["Arm"]->setActive(false);
                    r.o["Root"]->setLocalPosition({0, 0, 4});
                    r.o["Arm"]->setActive(true);
                  },
                  "Arm Finger Hand Leg Root"},
        CacheCase{"an unwatched object moves: nobody hears",
                  [](Rig& r) {
                    r.o["Loose"]->getComponent<MoveCounter>()->watchMoves(false);
                    r.o["Loose"]->setLocalPosition({7, 7, 7});
                  },
                  ""}));

TEST(TransformCache, ARemovedObjectWaitingForDeliveryIsNeverDelivered) {
  World w;
  auto& a = w.createObject("A");
  auto& m = a.addComponent<MoveCounter>();
  m.watchMoves(true);
  auto& b = w.createObject("B");
  auto& mb = b.addComponent<MoveCounter>();
  mb.watchMoves(true);
  a.setLocalPosition({1, 0, 0});
  b.setLocalPosition({1, 0, 0});
  w.remove(&a);
  w.step();  // a goes; nothing in the frame asks for moves
  w.deliverMoves();
  EXPECT_EQ(mb.moves, 1);
}

TEST(TransformCache, ANewChildStartsFromItsParentsCurrentPose) {
  World w;
  auto& p = w.createObject("P");
  p.setLocalPosition({3, 0, 0});
  (void)p.position();
  auto& c = w.createObject("C", &p);
  c.setLocalPosition({0, 1, 0});
  EXPECT_NEAR(glm::length(c.position() - Vec3(3, 1, 0)), 0, 1e-5f);
  p.setLocalScale({2, 2, 2});
  EXPECT_NEAR(glm::length(c.position() - Vec3(3, 2, 0)), 0, 1e-5f);
}

// The cached matrices are worked out with the terms that are always zero left out; what they hold
// must still be exactly the full product, so that nothing downstream sees a changed bit.
TEST(TransformCache, TheCachedMatricesAreExactlyTheFullProduct) {
  World w;
  struct Pose {
    Vec3 pos, euler, scale;
  };
  const Pose poses[] = {{{1.5f, -2.25f, 0.1f}, {10, 20, 30}, {1, 1, 1}},
                        {{-0.3f, 0.7f, 4}, {-45, 90, 12.5f}, {2, 0.5f, 3}},
                        {{1e3f, -1e-3f, 7}, {179, -33, 0.01f}, {-1, 1, 0.25f}},
                        {{0, 0, 0}, {0, 0, 0}, {1e-3f, 1e3f, 1}},
                        {{0.125f, 9, -9}, {33, 66, 99}, {1, -2, 1}}};
  SceneObject* parent = nullptr;
  for (const Pose& p : poses) {
    auto& o = w.createObject("O", parent);
    o.setLocalPosition(p.pos);
    o.setLocalEulerAngles(p.euler);
    o.setLocalScale(p.scale);
    parent = &o;
  }
  for (const SceneObject* o = parent; o; o = o->parent()) {
    const glm::mat4 want = freshWorld(*o);
    const glm::mat4 got = o->worldMatrix();
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r)
        EXPECT_EQ(got[c][r], want[c][r]) << o->path() << " [" << c << "][" << r << "]";
    glm::mat4 local = glm::translate(glm::mat4(1), o->localPosition()) * glm::mat4_cast(o->localRotation());
    local = glm::scale(local, o->localScale());
    EXPECT_EQ(o->localMatrix(), local) << o->path();
  }
}

}  // namespace
}  // namespace rl

namespace rl {
namespace {

// World rotation and position as glm works them out from the local values, nothing cached.
Quat freshRotation(const SceneObject& o) {
  return o.parent() ? glm::normalize(freshRotation(*o.parent()) * o.localRotation()) : o.localRotation();
}
Vec3 freshPosition(const SceneObject& o) {
  return o.parent() ? Vec3(freshWorld(*o.parent()) * Vec4(o.localPosition(), 1)) : o.localPosition();
}

// A chain A/B/C/D. The world position and rotation are worked out only when read, so each case reads
// some of them (or only matrices), changes things, and then every one read must be exactly the fresh
// value, whichever were read in between.
struct LazyStep {
  char op;     // 'm' read the matrix, 'p' the position, 'r' the rotation; 'T' turn, 'M' move, 'S' scale
  int object;  // 0 A ... 3 D
};
struct LazyCase {
  const char* what;
  std::vector<LazyStep> steps;
};

void PrintTo(const LazyCase& c, std::ostream* os) {
  *os << c.what;
}

class LazyWorldPose : public ::testing::TestWithParam<LazyCase> {};

TEST_P(LazyWorldPose, ReadsAreExactlyTheFreshValues) {
  World w;
  SceneObject* o[4] = {};
  for (int i = 0; i < 4; ++i) {
    o[i] = &w.createObject("O", i ? o[i - 1] : nullptr);
    o[i]->setLocalPosition({0.3f * i - 1, 1.25f, -0.7f * i});
    o[i]->setLocalEulerAngles({13.0f * i, 40 - 7.0f * i, 3});
    o[i]->setLocalScale({1, 1 + 0.5f * i, 1});
  }
  int n = 0;
  for (const LazyStep& s : GetParam().steps) {
    SceneObject& t = *o[s.object];
    const float k = static_cast<float>(++n);
    switch (s.op) {
      case 'm':
        EXPECT_EQ(t.worldMatrix(), freshWorld(t)) << GetParam().what << ", step " << n;
        break;
      case 'p':
        EXPECT_EQ(t.position(), freshPosition(t)) << GetParam().what << ", step " << n;
        break;
      case 'r':
        EXPECT_EQ(t.rotation(), freshRotation(t)) << GetParam().what << ", step " << n;
        break;
      case 'T':
        t.rotate(Vec3(1, 2, 0.5f), 17 * k);
        break;
      case 'M':
        t.setLocalPosition(t.localPosition() + Vec3(0.1f, -0.2f, 0.3f) * k);
        break;
      case 'S':
        t.setLocalScale(t.localScale() * 1.5f);
        break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Core, LazyWorldPose,
    ::testing::Values(LazyCase{"fresh reads of each kind",
                               {{'p', 3}, {'r', 3}, {'m', 3}, {'r', 0}, {'p', 1}}},
                      LazyCase{"only matrices read, then a turn at the root",
                               {{'m', 3}, {'T', 0}, {'m', 3}, {'r', 3}, {'p', 3}, {'r', 2}}},
                      LazyCase{"a rotation read between two turns of the same object",
                               {{'T', 2}, {'r', 2}, {'T', 2}, {'r', 2}, {'r', 3}, {'m', 3}}},
                      LazyCase{"a position read between two moves of its parent",
                               {{'M', 1}, {'p', 2}, {'M', 1}, {'p', 2}, {'p', 3}}},
                      LazyCase{"a leaf read, its ancestor turned, a middle object read",
                               {{'r', 3}, {'p', 3}, {'T', 1}, {'r', 1}, {'p', 2}, {'r', 3}, {'p', 3}}},
                      LazyCase{"scaled, then moved below the scale",
                               {{'S', 1}, {'p', 3}, {'M', 2}, {'r', 3}, {'p', 3}, {'m', 2}}}));

}  // namespace
}  // namespace rl

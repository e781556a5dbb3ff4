// SPDX-License-Identifier: MIT
// Lookups by type through the index by each component's own type: derived types found through their
// base, creation order kept across types, inactive and removed components skipped, a type first asked
// for before any of it exists, and the index after the dead are freed.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/world.h"

namespace rl {
namespace {

struct Base : Component {};
struct Left : Base {};
struct Right : Base {};
struct Other : Component {};
struct Late : Base {};

template <class T>
std::vector<Component*> all(World& w) {
  std::vector<Component*> out;
  for (T* c : w.findComponents<T>()) out.push_back(c);
  return out;
}

TEST(LookupByType, DerivedTypesInCreationOrderOnActiveObjectsOnly) {
  World w;
  auto& o1 = w.createObject("1");
  auto& o2 = w.createObject("2");
  auto& o3 = w.createObject("3");
  Right& r1 = o1.addComponent<Right>();
  o2.addComponent<Other>();
  Left& l2 = o2.addComponent<Left>();
  Right& r3 = o3.addComponent<Right>();
  EXPECT_EQ(w.findComponent<Base>(), &r1);
  EXPECT_EQ(all<Base>(w), (std::vector<Component*>{&r1, &l2, &r3})) << "two types merged in creation order";
  EXPECT_EQ(all<Right>(w), (std::vector<Component*>{&r1, &r3}));
  EXPECT_EQ(w.findComponent<Late>(), nullptr);

  o1.setActive(false);
  EXPECT_EQ(w.findComponent<Base>(), &l2) << "the first active one, from the other type's list";
  EXPECT_EQ(w.findComponent<Right>(), &r3);
  o1.setActive(true);
  EXPECT_EQ(w.findComponent<Base>(), &r1);

  Late& late = o1.addComponent<Late>();  // a type asked for before it existed
  EXPECT_EQ(w.findComponent<Late>(), &late);
  EXPECT_EQ(all<Base>(w), (std::vector<Component*>{&r1, &l2, &r3, &late}));

  w.removeComponent(&l2);
  w.remove(&o1);
  w.step();
  EXPECT_EQ(w.findComponent<Base>(), &r3);
  EXPECT_EQ(all<Base>(w), (std::vector<Component*>{&r3}));
  EXPECT_EQ(w.findComponent<Late>(), nullptr);
  EXPECT_EQ(w.findComponent<Left>(), nullptr);
}

TEST(LookupByType, TheIndexHoldsOnceTheDeadAreFreed) {
  World w;
  std::vector<Component*> kept;
  for (int i = 0; i < 400; ++i) {
    auto& o = w.createObject("o");
    Component* c = i % 2 ? static_cast<Component*>(&o.addComponent<Left>()) : &o.addComponent<Right>();
    if (i >= 390)
      kept.push_back(c);
    else
      w.remove(&o);
  }
  w.step();  // nearly all dead: one pass frees them
  EXPECT_EQ(all<Base>(w), kept);
  EXPECT_EQ(w.findComponent<Left>(), kept[1]);
  Left& fresh = w.createObject("new").addComponent<Left>();
  kept.push_back(&fresh);
  EXPECT_EQ(all<Base>(w), kept);
}

}  // namespace
}  // namespace rl

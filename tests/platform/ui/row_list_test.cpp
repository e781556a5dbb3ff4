// SPDX-License-Identifier: MIT
// A RowList lays out only the rows that show, yet after any change, anywhere in the list, what the
// interface shows, presses and reports equals a list built from scratch with every row placed by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "support/case_names.h"
#include "ui_fixture.h"

namespace rl::test {
namespace {

constexpr int kRows = 60;

struct RowPlan {
  std::string name;
  Vec2 pos{10, 0};  // its own local position; placed by hand, its row's place is added
  Vec2 size{-20, 36};
  Vec2 anchorMin{0, 0}, anchorMax{1, 0}, pivot{0, 0};
  Vec2 textSize{0, 0};
  bool active = true;
};

struct ListPlan {
  float spacing = 40;
  float scroll = 0;  // the list's local y
  Vec2 size{0, kRows * 40};
  Vec3 scale{1};
  Vec2 screen{1280, 720};
  float interfaceScale = 1;
  std::vector<RowPlan> rows;
  std::vector<RowPlan> loose;  // rows under the canvas itself, after the list
};

ListPlan basePlan() {
  ListPlan s;
  for (int i = 0; i < kRows; ++i) s.rows.push_back({"Row " + std::to_string(i)});
  s.rows[44].active = false;
  return s;
}

SceneObject& makeRow(UiWorld& u, SceneObject& parent, const RowPlan& r, Vec2 place) {
  SceneObject& o = u.world.createObject(r.name, &parent);
  auto& rect = o.addComponent<UiRect>();
  rect.anchorMin = r.anchorMin;
  rect.anchorMax = r.anchorMax;
  rect.pivot = r.pivot;
  rect.size = r.size;
  o.setLocalPosition({r.pos.x + place.x, r.pos.y + place.y, 0});
  o.addComponent<Button>();
  SceneObject& text = u.world.createObject("Text", &o);
  auto& tr = text.addComponent<UiRect>();
  tr.anchorMin = {0, 0};
  tr.anchorMax = {1, 1};
  tr.size = r.textSize;
  text.addComponent<Label>().text = r.name;
  o.setActive(r.active);
  return o;
}

// The list with a RowList, or every row placed by hand where the RowList would put it.
SceneObject& build(UiWorld& u, const ListPlan& s, bool rowList) {
  u.ui.setScreenSize(int(s.screen.x), int(s.screen.y));
  u.ui.setInterfaceScale(s.interfaceScale);
  SceneObject& list = u.world.createObject("List", &u.canvasObj);
  auto& r = list.addComponent<UiRect>();
  r.anchorMin = {0, 0};
  r.anchorMax = {1, 0};
  r.pivot = {0, 0};
  r.size = s.size;
  list.setLocalPosition({0, s.scroll, 0});
  list.setLocalScale(s.scale);
  if (rowList) list.addComponent<RowList>().spacing = s.spacing;
  for (size_t i = 0; i < s.rows.size(); ++i)
    makeRow(u, list, s.rows[i], rowList ? Vec2(0) : Vec2(0, float(i) * s.spacing));
  for (const RowPlan& l : s.loose) makeRow(u, u.canvasObj, l, Vec2(0));
  u.world.step();
  return list;
}

// Everything the interface tells of a world, by object path: the draw list in order, every rectangle
// and what a press of each button answers (sorted by path), and what the pointer reaches down the
// middle of the screen. Numbers to the bit.
std::vector<std::string> observe(UiWorld& u) {
  std::map<uint64_t, std::string> paths;
  for (SceneObject* o : u.world.allObjects()) paths[o->id()] = objectPath(o);
  auto rect = [](const Rect& r) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "%a,%a %ax%a", double(r.x), double(r.y), double(r.w), double(r.h));
    return std::string(buf);
  };
  std::vector<std::string> out;
  for (const DrawItem& d : u.ui.drawList().items)
    out.push_back("draw " + std::to_string(int(d.kind)) + " " + paths[d.objectId] + " " + rect(d.rect) + " " +
                  d.text);
  std::vector<std::string> byPath;
  for (SceneObject* o : u.world.allObjects()) {
    Rect r;
    const bool laid = u.ui.screenRect(*o, &r);
    byPath.push_back(objectPath(o) + " rect " + (laid ? rect(r) : "none"));
    if (Button* b = o->getComponent<Button>()) {
      std::string why;
      const bool ok = u.ui.click(*b, &why);
      byPath.push_back(objectPath(o) + " press " + (ok ? "ok" : why));
    }
  }
  std::sort(byPath.begin(), byPath.end());
  out.insert(out.end(), byPath.begin(), byPath.end());
  for (float y = 1; y < float(u.ui.screenHeight()); y += 17) {
    const SceneObject* at = u.ui.widgetAt({float(u.ui.screenWidth()) / 2, y});
    out.push_back("at " + std::to_string(y) + " " + (at ? objectPath(at) : "-"));
  }
  return out;
}

struct MutationCase {
  const char* what;
  std::function<void(UiWorld&, SceneObject& list)> change;  // on the live RowList
  std::function<void(ListPlan&)> edit;                      // the same, for the list built afresh
};

void PrintTo(const MutationCase& c, std::ostream* os) {
  *os << c.what;
}

SceneObject& row(SceneObject& list, int i) {
  return *list.child(size_t(i));
}
UiRect& rectOf(SceneObject& list, int i) {
  return *row(list, i).getComponent<UiRect>();
}

// Rows 40 and 41 are out of view while each change is made (the list at its start).
const MutationCase kMutations[] = {
    {"nothing", [](UiWorld&, SceneObject&) {}, [](ListPlan&) {}},
    {"anchors of a row out of view",
     [](UiWorld&, SceneObject& l) {
       rectOf(l, 40).anchorMin = rectOf(l, 40).anchorMax = {0.5f, 0};
     },
     [](ListPlan& s) {
       s.rows[40].anchorMin = s.rows[40].anchorMax = {0.5f, 0};
     }},
    {"pivot and size of a row out of view",
     [](UiWorld&, SceneObject& l) {
       rectOf(l, 40).size = {-300, 80};
       rectOf(l, 40).pivot = {0.5f, 0.5f};
     },
     [](ListPlan& s) {
       s.rows[40].size = {-300, 80};
       s.rows[40].pivot = {0.5f, 0.5f};
     }},
    {"offset of a row out of view",
     [](UiWorld&, SceneObject& l) {
       row(l, 41).setLocalPosition({60, 12, 0});
     },
     [](ListPlan& s) {
       s.rows[41].pos = {60, 12};
     }},
    {"offset of a row in view",
     [](UiWorld&, SceneObject& l) {
       row(l, 3).setLocalPosition({200, -8, 0});
     },
     [](ListPlan& s) {
       s.rows[3].pos = {200, -8};
     }},
    {"a row in view made inactive", [](UiWorld&, SceneObject& l) { row(l, 5).setActive(false); },
     [](ListPlan& s) { s.rows[5].active = false; }},
    {"a row out of view made active", [](UiWorld&, SceneObject& l) { row(l, 44).setActive(true); },
     [](ListPlan& s) { s.rows[44].active = true; }},
    {"the text inside a row out of view",
     [](UiWorld&, SceneObject& l) {
       row(l, 40).child(0)->getComponent<UiRect>()->size = {-40, -10};
     },
     [](ListPlan& s) {
       s.rows[40].textSize = {-40, -10};
     }},
    {"a row moved out of the list to the canvas",
     [](UiWorld& u, SceneObject& l) { row(l, 30).setParent(&u.canvasObj, false); },
     [](ListPlan& s) {
       s.loose.push_back(s.rows[30]);
       s.rows.erase(s.rows.begin() + 30);
     }},
    {"a row added at the end", [](UiWorld& u, SceneObject& l) { makeRow(u, l, {"Row new"}, Vec2(0)); },
     [](ListPlan& s) { s.rows.push_back({"Row new"}); }},
    {"a row removed, the rows after it move up",
     [](UiWorld& u, SceneObject& l) {
       u.world.remove(&row(l, 2));
       u.world.step();
     },
     [](ListPlan& s) { s.rows.erase(s.rows.begin() + 2); }},
    {"the list's width",
     [](UiWorld&, SceneObject& l) {
       l.getComponent<UiRect>()->size = {-400, kRows * 40};
     },
     [](ListPlan& s) {
       s.size = {-400, kRows * 40};
     }},
    {"the spacing", [](UiWorld&, SceneObject& l) { l.getComponent<RowList>()->spacing = 52; },
     [](ListPlan& s) { s.spacing = 52; }},
    {"the list scaled",
     [](UiWorld&, SceneObject& l) {
       l.setLocalScale({0.5f, 0.5f, 1});
     },
     [](ListPlan& s) {
       s.scale = {0.5f, 0.5f, 1};
     }},
    {"the list flipped upside down",
     [](UiWorld&, SceneObject& l) {
       l.setLocalScale({1, -1, 1});
     },
     [](ListPlan& s) {
       s.scale = {1, -1, 1};
     }},
    {"the screen resized", [](UiWorld& u, SceneObject&) { u.ui.setScreenSize(1920, 1080); },
     [](ListPlan& s) {
       s.screen = {1920, 1080};
     }},
    {"a portrait screen", [](UiWorld& u, SceneObject&) { u.ui.setScreenSize(720, 1280); },
     [](ListPlan& s) {
       s.screen = {720, 1280};
     }},
    {"the interface scale", [](UiWorld& u, SceneObject&) { u.ui.setInterfaceScale(1.5f); },
     [](ListPlan& s) { s.interfaceScale = 1.5f; }},
};

class RowListChange : public ::testing::TestWithParam<MutationCase> {};

TEST_P(RowListChange, ShowsWhatAListBuiltAfreshShows) {
  const MutationCase& c = GetParam();
  UiWorld live;
  SceneObject& list = build(live, basePlan(), true);
  // Every row laid out once, then back to the start, so nothing is seen for the first time below.
  for (float at : {0.0f, -1000.0f, -2000.0f, 0.0f}) {
    list.setLocalPosition({0, at, 0});
    live.ui.drawList();
  }
  c.change(live, list);
  ListPlan plan = basePlan();
  c.edit(plan);
  // At the start, in the middle (a row cut by each edge), at the end, pulled past the start, and
  // pushed far down (where only a flipped list shows).
  for (float scroll : {0.0f, -820.0f, -1500.0f, -1620.0f, -2100.0f, 130.0f, 1500.0f}) {
    SCOPED_TRACE("list at y " + std::to_string(scroll));
    list.setLocalPosition({0, scroll, 0});
    plan.scroll = scroll;
    UiWorld fresh;
    build(fresh, plan, false);
    const std::vector<std::string> got = observe(live), want = observe(fresh);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], want[i]) << "line " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Ui, RowListChange, ::testing::ValuesIn(kMutations), ByPrint{});

TEST(RowList, AChildWhoseRowIsOffTheScreenShowsNothingButKeepsItsRectangle) {
  UiWorld u;
  SceneObject& list = build(u, basePlan(), true);
  list.setLocalPosition({0, -20 * 40, 0});
  // Row 19's row lies just above the screen; its text runs down into view, and it is tall enough to
  // reach the screen itself. Placed by hand it would show; in the list it does not.
  SceneObject& r19 = row(list, 19);
  r19.getComponent<UiRect>()->size = {-20, 100};
  Label& l = *r19.child(0)->getComponent<Label>();
  l.verticalAlignment = "top";
  l.text = "one\ntwo\nthree";
  EXPECT_TRUE(u.itemsOf(r19).empty());
  EXPECT_TRUE(u.itemsOf(*r19.child(0)).empty());
  expectRectNear(u.rectOf(r19), {10, -40, 1260, 100});
  expectRectNear(u.rectOf(*r19.child(0)), {10, -40, 1260, 100});
  EXPECT_EQ(u.ui.widgetAt({640, 30}), &row(list, 20)) << "the row below it takes the press";
  std::string why;
  EXPECT_FALSE(u.ui.click(*r19.getComponent<Button>(), &why));
  EXPECT_EQ(why, "Canvas/List/Row 19 is out of view");
  // A child whose row shows is drawn whole, even past its row.
  r19.getComponent<UiRect>()->size = {-20, 36};
  list.setLocalPosition({0, -19 * 40 + 20, 0});
  EXPECT_EQ(u.itemsOf(*r19.child(0)).size(), 1u);
  EXPECT_TRUE(u.ui.click(*r19.getComponent<Button>(), &why)) << why;
}

struct DirectionCase {
  const char* direction;
  Rect third;  // row 2's rectangle
  int shown;   // rows 0 .. shown - 1 are drawn
};

void PrintTo(const DirectionCase& c, std::ostream* os) {
  *os << c.direction;
}

class RowListDirection : public ::testing::TestWithParam<DirectionCase> {};

TEST_P(RowListDirection, RowsRunFromTheEdgeTheDirectionStartsAt) {
  const DirectionCase& c = GetParam();
  UiWorld u;
  // A 100x100 list at 590,310; each row fills it, moved one row per child.
  SceneObject& list = u.widget("List", nullptr, {100, 100}, {590, 310}, {0, 0}, {0, 0});
  auto& rows = list.addComponent<RowList>();
  rows.spacing = 100;
  rows.direction = c.direction;
  std::vector<SceneObject*> made;
  for (int i = 0; i < 20; ++i) {
    SceneObject& o = u.widget("Row " + std::to_string(i), &list, {0, 0});
    o.getComponent<UiRect>()->anchorMin = {0, 0};
    o.getComponent<UiRect>()->anchorMax = {1, 1};
    o.addComponent<Image>();
    made.push_back(&o);
  }
  u.world.step();
  expectRectNear(u.rectOf(*made[2]), c.third);
  for (int i = 0; i < 20; ++i)
    EXPECT_EQ(u.itemsOf(*made[size_t(i)]).size(), i < c.shown ? 1u : 0u) << "row " << i;
}

// The screen is 1280x720: five rows fit below or above the list, seven beside it.
const DirectionCase kDirections[] = {
    {"topToBottom", {590, 510, 100, 100}, 5},
    {"bottomToTop", {590, 110, 100, 100}, 5},
    {"leftToRight", {790, 310, 100, 100}, 7},
    {"rightToLeft", {390, 310, 100, 100}, 7},
};

INSTANTIATE_TEST_SUITE_P(Ui, RowListDirection, ::testing::ValuesIn(kDirections), ByPrint{});

TEST(RowList, ASpacingThatIsNoLengthCountsAsNone) {
  for (float bad : {-10.0f, std::nanf(""), INFINITY}) {
    UiWorld u;
    auto mem = std::make_shared<MemoryLogSink>();
    u.world.log().addSink(mem);
    SceneObject& list = u.widget("List", nullptr, {100, 40}, {0, 0});
    list.addComponent<RowList>().spacing = bad;
    SceneObject& a = u.widget("A", &list, {100, 40});
    SceneObject& b = u.widget("B", &list, {100, 40});
    u.world.step();
    expectRectNear(u.rectOf(b), u.rectOf(a), "spacing " + std::to_string(bad));
    expectRectNear(u.rectOf(a), {590, 340, 100, 40});
    EXPECT_TRUE(mem->contains("spacing is not a length")) << bad;
  }
}

TEST(RowList, ASliderScrolledOutOfViewMidDragKeepsFollowingThePointer) {
  UiWorld u;
  SceneObject& list = u.widget("List", nullptr, {400, 800}, {0, 0}, {0, 0}, {0, 0});
  list.addComponent<RowList>().spacing = 40;
  std::vector<Slider*> sliders;
  for (int i = 0; i < 20; ++i)
    sliders.push_back(&u.widget("Row " + std::to_string(i), &list, {400, 20}, {0, 0}, {0, 0}, {0, 0})
                           .addComponent<Slider>());
  u.world.step();
  u.press({100, 50});
  EXPECT_FLOAT_EQ(sliders[1]->value, 0.25f);
  // Row 1 goes above the screen; its track is still where the drag measures from.
  list.setLocalPosition({0, -100, 0});
  u.dragTo({300, 50});
  EXPECT_FLOAT_EQ(sliders[1]->value, 0.75f);
  u.release({300, 50});
  EXPECT_FLOAT_EQ(sliders[3]->value, 0) << "the row now under the pointer was not touched";
}

struct FarCase {
  const char* what;
  bool across;  // leftToRight, else topToBottom
  float spacing;
  float scale;  // the list's own scale
};

void PrintTo(const FarCase& c, std::ostream* os) {
  *os << c.what;
}

class RowListFar : public ::testing::TestWithParam<FarCase> {};

// Far from the origin a row's place is rounded; the rows shown must still be every row placed by hand
// there shows, and no other.
TEST_P(RowListFar, ShowsTheRowsAListPlacedByHandShows) {
  const FarCase& c = GetParam();
  constexpr int kMany = 20000;
  UiWorld live, byHand;
  auto make = [&](UiWorld& u, bool rowList) -> SceneObject& {
    SceneObject& list = u.world.createObject("List", &u.canvasObj);
    auto& r = list.addComponent<UiRect>();
    r.anchorMin = {0, 0};
    r.anchorMax = c.across ? Vec2(0, 1) : Vec2(1, 0);
    r.pivot = {0, 0};
    r.size = c.across ? Vec2(c.spacing, 0) : Vec2(0, c.spacing);
    list.setLocalScale({c.scale, c.scale, 1});
    if (rowList) {
      auto& rows = list.addComponent<RowList>();
      rows.spacing = c.spacing;
      rows.direction = c.across ? "leftToRight" : "topToBottom";
    }
    for (int i = 0; i < kMany; ++i) {
      SceneObject& o = u.world.createObject("Row " + std::to_string(i), &list);
      auto& rr = o.addComponent<UiRect>();
      rr.anchorMin = {0, 0};
      rr.anchorMax = r.anchorMax;
      rr.pivot = {0, 0};
      rr.size = c.across ? Vec2(c.spacing * 0.9f, -20) : Vec2(-20, c.spacing * 0.9f);
      const float k = rowList ? 0 : float(i) * c.spacing;
      o.setLocalPosition(c.across ? Vec3(k, 10, 0) : Vec3(10, k, 0));
      o.addComponent<Button>();
    }
    u.world.step();
    return list;
  };
  SceneObject& a = make(live, true);
  SceneObject& b = make(byHand, false);
  const float length = kMany * c.spacing;
  for (float at : {0.1f, 0.5f, 0.77f, 0.999f}) {
    const float along = -at * length;
    SCOPED_TRACE("list moved by " + std::to_string(along));
    for (SceneObject* l : {&a, &b}) l->setLocalPosition(c.across ? Vec3(along, 0, 0) : Vec3(0, along, 0));
    const DrawList& got = live.ui.drawList();
    const DrawList& want = byHand.ui.drawList();
    ASSERT_EQ(got.items.size(), want.items.size());
    for (size_t i = 0; i < got.items.size(); ++i) ASSERT_EQ(got.items[i].rect, want.items[i].rect) << i;
  }
}

const FarCase kFar[] = {
    {"down, whole spacing", false, 40, 1},
    {"down, spacing of no whole number", false, 3.3f, 1},
    {"down, thin rows scaled up", false, 0.37f, 3.1f},
    {"across, spacing of no whole number", true, 7.7f, 1},
    {"across, scaled down", true, 21.3f, 0.45f},
};

INSTANTIATE_TEST_SUITE_P(Ui, RowListFar, ::testing::ValuesIn(kFar), ByPrint{});

}  // namespace
}  // namespace rl::test

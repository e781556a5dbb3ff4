// SPDX-License-Identifier: MIT
// The snap-scroll lists: snap positions and their open intervals, the ease on release, the middle
// item's size, highlight and pressability, in LevelSwiper and SwipeMenu.
#include <gtest/gtest.h>

#include "menus/menus.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/ui.h"
#include "state/keys.h"
#include "support/support.h"
#include "weapons/button_script_check.h"

namespace rl {
namespace {

TEST(SnapPositions, ForOneTwoAndFiveItems) {
  EXPECT_TRUE(snapPositions(0).empty());
  EXPECT_TRUE(snapPositions(1).empty()) << "one item: no usable position";
  EXPECT_EQ(snapPositions(2), (std::vector<float>{0, 1}));
  EXPECT_EQ(snapPositions(5), (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 1}));
  EXPECT_FLOAT_EQ(snapHalfWidth(2), 0.5f);
  EXPECT_FLOAT_EQ(snapHalfWidth(5), 0.125f);
}

TEST(SnapPositions, TheMiddleItemByOpenIntervals) {
  struct Case {
    int n;
    float scroll;
    int middle;
  };
  const Case cases[] = {
      {1, 0, -1},     {1, 0.5f, -1},  // nothing is ever selected in a one-item list
      {2, 0, 0},      {2, 0.49f, 0},  {2, 0.5f, -1},   {2, 0.51f, 1}, {2, 1, 1},       {2, 1.4f, 1},
      {2, 1.5f, -1},  {2, -0.49f, 0}, {2, -0.5f, -1},  {5, 0, 0},     {5, 0.124f, 0},  {5, 0.125f, -1},
      {5, 0.126f, 1}, {5, 0.5f, 2},   {5, 0.625f, -1}, {5, 0.7f, 3},  {5, 0.875f, -1}, {5, 1, 4},
  };
  for (const Case& c : cases)
    EXPECT_EQ(middleItem(c.n, c.scroll), c.middle) << c.n << " items at " << c.scroll;
}

// A list of n items on a content object, with a scroll bar, in a world with input and prefs.
class SnapListScene : public ::testing::Test {
 protected:
  SnapListScene() { test::installModules(w, test::kInput | test::kUi, Prefs::inMemory()); }
  template <class List>
  List& build(int n) {
    SceneObject& canvas = w.createObject("Canvas");
    canvas.addComponent<Canvas>();
    bar = &w.createObject("Bar", &canvas).addComponent<ScrollBar>();
    SceneObject& content = w.createObject("Content", &canvas);
    for (int i = 0; i < n; ++i) {
      SceneObject& item = w.createObject("Item" + std::to_string(i), &content);
      item.addComponent<Button>();
      w.createObject("Lock", &item);
      w.createObject("Highlight", &item).addComponent<Image>();
      items.push_back(&item);
    }
    List& list = content.addComponent<List>();
    list.scrollBarObject = &bar->object();
    return list;
  }
  void hold(bool down) {
    w.module<InputModule>()->pointerButton(down);
    w.step();
  }
  bool pressable(int i) const { return items[static_cast<size_t>(i)]->getComponent<Button>()->interactable; }
  bool highlighted(int i) const {
    return items[static_cast<size_t>(i)]->child(1)->getComponent<Image>()->enabled();
  }
  float scale(int i) const { return items[static_cast<size_t>(i)]->localScale().x; }

  World w;
  ScrollBar* bar = nullptr;
  std::vector<SceneObject*> items;
};

TEST_F(SnapListScene, TheListFollowsTheDragAndEasesATenthOfTheWayOnRelease) {
  build<LevelSwiper>(5);
  hold(true);
  bar->setValue(0.6f);
  w.step();
  hold(false);
  // Released at 0.6: the nearest position is 0.5, a tenth of the remaining way a frame.
  EXPECT_NEAR(bar->value, 0.6f + (0.5f - 0.6f) * 0.1f, 1e-6);
  w.step();
  EXPECT_NEAR(bar->value, 0.59f + (0.5f - 0.59f) * 0.1f, 1e-6);
  for (int i = 0; i < 120; ++i) w.step();
  EXPECT_NEAR(bar->value, 0.5f, 1e-3);
  // The remembered position stays where the drag ended while the pointer is up.
  bar->setValue(0.95f);
  w.step();
  EXPECT_NEAR(bar->value, 0.95f + (0.5f - 0.95f) * 0.1f, 1e-6) << "eases to the item the drag chose";
}

TEST_F(SnapListScene, LevelSwiperLetsTheMiddleItemBePressedUpToTheCurrentLevel) {
  build<LevelSwiper>(5);
  w.module<Prefs>()->setInt(keys::kCurrentLevel, 2);
  for (int middle = 0; middle < 5; ++middle) {
    SCOPED_TRACE("middle " + std::to_string(middle));
    for (SceneObject* item : items) item->getComponent<Button>()->interactable = true;
    hold(true);
    bar->setValue(0.25f * static_cast<float>(middle));
    w.step();
    hold(false);
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(highlighted(i), i == middle) << i;
      if (i != middle) {
        EXPECT_FALSE(pressable(i)) << "never pressable out of the middle, item " << i;
      }
    }
    EXPECT_EQ(pressable(middle), middle <= 2);
  }
  // Grown toward 1 and shrunk toward 0.8 a tenth of the way a frame; depth scale 0.
  for (int i = 0; i < 200; ++i) w.step();
  EXPECT_NEAR(scale(4), 1, 1e-3);
  EXPECT_NEAR(scale(0), 0.8f, 1e-3);
  EXPECT_FLOAT_EQ(items[4]->localScale().z, 0);
}

TEST_F(SnapListScene, ABoundaryOrAOneItemListChangesNothing) {
  build<LevelSwiper>(2);
  hold(true);
  bar->setValue(0.5f);
  w.step();
  hold(false);
  const float before = scale(0);
  for (SceneObject* item : items) item->getComponent<Button>()->interactable = true;
  for (int i = 0; i < 10; ++i) w.step();
  EXPECT_FLOAT_EQ(bar->value, 0.5f) << "released exactly between two items: it stays";
  EXPECT_FLOAT_EQ(scale(0), before);
  EXPECT_TRUE(pressable(0) && pressable(1));

  World one;
  test::installModules(one, test::kInput | test::kUi, Prefs::inMemory());
  SceneObject& content = one.createObject("Content");
  SceneObject& item = one.createObject("Only", &content);
  item.addComponent<Button>();
  content.addComponent<LevelSwiper>();
  for (int i = 0; i < 5; ++i) one.step();
  EXPECT_EQ(content.getComponent<LevelSwiper>()->middle(), -1);
  EXPECT_FLOAT_EQ(item.localScale().x, 1) << "one item: nothing selected, nothing changed";
}

// glideTo: the list slides to the item, the middle following, and then stands there; an item the
// list has not, or a list too short to choose from, leaves it as it is.
TEST(SnapListGlide, SlidesToTheItemOrLeavesTheListAlone) {
  struct Case {
    int items, to;
    int middle;
    float bar;
  };
  const Case cases[] = {{5, 3, 3, 0.75f}, {5, 4, 4, 1.0f}, {5, 9, 0, 0},
                        {5, -2, 0, 0},    {1, 0, -1, 0},   {0, 0, -1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.items) + " items, to " + std::to_string(c.to));
    World w;
    test::installModules(w, test::kInput | test::kUi, Prefs::inMemory());
    SceneObject& canvas = w.createObject("Canvas");
    canvas.addComponent<Canvas>();
    ScrollBar& bar = w.createObject("Bar", &canvas).addComponent<ScrollBar>();
    SceneObject& content = w.createObject("Content", &canvas);
    for (int i = 0; i < c.items; ++i)
      w.createObject("Item" + std::to_string(i), &content).addComponent<Button>();
    LevelSwiper& list = content.addComponent<LevelSwiper>();
    list.scrollBarObject = &bar.object();
    list.glideTo(c.to);
    float last = 0;
    bool steady = true;
    for (int i = 0; i < 120; ++i) {
      w.step();
      steady = steady && bar.value >= last;
      last = bar.value;
    }
    EXPECT_TRUE(steady) << "the slide never turns back";
    EXPECT_FALSE(list.gliding());
    EXPECT_EQ(list.middle(), c.middle);
    EXPECT_NEAR(bar.value, c.bar, 1e-3f);
  }
}

TEST_F(SnapListScene, SwipeMenuFollowsTheLockFlagsAndFillsTheMiddlesImage) {
  SwipeMenu& menu = build<SwipeMenu>(3);
  SceneObject& changer = w.createObject("Changer");
  std::vector<Image*> fills;
  for (int i = 0; i < 3; ++i) {
    SceneObject& slot = w.createObject("Slot", &changer);
    fills.push_back(&w.createObject("Fill", &slot).addComponent<Image>());
  }
  menu.imagechanger = &changer;
  items[1]->addComponent<ButtonScriptCheck>().locked = true;
  items[2]->addComponent<ButtonScriptCheck>().locked = false;
  for (int middle : {1, 2, 0}) {
    SCOPED_TRACE("middle " + std::to_string(middle));
    hold(true);
    bar->setValue(0.5f * static_cast<float>(middle));
    w.step();
    hold(false);
    for (int i = 0; i < 3; ++i)
      EXPECT_FLOAT_EQ(fills[static_cast<size_t>(i)]->fillAmount, i == middle ? 1 : 0);
    EXPECT_EQ(pressable(middle), middle != 1) << "locked stays unpressable; no marker means not locked";
  }
}

TEST_F(SnapListScene, TheTrackMovesTheContentWithTheBar) {
  build<LevelSwiper>(5);
  SceneObject& content = *items[0]->parent();
  content.setLocalPosition({30, 0, 0});
  ListTrack& track = content.addComponent<ListTrack>();
  track.scrollbar = bar;
  track.spacing = 100;
  for (float v : {0.0f, 0.5f, 1.0f}) {
    bar->value = v;  // straight, so the list's own ease is not in the way of the reading
    track.onUpdate();
    EXPECT_FLOAT_EQ(content.localPosition().x, 30 - v * 4 * 100) << v;
  }
}

TEST(PanelSlideHome, ComesHomeEachTimeItIsShown) {
  World w;
  SceneObject& panel = w.createObject("Panel");
  panel.setLocalPosition({10, 20, 0});
  PanelSlide& slide = panel.addComponent<PanelSlide>();
  EXPECT_FLOAT_EQ(panel.localPosition().y, 20 + slide.offset.y) << "starts off its place";
  EXPECT_LT(panel.localScale().x, 1);
  for (int i = 0; i < 30; ++i) w.step();
  EXPECT_FLOAT_EQ(slide.progress(), 1);
  EXPECT_FLOAT_EQ(panel.localPosition().y, 20);
  EXPECT_FLOAT_EQ(panel.localScale().x, 1);
  panel.setActive(false);
  w.step();
  panel.setActive(true);
  EXPECT_FLOAT_EQ(panel.localPosition().y, 20 + slide.offset.y) << "shown again: it slides in again";
  w.setTimeScale(0.1f);  // a paused world does not hold the panel back
  for (int i = 0; i < 30; ++i) w.step();
  EXPECT_FLOAT_EQ(panel.localPosition().y, 20);
}

}  // namespace
}  // namespace rl

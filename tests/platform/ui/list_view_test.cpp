// SPDX-License-Identifier: MIT
// A long list scrolled under a canvas: only the rows on the screen are drawn and can be pressed, text
// that overflows into view from a row off the screen still shows, and scrolling brings rows back.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "ui_fixture.h"

namespace rl {
namespace {

constexpr int kRows = 60;
constexpr float kRowHeight = 40;  // 18 rows fill the 720-pixel screen

class ListView : public ::testing::Test {
 protected:
  void SetUp() override {
    list = &u.world.createObject("List", &u.canvasObj);
    auto& r = list->addComponent<UiRect>();
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 0};
    r.pivot = {0, 0};
    r.size = {0, kRows * kRowHeight};
    for (int i = 0; i < kRows; ++i) {
      Button& b = u.button("Row " + std::to_string(i), list, {0, kRowHeight - 4});
      auto& br = *b.object().getComponent<UiRect>();
      br.anchorMin = {0, 0};
      br.anchorMax = {1, 0};
      br.pivot = {0, 0};
      br.size = {-20, kRowHeight - 4};
      b.object().setLocalPosition({10, i * kRowHeight, 0});
      b.object().addComponent<Label>().text = "Mission " + std::to_string(i);
      rows.push_back(&b);
    }
    u.world.step();
  }
  // Scrolls so that row `first` is at the top of the screen.
  void scrollTo(float first) { list->setLocalPosition({0, -first * kRowHeight, 0}); }
  // The rows with anything in the draw list.
  std::set<int> drawnRows() {
    std::set<int> out;
    for (const DrawItem& d : u.ui.drawList().items)
      for (int i = 0; i < kRows; ++i)
        if (d.objectId == rows[static_cast<size_t>(i)]->object().id()) out.insert(i);
    return out;
  }
  static std::set<int> range(int from, int to) {
    std::set<int> s;
    for (int i = from; i < to; ++i) s.insert(i);
    return s;
  }

  test::UiWorld u;
  SceneObject* list = nullptr;
  std::vector<Button*> rows;
};

TEST_F(ListView, DrawsOnlyTheRowsOnTheScreen) {
  struct Case {
    float first;  // row at the top of the screen
    std::set<int> drawn;
  };
  const Case cases[] = {
      {0, range(0, 18)},   {20, range(20, 38)}, {20.5f, range(20, 39)},  // half a row shows at each edge
      {50, range(50, 60)},  // the end of the list, the rest of the screen empty
      {-5, range(0, 13)},   // pulled down past its start
  };
  for (const Case& c : cases) {
    scrollTo(c.first);
    EXPECT_EQ(drawnRows(), c.drawn) << "scrolled to row " << c.first;
  }
  // Each row on the screen draws its button and its text.
  scrollTo(20);
  EXPECT_EQ(u.itemsOf(rows[25]->object()).size(), 2u);
}

TEST_F(ListView, TextReachingIntoViewFromARowOffTheScreenStillShows) {
  scrollTo(20);
  // Row 19 sits just above the screen; its text, top-aligned, runs down over several lines.
  Label& l = *rows[19]->object().getComponent<Label>();
  l.verticalAlignment = "top";
  l.text = "one\ntwo\nthree";
  l.fontSize = 24;
  const std::vector<DrawItem> items = u.itemsOf(rows[19]->object());
  ASSERT_EQ(items.size(), 1u) << "the text only: the button's rectangle is off the screen";
  EXPECT_EQ(items[0].kind, DrawKind::Text);
  EXPECT_EQ(items[0].text, "one\ntwo\nthree");
  // A single line cannot reach the screen from there.
  l.text = "one";
  EXPECT_TRUE(u.itemsOf(rows[19]->object()).empty());
}

TEST_F(ListView, RowsOutOfViewTakeNoPress) {
  scrollTo(20);
  // Where row 40 lies, below the bottom of the screen: nothing is there to press.
  const Vec2 below{640, 20 * kRowHeight + kRowHeight / 2};
  EXPECT_EQ(u.ui.widgetAt(below), nullptr);
  std::string why;
  EXPECT_FALSE(u.ui.click(*rows[40], &why));
  EXPECT_EQ(why, "Canvas/List/Row 40 is out of view");
  EXPECT_FALSE(u.ui.click(*rows[5], &why)) << "above the screen";
  EXPECT_TRUE(test::UiRecorder::calls().empty());

  // On the screen the same rows press as ever; one cut by the screen's edge presses where it shows.
  EXPECT_EQ(u.ui.widgetAt({640, 5 * kRowHeight + kRowHeight / 2}), &rows[25]->object());
  EXPECT_TRUE(u.ui.click(*rows[25], &why)) << why;
  scrollTo(40.5f);
  EXPECT_TRUE(u.ui.click(*rows[40], &why)) << why;
  u.tap({640, 2 * kRowHeight});
  EXPECT_EQ(test::UiRecorder::calls(), (std::vector<std::string>{"Row 25.A", "Row 40.A", "Row 42.A"}));
}

}  // namespace
}  // namespace rl

// SPDX-License-Identifier: MIT
// Sliders and scroll bars dragged by the pointer over frames, and their value-changed bindings.
#include <cmath>
#include <functional>

#include "ui_fixture.h"

namespace rl::test {
namespace {

using Calls = std::vector<std::string>;

// A 200x20 slider at screen (100, 100) with a range of 10..30 standing at 30, like the zoom.
struct SliderWorld : UiWorld {
  Slider& slider;
  SliderWorld(const std::string& direction = "leftToRight", Vec2 size = {200, 20})
      : slider(widget("Zoom", nullptr, size, {100, 100}, {0, 0}, {0, 0}).addComponent<Slider>()) {
    slider.minValue = 10;
    slider.maxValue = 30;
    slider.value = 30;
    slider.direction = direction;
    slider.object().addComponent<UiRecorder>();
    slider.onValueChanged = {bind(slider.object(), "A")};
    world.step();
  }
  size_t changes() const { return UiRecorder::calls().size(); }
};

TEST(UiSlider, DragFollowsThePointerAndReportsOnlyChanges) {
  SliderWorld u;
  struct Step {
    const char* what;
    char act;  // p press, d drag, r release
    float x;
    float value;
    size_t changes;
  };
  const Step steps[] = {
      {"press a quarter along", 'p', 150, 15, 1},
      {"drag to the middle", 'd', 200, 20, 2},
      {"hold still", 'd', 200, 20, 2},
      {"drag past the end", 'd', 500, 30, 3},
      {"further past the end changes nothing", 'd', 600, 30, 3},
      {"drag back before the start", 'd', 0, 10, 4},
      {"release", 'r', 250, 10, 4},
      {"moving after the release does not drag", 'd', 200, 10, 4},
  };
  for (const Step& s : steps) {
    const Vec2 p(s.x, 110);
    if (s.act == 'p') u.press(p);
    if (s.act == 'd') u.dragTo(p);
    if (s.act == 'r') u.release(p);
    EXPECT_FLOAT_EQ(u.slider.value, s.value) << s.what;
    EXPECT_EQ(u.changes(), s.changes) << s.what;
  }
}

TEST(UiSlider, DirectionDecidesWhereTheValueGrows) {
  struct Case {
    const char* direction;
    Vec2 size;
    Vec2 press;
    float value;
  };
  // Track from (100, 100): 200 long along the direction.
  const Case cases[] = {
      {"leftToRight", {200, 20}, {150, 110}, 15},
      {"rightToLeft", {200, 20}, {150, 110}, 25},
      {"topToBottom", {20, 200}, {110, 150}, 15},
      {"bottomToTop", {20, 200}, {110, 150}, 25},
  };
  for (const Case& c : cases) {
    SliderWorld u(c.direction, c.size);
    u.press(c.press);
    EXPECT_FLOAT_EQ(u.slider.value, c.value) << c.direction;
  }
}

TEST(UiSlider, InvertedFillsAndDragsFromTheFarEndKeepingTheValue) {
  // A zoom-like range 10..30 where 30 means "none": inverted, the track is empty at 30 and full at 10,
  // and a press follows the handle the same way.
  struct Case {
    const char* direction;
    Vec2 size;
    float value;
    Rect fill;    // screen pixels
    Vec2 handle;  // the handle's centre
    Vec2 press;
    float pressed;  // the value a press there sets
  };
  const Case cases[] = {
      {"bottomToTop", {20, 200}, 30, {100, 300, 20, 0}, {110, 300}, {110, 150}, 15},
      {"bottomToTop", {20, 200}, 10, {100, 100, 20, 200}, {110, 100}, {110, 250}, 25},
      {"bottomToTop", {20, 200}, 25, {100, 250, 20, 50}, {110, 250}, {110, 100}, 10},
      {"leftToRight", {200, 20}, 30, {100, 100, 0, 20}, {100, 110}, {150, 110}, 25},
      {"leftToRight", {200, 20}, 15, {100, 100, 150, 20}, {250, 110}, {290, 110}, 11},
  };
  for (const Case& c : cases) {
    SliderWorld u(c.direction, c.size);
    u.slider.inverted = true;
    u.slider.value = c.value;
    const std::vector<DrawItem> items = u.itemsOf(u.slider.object());
    ASSERT_EQ(items.size(), 1u) << c.direction << " " << c.value;
    expectRectNear(items[0].fillRect, c.fill,
                   std::string(c.direction) + " fill at " + std::to_string(c.value));
    EXPECT_NEAR(items[0].handleRect.center().x, c.handle.x, 1e-3) << c.direction << " " << c.value;
    EXPECT_NEAR(items[0].handleRect.center().y, c.handle.y, 1e-3) << c.direction << " " << c.value;
    u.press(c.press);
    EXPECT_FLOAT_EQ(u.slider.value, c.pressed) << c.direction << " press from " << c.value;
  }
}

TEST(UiSlider, PressesThatMustNotMoveIt) {
  struct Case {
    const char* what;
    std::function<void(SliderWorld&)> arrange;
  };
  const Case cases[] = {
      {"not interactable", [](SliderWorld& u) { u.slider.interactable = false; }},
      {"covered",
       [](SliderWorld& u) {
         u.widget("Cover", nullptr, {100, 100}, {100, 100}, {0, 0}, {0, 0}).addComponent<Image>();
       }},
      {"disabled", [](SliderWorld& u) { u.slider.setEnabled(false); }},
  };
  for (const Case& c : cases) {
    SliderWorld u;
    c.arrange(u);
    u.press({150, 110});
    u.dragTo({200, 110});
    EXPECT_FLOAT_EQ(u.slider.value, 30) << c.what;
    EXPECT_EQ(u.changes(), 0u) << c.what;
  }
}

TEST(UiSlider, SetValueClampsRoundsAndFiresOnlyOnChange) {
  struct Case {
    float min, max;
    bool whole;
    float start, set;
    float expected;
    bool fires;
  };
  const Case cases[] = {
      {10, 30, false, 30, 30, 30, false},   // same value
      {10, 30, false, 30, 100, 30, false},  // clamped to where it already is
      {10, 30, false, 30, 12.5f, 12.5f, true},
      {10, 30, false, 20, -5, 10, true},
      {10, 30, true, 20, 15.4f, 15, true},
      {10, 30, true, 15, 15.4f, 15, false},  // rounds back to the same whole number
      {10, 30, true, 20, 29.6f, 30, true},
      {30, 10, false, 20, 40, 30, true},  // a reversed range still clamps
      {10, 30, false, 20, std::nanf(""), 20, false},
  };
  for (const Case& c : cases) {
    SliderWorld u;
    u.slider.minValue = c.min;
    u.slider.maxValue = c.max;
    u.slider.wholeNumbers = c.whole;
    u.slider.value = c.start;
    EXPECT_EQ(u.slider.setValue(c.set), c.fires) << c.start << " -> " << c.set;
    EXPECT_FLOAT_EQ(u.slider.value, c.expected) << c.start << " -> " << c.set;
    EXPECT_EQ(u.changes(), c.fires ? 1u : 0u);
  }
}

TEST(UiSlider, BindingArgumentIsTheBindingsOwn) {
  SliderWorld u;
  u.slider.onValueChanged = {UiWorld::bind(u.slider.object(), "N", 4), UiWorld::bind(u.slider.object(), "B")};
  u.slider.setValue(12);
  u.slider.setValue(13);
  EXPECT_EQ(UiRecorder::calls(), (Calls{"Zoom.N4", "Zoom.B", "Zoom.N4", "Zoom.B"}));
}

// A 400x30 bar at screen (100, 400) with a handle a fifth long: 320 pixels of free travel.
struct BarWorld : UiWorld {
  ScrollBar& bar;
  explicit BarWorld(const std::string& direction = "leftToRight")
      : bar(widget("Bar", nullptr, {400, 30}, {100, 400}, {0, 0}, {0, 0}).addComponent<ScrollBar>()) {
    bar.handleSize = 0.2f;
    bar.direction = direction;
    bar.object().addComponent<UiRecorder>();
    bar.onValueChanged = {bind(bar.object(), "A")};
    world.step();
  }
};

TEST(UiScrollBar, DragMovesTheValueByThePointersTravel) {
  struct Case {
    const char* direction;
    float start;
    std::vector<float> xs;  // press at the first, then drag
    std::vector<float> values;
  };
  const Case cases[] = {
      {"leftToRight", 0, {150, 310, 470, 2000, 150}, {0, 0.5f, 1, 1, 0}},
      {"rightToLeft", 0, {400, 240, 80}, {0, 0.5f, 1}},
      {"leftToRight", 0.5f, {450, 290}, {0.5f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direction);
    BarWorld u(c.direction);
    u.bar.value = c.start;
    u.press({c.xs[0], 415});
    EXPECT_FLOAT_EQ(u.bar.value, c.values[0]) << "a press alone does not move it";
    for (size_t i = 1; i < c.xs.size(); ++i) {
      u.dragTo({c.xs[i], 415});
      EXPECT_NEAR(u.bar.value, c.values[i], 1e-5) << "step " << i;
    }
  }
}

TEST(UiScrollBar, ReleaseEndsTheDragAndUnchangedValuesStayQuiet) {
  BarWorld u;
  u.press({150, 415});
  u.dragTo({310, 415});
  u.dragTo({310, 415});
  u.release({310, 415});
  u.dragTo({150, 415});
  EXPECT_NEAR(u.bar.value, 0.5f, 1e-5);
  EXPECT_EQ(UiRecorder::calls().size(), 1u);
  EXPECT_FALSE(u.bar.setValue(u.bar.value));
  EXPECT_TRUE(u.bar.setValue(7));
  EXPECT_FLOAT_EQ(u.bar.value, 1);
}

TEST(UiScrollBar, PressOffTheBarDoesNotDragItWhenThePointerCrossesIt) {
  BarWorld u;
  u.press({150, 300});
  u.dragTo({150, 415});
  u.dragTo({310, 415});
  EXPECT_FLOAT_EQ(u.bar.value, 0);
  EXPECT_FALSE(u.ui.pointerOnWidget());
}

}  // namespace
}  // namespace rl::test

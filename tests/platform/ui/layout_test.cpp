// SPDX-License-Identifier: MIT
// Anchors, pivot, position and scale through the parent chain to screen rectangles.
#include <cctype>
#include <functional>

#include "support/case_names.h"
#include "ui_fixture.h"

namespace rl::test {
namespace {

struct Screen {
  int w, h;
};
struct AtScreen {
  Screen screen;
  Rect expected;
};
struct LayoutCase {
  const char* what;
  std::function<SceneObject&(UiWorld&)> build;  // returns the widget to measure
  AtScreen first, second;
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
  *os << c.what;
}

// 1280x720 and 1920x1080 keep the reference aspect (scale 1 and 1.5); 1280x1024 is taller (scale 1,
// canvas 1280x1024); 720x1280 is portrait (scale 0.5625, canvas 1280 wide and 2275.6 high).
constexpr Screen kRef{1280, 720}, kBig{1920, 1080}, kTall{1280, 1024}, kPortrait{720, 1280};

const LayoutCase kLayoutCases[] = {
    {"centred",
     [](UiWorld& u) -> SceneObject& {
       return u.widget("W", nullptr, {100, 100});
     },
     {kRef, {590, 310, 100, 100}},
     {kBig, {885, 465, 150, 150}}},
    {"top-left anchor and pivot with a position",
     [](UiWorld& u) -> SceneObject& {
       return u.widget("W", nullptr, {50, 40}, {10, 20}, {0, 0}, {0, 0});
     },
     {kRef, {10, 20, 50, 40}},
     {kBig, {15, 30, 75, 60}}},
    {"stretched with a margin",
     [](UiWorld& u) -> SceneObject& {
       auto& o = u.widget("W", nullptr, {-20, -20});
       o.getComponent<UiRect>()->anchorMin = {0, 0};
       o.getComponent<UiRect>()->anchorMax = {1, 1};
       return o;
     },
     {kRef, {10, 10, 1260, 700}},
     {kTall, {10, 10, 1260, 1004}}},
    {"bottom-right corner follows the screen edge",
     [](UiWorld& u) -> SceneObject& {
       return u.widget("W", nullptr, {100, 50}, {-10, -10}, {1, 1}, {1, 1});
     },
     {kRef, {1170, 660, 100, 50}},
     {kTall, {1170, 964, 100, 50}}},
    {"top-centre on a portrait screen",
     [](UiWorld& u) -> SceneObject& {
       return u.widget("W", nullptr, {200, 60}, {0, 30}, {0.5f, 0}, {0.5f, 0});
     },
     {kRef, {540, 30, 200, 60}},
     {kPortrait, {303.75f, 16.875f, 112.5f, 33.75f}}},
    {"local scale about the pivot",
     [](UiWorld& u) -> SceneObject& {
       auto& o = u.widget("W", nullptr, {200, 200});
       o.setLocalScale({0.5f, 0.5f, 1});
       return o;
     },
     {kRef, {590, 310, 100, 100}},
     {kBig, {885, 465, 150, 150}}},
    {"a parent's scale scales its child",
     [](UiWorld& u) -> SceneObject& {
       auto& parent = u.widget("P", nullptr, {200, 200});
       parent.setLocalScale({0.5f, 0.5f, 1});
       return u.widget("C", &parent, {50, 50}, {0, 0}, {0, 0}, {0, 0});
     },
     {kRef, {590, 310, 25, 25}},
     {kBig, {885, 465, 37.5f, 37.5f}}},
    {"a child stretched over the top half of its parent",
     [](UiWorld& u) -> SceneObject& {
       auto& parent = u.widget("P", nullptr, {300, 200}, {100, 50}, {0, 0}, {0, 0});
       auto& child = u.widget("C", &parent, {0, 0});
       child.getComponent<UiRect>()->anchorMin = {0, 0};
       child.getComponent<UiRect>()->anchorMax = {1, 0.5f};
       return child;
     },
     {kRef, {100, 50, 300, 100}},
     {kBig, {150, 75, 450, 150}}},
    {"an object without a rect fills its parent",
     [](UiWorld& u) -> SceneObject& {
       auto& parent = u.widget("P", nullptr, {300, 200}, {100, 50}, {0, 0}, {0, 0});
       return u.world.createObject("Plain", &parent);
     },
     {kRef, {100, 50, 300, 200}},
     {kBig, {150, 75, 450, 300}}},
    {"a mirroring scale flips about the pivot",
     [](UiWorld& u) -> SceneObject& {
       auto& o = u.widget("W", nullptr, {100, 100}, {0, 0}, {0.5f, 0.5f}, {0, 0.5f});
       o.setLocalScale({-1, 1, 1});
       return o;
     },
     {kRef, {540, 310, 100, 100}},
     {kBig, {810, 465, 150, 150}}},
    {"a canvas with its own reference resolution",
     [](UiWorld& u) -> SceneObject& {
       u.canvas.referenceResolution = {640, 360};
       return u.widget("W", nullptr, {100, 100});
     },
     {kRef, {540, 260, 200, 200}},
     {kBig, {810, 390, 300, 300}}},
};

class Layout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, ScreenRectAtTwoScreenSizes) {
  const LayoutCase& c = GetParam();
  UiWorld u;
  SceneObject& o = c.build(u);
  for (const AtScreen& at : {c.first, c.second}) {
    u.ui.setScreenSize(at.screen.w, at.screen.h);
    expectRectNear(u.rectOf(o), at.expected, std::to_string(at.screen.w) + "x" + std::to_string(at.screen.h));
  }
}

INSTANTIATE_TEST_SUITE_P(Ui, Layout, ::testing::ValuesIn(kLayoutCases), [](const auto& info) {
  std::string n;
  for (char ch : std::string(info.param.what)) n += std::isalnum(ch) ? ch : '_';
  return n;
});

TEST(UiScreen, OrientationAndCanvasMapping) {
  UiWorld u;
  EXPECT_TRUE(u.ui.landscape());
  u.ui.setScreenSize(720, 1280);
  EXPECT_FALSE(u.ui.landscape());
  u.ui.setScreenSize(800, 800);
  EXPECT_TRUE(u.ui.landscape()) << "a square screen counts as landscape";
  u.ui.setScreenSize(1920, 1080);
  const Vec2 back = u.ui.screenToCanvas(u.ui.canvasToScreen({100, 200}));
  EXPECT_NEAR(back.x, 100, 1e-4);
  EXPECT_NEAR(back.y, 200, 1e-4);
  EXPECT_NEAR(u.ui.canvasToScreen({100, 200}).x, 150, 1e-4);
  u.ui.setScreenSize(0, -5);
  EXPECT_EQ(u.ui.screenWidth(), 1);
  EXPECT_EQ(u.ui.screenHeight(), 1);
}

}  // namespace
}  // namespace rl::test

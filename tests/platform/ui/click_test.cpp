// SPDX-License-Identifier: MIT
// Which presses reach a button: the player's pointer and the programmatic click must agree.
#include <algorithm>
#include <cctype>
#include <functional>

#include "platform/core/log.h"
#include "support/case_names.h"
#include "ui_fixture.h"

namespace rl::test {
namespace {

using Calls = std::vector<std::string>;

// A 200x80 button "Play" at the canvas centre; each case changes the scene around it.
struct ClickCase {
  const char* what;
  std::function<void(UiWorld&, Button&)> arrange;
  bool reaches;
  const char* why;  // part of the reason a programmatic click gives, when it does not reach
};

void PrintTo(const ClickCase& c, std::ostream* os) {
  *os << c.what;
}

const ClickCase kClickCases[] = {
    {"a plain button", [](UiWorld&, Button&) {}, true, ""},
    {"its object inactive", [](UiWorld&, Button& b) { b.object().setActive(false); }, false, "inactive"},
    {"its parent inactive",
     [](UiWorld& u, Button& b) {
       auto& group = u.widget("Group", nullptr, {400, 400});
       b.object().setParent(&group, false);
       group.setActive(false);
     },
     false, "inactive"},
    {"not interactable", [](UiWorld&, Button& b) { b.interactable = false; }, false, "not interactable"},
    {"its button disabled", [](UiWorld&, Button& b) { b.setEnabled(false); }, false, "disabled"},
    {"its canvas disabled", [](UiWorld& u, Button&) { u.canvas.setEnabled(false); }, false, "canvas"},
    {"covered by a later sibling image",
     [](UiWorld& u, Button&) {
       u.widget("Cover", nullptr, {50, 50}).addComponent<Image>();
     },
     false, "covered by Canvas/Cover"},
    {"covered by another button",
     [](UiWorld& u, Button&) {
       u.button("Other", nullptr, {50, 50});
     },
     false, "covered by Canvas/Other"},
    {"covered by a canvas with a higher sort order",
     [](UiWorld& u, Button&) {
       auto& top = u.world.createObject("Top");
       top.addComponent<Canvas>().sortOrder = 1;
       u.widget("Shade", &top, {50, 50}).addComponent<Image>();
     },
     false, "covered by Top/Shade"},
    {"a later canvas with a lower sort order is below it",
     [](UiWorld& u, Button&) {
       auto& back = u.world.createObject("Back");
       back.addComponent<Canvas>().sortOrder = -1;
       u.widget("Backdrop", &back, {50, 50}).addComponent<Image>();
     },
     true, ""},
    {"an earlier sibling image is below it",
     [](UiWorld& u, Button& b) {
       auto& under = u.widget("Under", nullptr, {400, 400});
       under.addComponent<Image>();
       // Move the button after it so that it draws on top.
       b.object().setParent(nullptr, false);
       b.object().setParent(&u.canvasObj, false);
     },
     true, ""},
    {"covered by an image that lets the pointer through",
     [](UiWorld& u, Button&) {
       u.widget("Glass", nullptr, {50, 50}).addComponent<Image>().blocksPointer = false;
     },
     true, ""},
    {"covered by an inactive image",
     [](UiWorld& u, Button&) {
       auto& cover = u.widget("Cover", nullptr, {50, 50});
       cover.addComponent<Image>();
       cover.setActive(false);
     },
     true, ""},
    {"covered by a disabled image",
     [](UiWorld& u, Button&) {
       u.widget("Cover", nullptr, {50, 50}).addComponent<Image>().setEnabled(false);
     },
     true, ""},
    {"covered by a label",
     [](UiWorld& u, Button&) {
       u.widget("Caption", nullptr, {50, 50}).addComponent<Label>().text = "x";
     },
     true, ""},
    {"its own icon and label on top of it",
     [](UiWorld& u, Button& b) {
       u.widget("Icon", &b.object(), {50, 50}).addComponent<Image>();
       u.widget("Text", &b.object(), {200, 80}).addComponent<Label>().text = "PLAY";
     },
     true, ""},
    {"a covering image moved away by its local position",
     [](UiWorld& u, Button&) {
       u.widget("Cover", nullptr, {50, 50}, {400, 0}).addComponent<Image>();
     },
     true, ""},
    {"a covering image scaled to nothing",
     [](UiWorld& u, Button&) {
       auto& cover = u.widget("Cover", nullptr, {50, 50});
       cover.addComponent<Image>();
       cover.setLocalScale({0, 0, 1});
     },
     true, ""},
};

class ClickReach : public ::testing::TestWithParam<ClickCase> {};

TEST_P(ClickReach, PointerTapAndProgrammaticClickAgree) {
  const ClickCase& c = GetParam();
  for (bool programmatic : {false, true}) {
    SCOPED_TRACE(programmatic ? "click()" : "pointer tap");
    UiWorld u;
    Button& b = u.button("Play", nullptr, {200, 80});
    c.arrange(u, b);
    u.world.step();
    const Vec2 centre(640, 360);
    if (programmatic) {
      std::string why;
      EXPECT_EQ(u.ui.click(b, &why), c.reaches);
      if (!c.reaches) {
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
      }
    } else {
      u.tap(centre);
    }
    const auto& calls = UiRecorder::calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Play.A"), c.reaches ? 1 : 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Ui, ClickReach, ::testing::ValuesIn(kClickCases), [](const auto& info) {
  std::string n;
  for (char ch : std::string(info.param.what)) n += std::isalnum(ch) ? ch : '_';
  return n;
});

// A click is a press and a release on the same button; the path in between does not matter.
struct PathCase {
  const char* what;
  std::vector<Vec2> path;  // press at the first point, drag through the middle ones, release at the last
  Calls expected;
};

TEST(UiClick, PressAndReleaseMustLandOnTheSameButton) {
  // Two buttons side by side: "Left" at x 440..640, "Right" at x 640..840 (screen = canvas at 1280x720).
  const Vec2 onLeft(540, 360), onRight(740, 360), nowhere(100, 100);
  const PathCase cases[] = {
      {"tap", {onLeft, onLeft}, {"Left.A"}},
      {"press on one, release on the other", {onLeft, onRight}, {}},
      {"press on nothing, release on a button", {nowhere, onRight}, {}},
      {"slide off and back before release", {onLeft, nowhere, onRight, onLeft}, {"Left.A"}},
      {"press on one, wander off, release outside", {onLeft, onRight, nowhere}, {}},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.what);
    UiWorld u;
    u.button("Left", nullptr, {200, 80}, {-100, 0});
    u.button("Right", nullptr, {200, 80}, {100, 0});
    u.world.step();
    u.press(c.path.front());
    for (size_t i = 1; i + 1 < c.path.size(); ++i) u.dragTo(c.path[i]);
    u.release(c.path.back());
    EXPECT_EQ(UiRecorder::calls(), c.expected);
  }
}

TEST(UiClick, ButtonTurnedNonInteractableWhileHeldDoesNotClick) {
  UiWorld u;
  Button& b = u.button("Play", nullptr, {200, 80});
  u.world.step();
  u.press({640, 360});
  EXPECT_TRUE(u.ui.pointerOnWidget());
  b.interactable = false;
  u.release({640, 360});
  EXPECT_TRUE(UiRecorder::calls().empty());
  EXPECT_FALSE(u.ui.pointerOnWidget());
}

TEST(UiClick, BindingsRunInOrderAndAFailingOneDoesNotStopTheRest) {
  UiWorld u;
  auto mem = std::make_shared<MemoryLogSink>();
  u.world.log().addSink(mem);
  Button& b = u.button("Play", nullptr, {200, 80});
  SceneObject& other = u.world.createObject("Other");
  other.addComponent<UiRecorder>();
  SceneObject& gone = u.world.createObject("Gone");
  gone.addComponent<UiRecorder>();
  b.onClick = {UiWorld::bind(other, "B"), UiWorld::bind(b.object(), "N", 7), UiWorld::bind(gone, "A"),
               UiWorld::bind(other, "N", 0), UiWorld::bind(b.object(), "A")};
  u.world.remove(&gone);
  u.world.step();

  u.tap({640, 360});
  EXPECT_EQ(UiRecorder::calls(), (Calls{"Other.B", "Play.N7", "Other.N0", "Play.A"}));
  EXPECT_TRUE(mem->contains("target is gone"));
}

TEST(UiClick, ProgrammaticClickOfAButtonWithoutAreaOrOffCanvasFails) {
  UiWorld u;
  Button& flat = u.button("Flat", nullptr, {0, 80});
  SceneObject& loose = u.world.createObject("Loose");
  Button& off = loose.addComponent<Button>();
  std::string why;
  EXPECT_FALSE(u.ui.click(flat, &why));
  EXPECT_NE(why.find("no area"), std::string::npos) << why;
  EXPECT_FALSE(u.ui.click(off, &why));
  EXPECT_NE(why.find("canvas"), std::string::npos) << why;
}

}  // namespace
}  // namespace rl::test

namespace rl::test {
namespace {

// An overlay's close button: its click takes the overlay away and swallows the presses right after,
// as the ad networks do when a full-screen ad closes.
class OverlayCloser : public Component {
 public:
  void Close() {
    world().remove(object().root());
    world().module<InputModule>()->swallowPresses(0.3);
  }
};

TEST(UiClick, ClicksRightAfterAnOverlayClosesReachNothingBeneathIt) {
  UiWorld u;
  Registry::global().add<OverlayCloser>("OverlayCloser").op("Close", &OverlayCloser::Close);
  u.button("Back", nullptr, {200, 80});
  SceneObject& overlay = u.world.createObject("Overlay");
  overlay.addComponent<Canvas>().sortOrder = 10;
  SceneObject& close = u.world.createObject("Close", &overlay);
  auto& r = close.addComponent<UiRect>();
  r.size = {120, 60};
  close.addComponent<OverlayCloser>();
  Binding b;
  b.target = &close;
  b.type = "OverlayCloser";
  b.op = "Close";
  close.addComponent<Button>().onClick.push_back(b);
  u.world.step();
  const Vec2 at(640, 360);
  u.tap(at);  // closes the overlay
  EXPECT_EQ(u.world.findAny("Overlay"), nullptr);
  u.tap(at);  // the second click of a double click
  u.press(at);
  for (int i = 0; i < 30; ++i) u.world.step();  // held well past the window: still the same press
  u.release(at);
  EXPECT_TRUE(UiRecorder::calls().empty());
  EXPECT_FALSE(u.ui.pointerOnWidget());
  u.tap(at);  // half a second on
  EXPECT_EQ(UiRecorder::calls(), Calls{"Back.A"});
}

}  // namespace
}  // namespace rl::test

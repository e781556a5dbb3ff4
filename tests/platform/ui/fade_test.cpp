// SPDX-License-Identifier: MIT
// Fades: widgets drawn fainter under a Fade, and the mouse passing through faded widgets while a
// finger still presses them.
#include "ui_fixture.h"

namespace rl::test {
namespace {

// A button at the canvas's middle (640, 360 on the 1280x720 screen) under a faded group.
struct FadeWorld : UiWorld {
  SceneObject& group;
  Fade& fade;
  Button& b;
  FadeWorld()
      : group(widget("Controls", nullptr, {400, 400})),
        fade(group.addComponent<Fade>()),
        b(button("Fire", &group, {160, 120})) {
    b.normalColor = {0.2f, 0.4f, 0.6f, 0.8f};
    world.step();
  }
  void fingerTap(Vec2 p) {
    input.touch(0, p.x, p.y, TouchPhase::Began);
    world.step();
    input.touch(0, p.x, p.y, TouchPhase::Ended);
    world.step();
  }
};

TEST(UiFade, AlphaMultipliesEveryColourBelowItAndZeroDrawsNothing) {
  FadeWorld u;
  SceneObject& inner = u.widget("Inner", &u.b.object(), {50, 50});
  auto& innerFade = inner.addComponent<Fade>();
  auto& image = inner.addComponent<Image>();
  image.color = {1, 1, 1, 0.5f};
  struct Case {
    float outer, inner;
    float buttonAlpha, imageAlpha;  // 0: not drawn
  };
  const Case cases[] = {
      {1, 1, 0.8f, 0.5f}, {0.5f, 1, 0.4f, 0.25f}, {0.5f, 0.5f, 0.4f, 0.125f},
      {1, 0, 0.8f, 0},    {0, 1, 0, 0},           {2, -1, 0.8f, 0},  // clamped to 0..1
  };
  for (const Case& c : cases) {
    u.fade.alpha = c.outer;
    innerFade.alpha = c.inner;
    const auto buttonItems = u.itemsOf(u.b.object());
    const auto imageItems = u.itemsOf(inner);
    const std::string what = std::to_string(c.outer) + " x " + std::to_string(c.inner);
    if (c.buttonAlpha == 0) {
      EXPECT_TRUE(buttonItems.empty()) << what;
    } else {
      ASSERT_FALSE(buttonItems.empty()) << what;
      EXPECT_NEAR(buttonItems[0].color.a, c.buttonAlpha, 1e-5) << what;
      EXPECT_FLOAT_EQ(buttonItems[0].color.r, 0.2f) << what;  // only alpha changes
    }
    if (c.imageAlpha == 0) {
      EXPECT_TRUE(imageItems.empty()) << what;
    } else {
      ASSERT_EQ(imageItems.size(), 1u) << what;
      EXPECT_NEAR(imageItems[0].color.a, c.imageAlpha, 1e-5) << what;
    }
  }
}

TEST(UiFade, MousePassesThroughWhileAFingerAndTheConsoleStillPress) {
  FadeWorld u;
  const Vec2 mid(640, 360);
  u.fade.alpha = 0;
  u.fade.mouseThrough = true;

  u.press(mid);
  EXPECT_FALSE(u.ui.pointerOnWidget()) << "the click is the game's";
  u.release(mid);
  EXPECT_TRUE(UiRecorder::calls().empty());
  EXPECT_EQ(u.ui.widgetAt(mid, true), nullptr);
  EXPECT_EQ(u.ui.widgetAt(mid), &u.b.object()) << "a finger finds it";

  u.fingerTap(mid);
  EXPECT_EQ(UiRecorder::calls(), (std::vector<std::string>{"Fire.A"}));
  std::string why;
  EXPECT_TRUE(u.ui.click(u.b, &why)) << why;
  EXPECT_EQ(UiRecorder::calls().size(), 2u);

  // The mouse after the finger: passes again.
  u.press(mid);
  EXPECT_FALSE(u.ui.pointerOnWidget());
  u.release(mid);
  EXPECT_EQ(UiRecorder::calls().size(), 2u);

  // Without mouseThrough a faded button still takes the mouse: the fade is only how it looks.
  u.fade.mouseThrough = false;
  u.press(mid);
  EXPECT_TRUE(u.ui.pointerOnWidget());
  u.release(mid);
  EXPECT_EQ(UiRecorder::calls().size(), 3u);
}

TEST(UiFade, MouseThroughButtonsTakeNoFocus) {
  FadeWorld u;
  Button& other = u.button("Pause", nullptr, {100, 50}, {0, -300});
  auto down = [&] {
    u.input.pressKey(Key::Down);
    u.world.step();
    u.world.step();  // and up again
  };
  u.fade.mouseThrough = true;
  down();
  EXPECT_EQ(u.ui.focusedButton(), &other);
  down();
  EXPECT_EQ(u.ui.focusedButton(), &other) << "the faded button below is skipped";
  u.fade.mouseThrough = false;
  down();
  EXPECT_EQ(u.ui.focusedButton(), &u.b) << "shown, it takes the focus";
}

}  // namespace
}  // namespace rl::test

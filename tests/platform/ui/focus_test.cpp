// SPDX-License-Identifier: MIT
// The gamepad's (and arrow keys') focus, and the buttons that actions press.
#include <gtest/gtest.h>

#include "platform/core/object.h"
#include "ui_fixture.h"

namespace rl::test {
namespace {

struct FocusWorld : UiWorld {
  // A 2 x 2 grid of buttons: TL TR / BL BR.
  Button& tl = button("TL", nullptr, {100, 40}, {-100, -50});
  Button& tr = button("TR", nullptr, {100, 40}, {100, -50});
  Button& bl = button("BL", nullptr, {100, 40}, {-100, 50});
  Button& br = button("BR", nullptr, {100, 40}, {100, 50});
  FocusWorld() {
    input.setPadConnected(true, "pad");
    world.step();
  }
  std::string step(PadButton b) {
    input.pressPadButton(b);
    world.step();
    world.step();  // and up again
    Button* f = ui.focusedButton();
    return f ? f->object().name() : "none";
  }
};

TEST(Focus, TheDpadWalksTheButtonsAndStaysAtTheEdges) {
  FocusWorld w;
  EXPECT_EQ(w.ui.focusedButton(), nullptr) << "no focus until the player asks for it";
  std::string path;
  for (PadButton b : {PadButton::DpadDown, PadButton::DpadRight, PadButton::DpadRight, PadButton::DpadDown,
                      PadButton::DpadLeft, PadButton::DpadUp, PadButton::DpadUp})
    path += w.step(b) + " ";
  EXPECT_EQ(path, "TL TR TR BR BL TL TL ");
}

TEST(Focus, APressesTheFocusedButtonAndThePointerTakesOver) {
  FocusWorld w;
  w.step(PadButton::DpadRight);
  w.step(PadButton::DpadRight);
  ASSERT_EQ(w.ui.focusedButton(), &w.tr);
  w.step(PadButton::A);
  EXPECT_EQ(UiRecorder::calls(), std::vector<std::string>{"TR.A"});
  const auto outline = w.itemsOf(w.tr.object());
  EXPECT_EQ(std::count_if(outline.begin(), outline.end(),
                          [](const DrawItem& d) { return d.kind == DrawKind::Line; }),
            4)
      << "the focused button is outlined";
  w.moveTo({10, 10});
  w.world.step();
  EXPECT_EQ(w.ui.focusedButton(), nullptr);
  w.step(PadButton::A);
  EXPECT_EQ(UiRecorder::calls().size(), 1u) << "A with no focus presses nothing";
}

TEST(Focus, CoveredOrHiddenButtonsAreSkipped) {
  FocusWorld w;
  // A panel over the top row: only the bottom row can be reached.
  auto& cover = w.widget("Cover", nullptr, {400, 60}, {0, -50}).addComponent<Image>();
  (void)cover;
  w.bl.object().setActive(false);
  w.world.step();
  EXPECT_EQ(w.step(PadButton::DpadDown), "BR");
  EXPECT_EQ(w.step(PadButton::DpadUp), "BR");
  EXPECT_EQ(w.step(PadButton::DpadLeft), "BR");
}

// Of two buttons listening for the same action, the one drawn on top is pressed, once.
TEST(Shortcuts, TheTopmostButtonTakesTheAction) {
  FocusWorld w;
  w.tl.object().addComponent<ButtonShortcut>().actions = {"pause"};
  w.br.object().addComponent<ButtonShortcut>().actions = {"pause", "back"};
  w.input.pressKey(Key::Escape);
  w.world.step();
  EXPECT_EQ(UiRecorder::calls(), std::vector<std::string>{"BR.A"});
  w.br.object().setActive(false);
  w.world.step();
  w.input.pressPadButton(PadButton::Start);
  w.world.step();
  w.input.pressPadButton(PadButton::B);
  w.world.step();
  EXPECT_EQ(UiRecorder::calls(), (std::vector<std::string>{"BR.A", "TL.A"})) << "B has no button left";
}

TEST(Shortcuts, ARebindMovesThem) {
  FocusWorld w;
  w.tl.object().addComponent<ButtonShortcut>().actions = {"pause"};
  ASSERT_TRUE(w.input.bindings().set(Action::Pause, Control::ofKey(Key::P)));
  w.input.pressKey(Key::Escape);
  w.world.step();
  EXPECT_TRUE(UiRecorder::calls().empty());
  w.input.pressKey(Key::P);
  w.world.step();
  EXPECT_EQ(UiRecorder::calls(), std::vector<std::string>{"TL.A"});
}

TEST(InterfaceSettings, ScaleAndTheSafeReticle) {
  UiWorld w;
  SceneObject& ret = w.widget("Reticle", nullptr, {100, 100});
  auto& im = ret.addComponent<Image>();
  im.shape = "reticle";
  im.color = {1, 0, 0, 1};
  w.world.step();
  EXPECT_NEAR(w.rectOf(ret).w, 100, 1e-3);
  EXPECT_EQ(w.itemsOf(ret).size(), 2u);
  w.ui.setInterfaceScale(1.25f);
  w.ui.setSafeReticle(true);
  EXPECT_NEAR(w.rectOf(ret).w, 125, 1e-3);
  const auto items = w.itemsOf(ret);
  ASSERT_EQ(items.size(), 4u) << "a dark edge under each line";
  EXPECT_EQ(items[0].color, (Color{0, 0, 0, 1}));
  EXPECT_GT(items[0].thickness, items[2].thickness);
  EXPECT_NE(items[2].color, im.color) << "not the scene's colour";
}

}  // namespace
}  // namespace rl::test

// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/input/input.h"

namespace rl {
namespace {

TEST(Bindings, ConflictsAreListedOnEveryActionThatSharesTheControl) {
  struct Case {
    std::vector<std::pair<Action, const char*>> binds;
    Action asked;
    std::vector<Action> conflicts;
  };
  const std::vector<Case> cases = {
      {{}, Action::Reload, {}},
      {{{Action::Reload, "Q"}}, Action::Reload, {Action::ChangeGun}},
      {{{Action::Reload, "Q"}}, Action::ChangeGun, {Action::Reload}},
      {{{Action::Reload, "MouseLeft"}, {Action::Steady, "mouseleft"}},
       Action::Fire,
       {Action::Reload, Action::Steady}},
      {{{Action::Zoom, "WheelUp"}}, Action::ZoomIn, {Action::Zoom}},
      {{{Action::Reload, "Q"}, {Action::ChangeGun, "E"}}, Action::Reload, {}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    Bindings b;
    for (const auto& [a, name] : cases[i].binds) ASSERT_TRUE(b.set(a, *controlFromName(name)));
    EXPECT_EQ(b.conflicts(cases[i].asked), cases[i].conflicts);
  }
}

TEST(Bindings, RefusesWhatWouldBreakTheWindowOrTheConsole) {
  struct Case {
    Action action;
    const char* control;
    bool taken;
  };
  const Case cases[] = {{Action::Console, "C", false},         {Action::Console, "Space", false},
                        {Action::Console, "MouseLeft", false}, {Action::Console, "F1", true},
                        {Action::Reload, "F11", false},        {Action::Reload, "F12", true},
                        {Action::Fire, "WheelDown", true},     {Action::Pause, "MouseLeft", false},
                        {Action::Pause, "MouseRight", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(actionName(c.action)) + " " + c.control);
    Bindings b;
    std::string why;
    EXPECT_EQ(b.set(c.action, *controlFromName(c.control), &why), c.taken);
    EXPECT_EQ(b.of(c.action) == *controlFromName(c.control), c.taken);
    EXPECT_EQ(why.empty(), c.taken) << why;
  }
}

TEST(Bindings, NamesReadBack) {
  for (int i = 0; i < kActionCount; ++i) {
    const auto a = static_cast<Action>(i);
    EXPECT_EQ(actionFromName(actionName(a)), a);
    const Control c = Bindings::defaultFor(a);
    EXPECT_EQ(controlFromName(controlName(c)), c) << controlName(c);
  }
  EXPECT_FALSE(controlFromName("Laser"));
  EXPECT_FALSE(actionFromName("jump"));
}

// Keys are bound by place and read by the player's layout: a German keyboard has Z where the bindings'
// Y is. Without a layout (headless) or for a place the layout leaves blank, the plain label shows.
TEST(Bindings, LabelsFollowTheKeyboardLayoutWhileBindingsStayPlaces) {
  World w;
  InputModule& in = installInput(w);
  const std::vector<std::pair<Control, const char*>> noLayout = {
      {Control::ofKey(Key::Y), "Y"},
      {Control::ofKey(Key::PageDown), "Page Down"},
      {Control::of(Control::Kind::MouseRight), "Right mouse"},
  };
  for (const auto& [c, label] : noLayout) EXPECT_EQ(in.controlLabel(c), label);
  in.setKeyLabeler([](Key k) -> std::string {
    if (k == Key::Y) return "Z";
    if (k == Key::PageDown) return "PageDown";
    return "";  // a place the layout types nothing in
  });
  const std::vector<std::pair<Control, const char*>> german = {
      {Control::ofKey(Key::Y), "Z"},
      {Control::ofKey(Key::PageDown), "PageDown"},
      {Control::ofKey(Key::F12), "F12"},
      {Control::of(Control::Kind::MouseRight), "Right mouse"},
  };
  for (const auto& [c, label] : german) EXPECT_EQ(in.controlLabel(c), label);
  in.bindings().set(Action::Reload, Control::ofKey(Key::Y));
  EXPECT_EQ(controlName(in.bindings().of(Action::Reload)), "Y") << "what is saved is the place";
}

TEST(Bindings, ControlLabelsReadAsThePlayerWouldSayThem) {
  const std::pair<Control, const char*> cases[] = {
      {Control::of(Control::Kind::MouseLeft), "Left mouse"},
      {Control::of(Control::Kind::WheelDown), "Wheel down"},
      {Control::ofKey(Key::LeftShift), "Left Shift"},
      {Control::ofKey(Key::PageUp), "Page Up"},
      {Control::ofKey(Key::R), "R"},
      {Control::ofKey(Key::F1), "F1"},
      {Control::ofKey(Key::F12), "F12"},
      {Control::ofKey(Key::Digit7), "7"},
      {Control::ofKey(Key::Backquote), "`"},
  };
  for (const auto& [c, label] : cases) EXPECT_EQ(controlLabel(c), label) << controlName(c);
  EXPECT_EQ(Bindings::defaultFor(Action::Help), Control::ofKey(Key::F1));
}

// Which device the player used last, for the on-screen touch controls.
TEST(InputDevices, TheLastInputFedDecidesAndLettingGoChangesNothing) {
  struct Case {
    const char* what;
    std::function<void(InputModule&)> feed;
    InputDevice expected;
  };
  const Case cases[] = {
      {"a finger", [](InputModule& in) { in.touch(0, 10, 10, TouchPhase::Began); }, InputDevice::Touch},
      {"the finger lifts", [](InputModule& in) { in.touch(0, 10, 10, TouchPhase::Ended); },
       InputDevice::Touch},
      {"a mouse button lets go", [](InputModule& in) { in.pointerButton(false); }, InputDevice::Touch},
      {"a key lets go", [](InputModule& in) { in.setKeyHeld(Key::W, false); }, InputDevice::Touch},
      {"the stick drifts", [](InputModule& in) { in.setPadAxis(PadAxis::LeftX, 0.1f); }, InputDevice::Touch},
      {"the pointer stands still", [](InputModule& in) { in.pointerMove(10, 10); }, InputDevice::Touch},
      {"the mouse moves", [](InputModule& in) { in.pointerMove(20, 10); }, InputDevice::KeyboardMouse},
      {"a stick pushed", [](InputModule& in) { in.setPadAxis(PadAxis::RightX, -0.6f); },
       InputDevice::Gamepad},
      {"a key", [](InputModule& in) { in.pressKey(Key::R); }, InputDevice::KeyboardMouse},
      {"a pad button", [](InputModule& in) { in.pressPadButton(PadButton::A); }, InputDevice::Gamepad},
      {"relative mouse motion", [](InputModule& in) { in.mouseDelta(3, 0); }, InputDevice::KeyboardMouse},
      {"a finger then a wheel turn, in one frame",
       [](InputModule& in) {
         in.touch(1, 5, 5, TouchPhase::Began);
         in.wheel(1);
       },
       InputDevice::KeyboardMouse},
      {"nothing at all", nullptr, InputDevice::KeyboardMouse},
  };
  World w;
  InputModule& in = installInput(w);
  in.setPadConnected(true, "pad");
  EXPECT_EQ(in.lastDevice(), InputDevice::KeyboardMouse) << "before any input";
  for (const Case& c : cases) {
    if (c.feed) c.feed(in);
    w.step();
    EXPECT_EQ(inputDeviceName(in.lastDevice()), inputDeviceName(c.expected)) << c.what;
  }
}

TEST(InputDevices, ThePointerKnowsWhetherAFingerPressedIt) {
  World w;
  InputModule& in = installInput(w);
  in.touch(0, 10, 10, TouchPhase::Began);
  w.step();
  EXPECT_TRUE(in.pointerHeld());
  EXPECT_TRUE(in.pointerByTouch());
  // The mouse moving while the finger is down does not take the press over.
  in.pointerMove(30, 30);
  w.step();
  EXPECT_TRUE(in.pointerByTouch());
  in.touch(0, 10, 10, TouchPhase::Ended);
  w.step();
  EXPECT_TRUE(in.pointerByTouch()) << "its release is the finger's too";
  in.pointerButton(true);
  w.step();
  EXPECT_TRUE(in.pointerPressed());
  EXPECT_FALSE(in.pointerByTouch());
}

struct PadWorld {
  World w;
  InputModule& in = installInput(w);
  PadWorld() { in.setPadConnected(true, "pad"); }
};

// A trigger holds its button past half way and lets it go only below a third, so a trigger resting
// on the line does not flicker; its action (fire) follows the button.
TEST(Gamepad, TriggersHoldTheirButtonWithAMargin) {
  PadWorld p;
  std::string seen;
  for (float v : {0.2f, 0.55f, 0.45f, 0.4f, 0.3f, 0.6f, 0.0f}) {
    p.in.setPadAxis(PadAxis::RightTrigger, v);
    p.w.step();
    seen += p.in.actionHeld(Action::Fire) ? 'H' : '-';
  }
  EXPECT_EQ(seen, "-HHH-H-");
}

TEST(Gamepad, TheRightStickAimsOutsideItsDeadZoneAndInvertFlipsIt) {
  struct Case {
    float x, y, deadZone;
    bool invert;
    Vec2 expected;  // look pixels in one 1/60 s frame
  };
  const float full = kPadLookSpeed / 60;
  const Case cases[] = {{0.15f, 0, 0.2f, false, {0, 0}},
                        {1, 0, 0.2f, false, {full, 0}},
                        {0.6f, 0, 0.2f, false, {full * 0.5f, 0}},
                        {0, 1, 0, false, {0, full}},
                        {0, 1, 0, true, {0, -full}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    PadWorld p;
    AimSettings a;
    a.padDeadZone = c.deadZone;
    a.invertY = c.invert;
    p.in.setAim(a);
    p.in.setPadAxis(PadAxis::RightX, c.x);
    p.in.setPadAxis(PadAxis::RightY, c.y);
    p.w.step(1.0 / 60);
    EXPECT_NEAR(p.in.aimDelta().x, c.expected.x, 1e-3);
    EXPECT_NEAR(p.in.aimDelta().y, c.expected.y, 1e-3);
  }
}

TEST(Gamepad, UnpluggingLetsGoOfEverything) {
  PadWorld p;
  p.in.setPadAxis(PadAxis::RightTrigger, 1);
  p.in.setPadButton(PadButton::A, true);
  p.in.setPadAxis(PadAxis::RightX, 1);
  p.w.step();
  ASSERT_TRUE(p.in.actionHeld(Action::Fire));
  ASSERT_TRUE(p.in.actionHeld(Action::Steady));
  p.in.setPadConnected(false);
  p.w.step();
  EXPECT_FALSE(p.in.actionHeld(Action::Fire));
  EXPECT_FALSE(p.in.actionHeld(Action::Steady));
  EXPECT_EQ(p.in.aimDelta(), Vec2(0));
}

// While the rebinding prompt waits for a control, nothing the player presses is an action.
TEST(Actions, NoneFiresWhileAControlIsBeingChosen) {
  PadWorld p;
  p.in.setCapturing(true);
  p.in.pressKey(Key::Escape);
  p.in.pressPadButton(PadButton::Start);
  p.in.pointerButton(true);
  p.in.mouseDelta(10, 0);
  p.w.step();
  for (int a = 0; a < kActionCount; ++a) EXPECT_FALSE(p.in.actionDown(static_cast<Action>(a))) << a;
  EXPECT_TRUE(p.in.keyDown(Key::Escape)) << "the prompt still reads the key itself";
  EXPECT_EQ(p.in.aimDelta(), Vec2(0));
  p.in.setCapturing(false);
  p.w.step();
  EXPECT_TRUE(p.in.actionHeld(Action::Fire));
}

TEST(Actions, TheWheelCountsItsSteps) {
  World w;
  InputModule& in = installInput(w);
  in.wheel(2);
  w.step();
  EXPECT_FLOAT_EQ(in.actionAmount(Action::ZoomIn), 2);
  EXPECT_FLOAT_EQ(in.actionAmount(Action::ZoomOut), 0);
  ASSERT_TRUE(in.bindings().set(Action::ZoomIn, Control::ofKey(Key::E)));
  in.wheel(2);
  in.pressKey(Key::E);
  w.step();
  EXPECT_FLOAT_EQ(in.actionAmount(Action::ZoomIn), 1) << "a key is one step, the wheel no longer zooms in";
}

}  // namespace
}  // namespace rl

// SPDX-License-Identifier: MIT
// The player's controls: mouse, wheel and keys on a desktop, fingers on a touch screen.
#include <gtest/gtest.h>

#include <algorithm>

#include "kit_fixture.h"

namespace rl::test {
namespace {

using Calls = std::vector<std::string>;

class ControlsTest : public KitWorld {
 protected:
  ControlsTest() { build(); }
  void build() {
    calls.clear();
    SceneObject& p = make("Player");
    SceneObject& cam = make("FPSCamera", &p);
    cam.addComponent<Camera>();
    auto& g = make("Rifle", &cam).addComponent<RecordingGun>();
    g.calls = &calls;
    auto& g2 = make("Carbine", &cam).addComponent<RecordingGun>();
    g2.calls = &calls;
    handler = &p.addComponent<GunHandler>();
    fpc = &p.addComponent<FirstPersonController>();
    controls = &p.addComponent<FPSInputController>();

    SceneObject& canvas = make("Canvas");
    canvas.addComponent<Canvas>();
    SceneObject& button = make("ReloadButton", &canvas);
    auto& rect = button.addComponent<UiRect>();
    rect.anchorMin = rect.anchorMax = Vec2(0, 0);
    rect.pivot = Vec2(0, 0);
    rect.size = Vec2(100, 100);
    button.addComponent<Button>();
    SceneObject& s = make("ZoomSlider");
    slider = &s.addComponent<Slider>();
    slider->minValue = 2;
    slider->maxValue = 30;
    slider->value = 30;
    controls->zoomSlider = slider;
    frames(1);
    calls.clear();
  }
  int count(const std::string& what) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), what));
  }

  Calls calls;
  GunHandler* handler = nullptr;
  FirstPersonController* fpc = nullptr;
  FPSInputController* controls = nullptr;
  Slider* slider = nullptr;
};

TEST_F(ControlsTest, HoldingTheLeftButtonFiresEveryFrameUnlessThePressBeganOnAWidget) {
  input->pointerMove(700, 400);
  input->pointerButton(true);
  frames(5);
  EXPECT_EQ(count("Rifle:shoot"), 5);
  input->pointerButton(false);
  frames(3);
  EXPECT_EQ(count("Rifle:shoot"), 5);

  calls.clear();
  input->pointerMove(50, 50);  // on the reload button
  input->pointerButton(true);
  frames(2);
  input->pointerMove(700, 400);  // dragged off it, still held
  frames(3);
  EXPECT_EQ(count("Rifle:shoot"), 0);
  input->pointerButton(false);
  frames(1);
}

TEST_F(ControlsTest, RightButtonZoomsAndTogglesTheSliderBetweenNoZoomAndTheLastZoom) {
  struct Step {
    const char* what;
    std::vector<float> dragged;  // slider values set by hand, a frame each, before the press
    float after;
  };
  const Step steps[] = {
      {"first press: the default zoom", {}, 10},
      {"second: back to no zoom", {}, 30},
      {"third: the zoom again", {}, 10},
      {"a hand-set zoom is remembered", {6}, 30},
      {"and returned to", {}, 6},
      {"a zoom dragged back out by hand is remembered too", {8, 30}, 8},
  };
  int presses = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    for (float v : s.dragged) {
      slider->setValue(v);
      frames(1);
    }
    input->secondaryButton(true);
    frames(1);
    input->secondaryButton(false);
    frames(1);
    ++presses;
    EXPECT_FLOAT_EQ(slider->value, s.after);
    EXPECT_EQ(count("Rifle:toggle"), presses) << "each press sends the zoom command";
  }
}

TEST_F(ControlsTest, TheDefaultZoomIsNeverBelowTheSlidersRange) {
  slider->minValue = 14;
  input->secondaryButton(true);
  frames(1);
  EXPECT_FLOAT_EQ(slider->value, 14);
}

TEST_F(ControlsTest, TheWheelStepsTheZoomAndMovesTheSlider) {
  struct Step {
    float wheel;
    float slider;
    Calls zoomCalls;
  };
  const Step steps[] = {
      {1, 26, {"Rifle:zoom1"}},                 // wheel up zooms in
      {2, 18, {"Rifle:zoom1", "Rifle:zoom1"}},  // one step per notch
      {-1, 22, {"Rifle:zoom-1"}},
      {-3, 30, {"Rifle:zoom-1", "Rifle:zoom-1", "Rifle:zoom-1"}},  // held at the end of the range
      {5, 10, {"Rifle:zoom1", "Rifle:zoom1", "Rifle:zoom1", "Rifle:zoom1", "Rifle:zoom1"}},
      {5, 2, {"Rifle:zoom1", "Rifle:zoom1", "Rifle:zoom1", "Rifle:zoom1", "Rifle:zoom1"}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.wheel);
    calls.clear();
    input->wheel(s.wheel);
    frames(1);
    EXPECT_FLOAT_EQ(slider->value, s.slider);
    EXPECT_EQ(calls, s.zoomCalls);
  }
}

TEST_F(ControlsTest, KeysReloadAndSwitch) {
  input->pressKey(Key::R);
  frames(2);
  EXPECT_EQ(calls, Calls{"Rifle:reload"});
  calls.clear();
  input->pressKey(Key::Q);
  frames(2);
  EXPECT_EQ(handler->currentGunName, "Carbine");
}

TEST_F(ControlsTest, QRunsTheSwitchBindingsInsteadWhenThereAreAny) {
  // The scene binds Q to its weapon-change button's operation; here: the handler's own reload.
  Binding b;
  b.target = &handler->object();
  b.type = "GunHandler";
  b.op = "Reload";
  Registry::global();
  registerKitComponents(Registry::global());
  controls->onSwitch = {b};
  input->pressKey(Key::Q);
  frames(2);
  EXPECT_EQ(handler->currentGunName, "Rifle");
  EXPECT_EQ(calls, Calls{"Rifle:reload"});
}

TEST_F(ControlsTest, MouseMotionLooksInAimModeWhichLastsWhileTheControlsAreOn) {
  EXPECT_TRUE(input->aimMode());
  input->mouseDelta(100, 0);
  frames(1);
  EXPECT_NEAR(fpc->yaw(), -15, 1e-4);
  controls->setEnabled(false);
  EXPECT_FALSE(input->aimMode());
  controls->setEnabled(true);
  EXPECT_TRUE(input->aimMode());
}

TEST_F(ControlsTest, DisabledControlsDoNothing) {
  controls->setEnabled(false);
  input->pointerMove(700, 400);
  input->pointerButton(true);
  input->pressKey(Key::R);
  input->wheel(1);
  frames(3);
  EXPECT_TRUE(calls.empty());
  EXPECT_FLOAT_EQ(slider->value, 30);
}

TEST_F(ControlsTest, QueuedFireFiresOnceInEachOfTheNextFrames) {
  controls->queueFire(3);
  frames(5);
  EXPECT_EQ(count("Rifle:shoot"), 3);
}

TEST_F(ControlsTest, AFingerOnTheFireSideFiresWhileItRests) {
  // The fire area is the right half of the 1280x720 screen.
  input->touch(1, 1000, 400, TouchPhase::Began);
  frames(4);
  input->touch(1, 1000, 400, TouchPhase::Ended);
  frames(2);
  EXPECT_EQ(count("Rifle:shoot"), 4);
  EXPECT_EQ(fpc->yaw(), 0);
}

TEST_F(ControlsTest, FingersOnTheOtherSideLookWhenDraggedAndZoomWhenTapped) {
  struct Case {
    const char* what;
    std::vector<Vec2> path;  // began at the first point, moved through the rest, ended at the last
    int zooms;
    bool looked;
  };
  const Case cases[] = {
      {"a tap zooms", {{300, 400}}, 1, false},
      {"a drag looks and does not zoom", {{300, 400}, {360, 400}, {420, 380}}, 0, true},
      {"a tap on a button is the button's", {{50, 50}}, 0, false},
      {"a tap on the fire side does not zoom", {{1000, 400}}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    build();
    input->touch(2, c.path[0].x, c.path[0].y, TouchPhase::Began);
    frames(1);
    for (size_t i = 1; i < c.path.size(); ++i) {
      input->touch(2, c.path[i].x, c.path[i].y, TouchPhase::Moved);
      frames(1);
    }
    input->touch(2, c.path.back().x, c.path.back().y, TouchPhase::Ended);
    frames(2);
    EXPECT_EQ(count("Rifle:toggle"), c.zooms);
    EXPECT_EQ(fpc->yaw() != 0, c.looked);
  }
}

}  // namespace
}  // namespace rl::test

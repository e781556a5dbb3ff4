// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/prefs/prefs.h"
#include "rig.h"
#include "support/case_names.h"

namespace rl::test {
namespace {

TEST_F(WeaponWorld, FieldOfViewClosesOneTenthOfTheGapEachFrame) {
  Gun& g = rig();
  frames(1);
  ZoomController::value(w) = 10;
  const float zoomingIn[] = {55, 50.5f, 46.45f};
  for (float expected : zoomingIn) {
    frames(1);
    EXPECT_NEAR(camera->fieldOfView, expected, 1e-4f);
  }
  ZoomController::value(w) = 30;  // back to the normal 60 the gun took at its start
  const float zoomingOut[] = {47.805f, 49.0245f};
  for (float expected : zoomingOut) {
    frames(1);
    EXPECT_NEAR(camera->fieldOfView, expected, 1e-4f);
  }
  EXPECT_FLOAT_EQ(g.fovTemp, 60);
}

// Per frame: the slider value the gun reads, then what the controller shows after that frame. The
// sensitivity, sway and gun view follow the zoom flag one frame late.
struct ZoomFrame {
  float value;
  bool zoomingAfter;
  float sensitivity;
  bool sway;
  bool gunHidden;
};

TEST_F(WeaponWorld, SensitivitySwayAndGunViewFollowTheZoomFlagOneFrameLate) {
  Gun& g = rig();
  g.MouseSensitive = 2;
  frames(1);
  const ZoomFrame script[] = {
      {29.5f, true, 2, false, false},  // zooms; the controller still has the unzoomed values
      {29.5f, true, 0.16f, true, true},
      {30, false, 0.16f, true, true},  // unzooms; the controller follows next frame
      {30, false, 2, false, false},
  };
  for (const ZoomFrame& f : script) {
    ZoomController::value(w) = f.value;
    frames(1);
    SCOPED_TRACE(testing::Message() << "value " << f.value << " at t=" << w.time());
    EXPECT_EQ(Gun::Zooming(w), f.zoomingAfter);
    EXPECT_NEAR(motor->sensitivityX, f.sensitivity, 1e-6f);
    EXPECT_NEAR(motor->sensitivityY, f.sensitivity, 1e-6f);
    EXPECT_EQ(motor->swayEnabled, f.sway);
    EXPECT_EQ(motor->gunHidden(), f.gunHidden);
  }
  EXPECT_NEAR(g.mouseSensitiveZoom(), 0.08f * 2, 1e-6f);
}

TEST_F(WeaponWorld, GunViewStaysWhenHidingIsOffOrTheCameraIsOff) {
  Gun& g = rig();
  frames(1);
  ZoomController::value(w) = 10;
  g.HideGunWhileZooming = false;
  frames(3);
  EXPECT_FALSE(motor->gunHidden());
  g.HideGunWhileZooming = true;
  camera->setEnabled(false);
  frames(3);
  EXPECT_FALSE(motor->gunHidden());
  camera->setEnabled(true);
  frames(1);
  EXPECT_TRUE(motor->gunHidden());
}

TEST_F(WeaponWorld, ZoomButtonAtNoZoomLastsOnlyUntilTheNextGunFrame) {
  Gun& g = rig();
  frames(1);
  ZoomController::value(w) = 30;
  g.Zoom();
  EXPECT_TRUE(Gun::Zooming(w));
  frames(1);
  EXPECT_FALSE(Gun::Zooming(w));
  EXPECT_FLOAT_EQ(camera->fieldOfView, 60);
  g.toggleZoom();  // the handler's zoom command
  EXPECT_TRUE(Gun::Zooming(w));
}

TEST_F(WeaponWorld, ZoomStepIndexStaysWithinTheListAndNeverMovesTheView) {
  struct Case {
    int start;
    int plus;
    int expected;
  };
  const Case cases[] = {{2, 1, 2}, {0, -1, 0}, {0, 1, 1}, {1, 0, 0}, {1, 5, 2}, {2, -3, 1}};
  Gun& g = rig();
  g.ZoomFOVLists = {30, 15, 5};
  frames(1);
  for (const Case& c : cases) {
    g.IndexZoom = c.start;
    g.ZoomDelta(c.plus);
    EXPECT_EQ(g.IndexZoom, c.expected) << "from " << c.start << " by " << c.plus;
  }
  frames(1);
  EXPECT_FLOAT_EQ(camera->fieldOfView, 60);
  g.Active = false;
  g.IndexZoom = 0;
  g.ZoomDelta(1);
  EXPECT_EQ(g.IndexZoom, 0) << "an inactive gun ignores zoom steps";
}

TEST_F(WeaponWorld, GunThatStopsEarlyNeitherZoomsNorUnzooms) {
  GunParts parts;
  parts.anim = false;
  rig(parts);
  frames(1);
  ZoomController::value(w) = 10;
  frames(3);
  EXPECT_FALSE(Gun::Zooming(w));
  EXPECT_FLOAT_EQ(camera->fieldOfView, 60);
}

TEST_F(WeaponWorld, ScopeOverlayIsShownWhileZoomedEvenIfHiddenBeforeTheGunWasCreated) {
  SceneObject& overlay = w.createObject("Scope");
  overlay.setTag("ZOOM");
  overlay.setActive(false);  // another gun hid it already
  Gun& g = rig();
  EXPECT_EQ(g.scopeOverlay(), &overlay);
  frames(1);
  EXPECT_FALSE(overlay.activeSelf());
  ZoomController::value(w) = 12;
  frames(1);
  EXPECT_TRUE(overlay.activeSelf());
  camera->setEnabled(false);
  ZoomController::value(w) = 30;
  frames(2);
  EXPECT_TRUE(overlay.activeSelf()) << "the overlay step waits for the view camera";
  camera->setEnabled(true);
  frames(1);
  EXPECT_FALSE(overlay.activeSelf());
}

TEST_F(WeaponWorld, SceneWithoutScopeOverlayStillZooms) {
  Gun& g = rig();
  EXPECT_EQ(g.scopeOverlay(), nullptr);
  frames(1);
  ZoomController::value(w) = 12;
  frames(2);
  EXPECT_TRUE(Gun::Zooming(w));
}

// ---- the zoom controller

class ZoomSlider : public WeaponWorld {
 protected:
  void build(int selectedLevel, bool launcherActive, bool withPrefs = true) {
    if (withPrefs) {
      installPrefs(w, Prefs::inMemory());
      w.module<Prefs>()->setInt("SelectedLevel", selectedLevel);
    }
    w.log().addSink(log);
    w.beginBatch();
    launcher = &w.createObject(ZoomController::kLauncherObject);
    launcher->setActive(launcherActive);
    button = &w.createObject("ChangeButton");
    SceneObject& s = w.createObject("ZoomSlider");
    slider = &s.addComponent<Slider>();
    slider->minValue = 2;
    slider->maxValue = 30;
    slider->value = 12;
    controller = &s.addComponent<ZoomController>();
    controller->changebtn = button;
    w.endBatch();
  }
  // The value the guns read after one frame with the slider at v.
  float read(float v) {
    slider->setValue(v);
    frames(1);
    return ZoomController::value(w);
  }

  std::shared_ptr<MemoryLogSink> log = std::make_shared<MemoryLogSink>();
  SceneObject* launcher = nullptr;
  SceneObject* button = nullptr;
  Slider* slider = nullptr;
  ZoomController* controller = nullptr;
};

TEST_F(ZoomSlider, NewSceneStartsUnzoomedAtThirty) {
  ZoomController::value(w) = 7;  // left by the previous mission
  build(0, false);
  EXPECT_EQ(ZoomController::slider(w).get(), slider);
  EXPECT_FLOAT_EQ(slider->value, 30);
  EXPECT_FLOAT_EQ(ZoomController::value(w), 30);
}

TEST_F(ZoomSlider, ValuePassesThroughAndTheChangeButtonShowsOnlyAtExactlyThirty) {
  build(0, true);
  struct Case {
    float slider;
    float value;
    bool button;
  };
  const Case cases[] = {
      {30, 30, true}, {29.5f, 29.5f, false}, {2, 2, false}, {30, 30, true}, {29.99f, 29.99f, false}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(read(c.slider), c.value);
    EXPECT_EQ(button->activeSelf(), c.button) << "slider " << c.slider;
  }
  EXPECT_FALSE(log->contains("Level check"));
}

TEST_F(ZoomSlider, AboveThirtyLeavesTheChangeButtonAsItIs) {
  build(0, false);
  slider->maxValue = 40;
  read(35);
  EXPECT_TRUE(button->activeSelf());
  read(20);
  read(35);
  EXPECT_FALSE(button->activeSelf());
  EXPECT_FLOAT_EQ(ZoomController::value(w), 35);
}

struct LauncherCase {
  const char* name;
  int level;
  bool launcherActive;
  float slider;
  float value;
  const char* logLine;  // "" when none is expected
};

void PrintTo(const LauncherCase& c, std::ostream* os) {
  *os << c.name;
}

class LauncherZoom : public ZoomSlider, public ::testing::WithParamInterface<LauncherCase> {};

TEST_P(LauncherZoom, FixedZoomOnlyForTheLauncherInLauncherMissions) {
  const LauncherCase& c = GetParam();
  build(c.level, c.launcherActive);
  EXPECT_FLOAT_EQ(read(c.slider), c.value);
  EXPECT_EQ(log->contains("Level check"), c.level >= 4);
  if (*c.logLine) {
    bool found = false;
    for (auto& l : log->lines()) found |= l.text == c.logLine;
    EXPECT_TRUE(found) << "no log line \"" << c.logLine << "\"";
  }
}

INSTANTIATE_TEST_SUITE_P(Missions, LauncherZoom,
                         ::testing::Values(LauncherCase{"LauncherBelowThirty", 4, true, 12, 25, "25"},
                                           LauncherCase{"LauncherAtTwo", 7, true, 2, 25, "25"},
                                           LauncherCase{"LauncherAtThirty", 4, true, 30, 30, ""},
                                           LauncherCase{"LauncherMissionOtherGun", 4, false, 12.5f, 12.5f,
                                                        "value  12.5"},
                                           LauncherCase{"OrdinaryMissionWithLauncher", 3, true, 12, 12, ""}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(ZoomSlider, WithoutPrefsNoMissionIsALauncherMission) {
  build(0, true, /*withPrefs=*/false);
  EXPECT_FALSE(controller->launcherMission());
  EXPECT_FLOAT_EQ(read(12), 12);
}

TEST_F(ZoomSlider, LauncherTestIsRepeatedOnRequestAndAppliesFromTheNextFrame) {
  build(5, false);
  EXPECT_FLOAT_EQ(read(12), 12);
  // The weapon-change button: the launcher becomes the current gun and the test is requested.
  launcher->setActive(true);
  ZoomController::recheckRequested(w) = true;
  EXPECT_FLOAT_EQ(read(12), 12);
  EXPECT_FALSE(ZoomController::recheckRequested(w));
  EXPECT_TRUE(controller->launcherChecked());
  EXPECT_FLOAT_EQ(read(12), 25);
  // Switching away repeats the test again: no launcher, the slider works as usual.
  launcher->setActive(false);
  ZoomController::recheckRequested(w) = true;
  EXPECT_FLOAT_EQ(read(12), 25);
  EXPECT_FALSE(ZoomController::recheckRequested(w));
  EXPECT_FLOAT_EQ(read(12), 12);
}

}  // namespace
}  // namespace rl::test

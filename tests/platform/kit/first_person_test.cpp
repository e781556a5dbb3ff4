// SPDX-License-Identifier: MIT
// The first-person controller: look deltas, limits, the gun's kick and camera offset easing back,
// the scope sway, the gun view and exact aiming.
#include <gtest/gtest.h>

#include <cmath>

#include "kit_fixture.h"

namespace rl::test {
namespace {

class FirstPersonTest : public KitWorld {
 protected:
  // Player at `at` with its view camera 1.6 m up (optionally off the body's axis) and a gun-view camera.
  FirstPersonController& player(Vec3 at = Vec3(0), Vec3 eye = Vec3(0, 1.6f, 0),
                                SceneObject* parent = nullptr) {
    SceneObject& p = make("Player", parent, at);
    SceneObject& cam = make("FPSCamera", &p, eye);
    view = &cam;
    cam.addComponent<Camera>();
    SceneObject& gunView = make("GunView", &cam);
    gunCam = &gunView.addComponent<Camera>();
    gunCam->overlay = true;
    fpc = &p.addComponent<FirstPersonController>();
    return *fpc;
  }
  float viewPitch() const { return glm::degrees(std::asin(view->forward().y)); }

  SceneObject* view = nullptr;
  Camera* gunCam = nullptr;
  FirstPersonController* fpc = nullptr;
};

TEST_F(FirstPersonTest, LookDeltasTurnByLookSpeedAndSensitivityWithinThePitchLimits) {
  struct Case {
    const char* what;
    Vec2 pixels;
    float sensX, sensY;
    float yaw, pitch;  // after one frame
  };
  const Case cases[] = {
      {"right turns right", {100, 0}, 1, 1, -15, 0},
      {"up looks up", {0, -100}, 1, 1, 0, 15},
      {"zoomed sensitivity", {100, -100}, 0.08f, 0.5f, -1.2f, 7.5f},
      {"pitch stops at the top limit", {0, -1000}, 1, 1, 0, 80},
      {"and at the bottom", {0, 1000}, 1, 1, 0, -80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    FirstPersonController& f = player();
    f.sensitivityX = c.sensX;
    f.sensitivityY = c.sensY;
    frames(1);
    f.look(c.pixels);
    EXPECT_NEAR(f.yaw(), c.yaw, 1e-4) << "the view turns at once";
    frames(1);
    EXPECT_NEAR(f.yaw(), c.yaw, 1e-4);
    EXPECT_NEAR(f.pitch(), c.pitch, 1e-4);
    EXPECT_NEAR(f.lookChange().x, c.pitch, 1e-4);
    EXPECT_NEAR(f.lookChange().y, c.yaw, 1e-4);
    // The body yaws, the camera pitches.
    EXPECT_NEAR(eulerFromQuat(f.object().localRotation()).x, 0, 1e-3);
    EXPECT_NEAR(viewPitch(), c.pitch, 1e-3);
    frames(1);
    EXPECT_EQ(f.lookChange(), Vec2(0)) << "a look delta counts for one frame";
  }
}

TEST_F(FirstPersonTest, KickAndCameraOffsetAreSeenOnceInFullThenEaseBackToZero) {
  FirstPersonController& f = player();
  frames(1);
  f.kickAngle = 10;
  f.cameraOffset = Vec3(0, 0, 20);
  frames(1);
  EXPECT_NEAR(viewPitch(), 10, 1e-3);
  EXPECT_NEAR(eulerFromQuat(view->localRotation()).z, 20, 1e-2);  // the offset's z rolls the view
  float last = f.kickAngle;
  EXPECT_LT(last, 10);
  for (int i = 0; i < 30; ++i) {
    frames(1);
    EXPECT_LT(f.kickAngle, last);
    last = f.kickAngle;
  }
  frames(60);
  EXPECT_EQ(f.kickAngle, 0);
  EXPECT_EQ(f.cameraOffset, Vec3(0));
  EXPECT_NEAR(viewPitch(), 0, 1e-3);
  EXPECT_NEAR(glm::dot(view->up(), kUp), 1, 1e-5) << "the roll is gone too";
  EXPECT_EQ(f.pitch(), 0) << "the kick never moves the aim for good";
}

TEST_F(FirstPersonTest, AimAtLooksExactlyAtThePoint) {
  struct Case {
    const char* what;
    Vec3 at, eye, point;
    Vec3 parentEuler;
    Vec3 cameraRest;
  };
  const Case cases[] = {
      {"ahead and below", {0, 10, 0}, {0, 1.6f, 0}, {0, 0, -200}, {}, {}},
      {"behind and to the left", {0, 0, 0}, {0, 1.6f, 0}, {-30, 5, 40}, {}, {}},
      {"above", {0, 0, 0}, {0, 1.6f, 0}, {10, 40, -20}, {}, {}},
      {"camera off the body's axis", {3, 2, 1}, {0.3f, 1.6f, -0.2f}, {-50, 0, -120}, {}, {}},
      {"on a turned tower", {0, 8, 0}, {0, 1.6f, 0}, {100, 0, 50}, {0, 70, 0}, {}},
      {"camera at rest turned", {0, 0, 0}, {0, 1.6f, 0}, {20, 3, -60}, {}, {0, 15, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    SceneObject& tower = make("Tower");
    tower.setLocalEulerAngles(c.parentEuler);
    FirstPersonController& f = player(c.at, c.eye, &tower);
    view->setLocalEulerAngles(c.cameraRest);
    f.onCreate();          // take the new rest rotation
    f.swayEnabled = true;  // the current sway is taken into account
    frames(30);
    f.kickAngle = 4;
    f.aimAt(c.point);
    const Vec3 want = glm::normalize(c.point - view->position());
    EXPECT_LT(glm::length(glm::cross(view->forward(), want)), 2e-5f)
        << "off by more than a thousandth of a degree";
    EXPECT_EQ(f.kickAngle, 0);
  }
}

TEST_F(FirstPersonTest, HideGunTurnsTheGunViewCameraOffAndOn) {
  FirstPersonController& f = player();
  EXPECT_EQ(f.gunCamera.get(), gunCam) << "found below the player";
  f.hideGun(true);
  EXPECT_FALSE(gunCam->enabled());
  EXPECT_TRUE(f.gunHidden());
  f.hideGun(false);
  EXPECT_TRUE(gunCam->enabled());
}

TEST_F(FirstPersonTest, ScopeSwayMovesTheViewAndHoldingBreathSteadiesIt) {
  FirstPersonController& f = player();
  auto widest = [&](int n) {
    float m = 0;
    for (int i = 0; i < n; ++i) {
      frames(1);
      m = std::max(m, glm::length(f.sway()));
    }
    return m;
  };
  frames(1);
  EXPECT_EQ(widest(120), 0) << "no sway while the switch is off";
  f.swayEnabled = true;
  const float free = widest(300);
  EXPECT_GT(free, 0.2f);
  EXPECT_LE(free, f.swayAmount * 1.01f);
  input->setKeyHeld(Key::LeftShift, true);
  frames(60);  // settle
  EXPECT_TRUE(f.steadied());
  const float steady = widest(300);
  EXPECT_LT(steady, free * 0.3f);
  // The sway is smooth: no frame jumps by more than a small step.
  input->setKeyHeld(Key::LeftShift, false);
  Vec2 last = f.sway();
  for (int i = 0; i < 200; ++i) {
    frames(1);
    EXPECT_LT(glm::length(f.sway() - last), 0.05f);
    last = f.sway();
  }
  f.swayEnabled = false;
  frames(120);
  EXPECT_LT(glm::length(f.sway()), 1e-3);
}

TEST_F(FirstPersonTest, VelocityComesFromTheCharacterBody) {
  FirstPersonController& f = player();
  EXPECT_EQ(f.velocity(), Vec3(0));
  auto& body = f.object().addComponent<CharacterBody>();
  body.useGravity = false;
  body.setDesiredVelocity(Vec3(2, 0, 0));
  frames(30);
  EXPECT_NEAR(f.velocity().x, 2, 0.05f);
}

}  // namespace
}  // namespace rl::test

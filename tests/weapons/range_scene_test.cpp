// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/anim/anim.h"
#include "platform/audio/audio.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/fx/fx.h"
#include "platform/input/input.h"
#include "platform/kit/kit.h"
#include "platform/physics/physics.h"
#include "platform/prefs/prefs.h"
#include "platform/scenefile/scenefile.h"
#include "platform/ui/ui.h"
#include "state/keys.h"
#include "support/support.h"
#include "weapons/weapons.h"

namespace rl {
namespace {

using namespace rl::test;

// The weapons range from the game's own content, opened the way the game opens it.
class RangeScene : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(registerEverything().empty());
    installModules(w, kInput | kPhysics | kUi | kAudio | kAnim, Prefs::inMemory());
    const std::string content = std::string(RL_SOURCE_DIR) + "/content";
    auto errors = installContent(w, content);
    ASSERT_TRUE(errors.empty()) << errors.front();
  }
  // "SelectedLevel" 4 and above are the launcher missions.
  void open(int selectedLevel = 0) {
    w.module<Prefs>()->setInt(keys::kSelectedLevel, selectedLevel);
    const SceneEntry* range = w.sceneByName("Weapons Range");
    ASSERT_NE(range, nullptr);
    auto errors = w.openSceneNow(*range);
    for (auto& e : errors) ADD_FAILURE() << e;
    ASSERT_TRUE(errors.empty());
    w.step();
  }
  float zoomAfterAFrame(float slider) {
    find("Canvas/ZoomSlider")->getComponent<Slider>()->setValue(slider);
    w.step();
    return ZoomController::value(w);
  }

  SceneObject* find(const char* path) const { return w.findAny(path); }
  Gun* gun(const char* name) const {
    SceneObject* o = w.findAny(std::string("Player/FPSCamera/GunCamera/") + name);
    return o ? o->getComponent<Gun>() : nullptr;
  }

  World w;
};

TEST_F(RangeScene, OpensWithTheSniperRifleUnzoomed) {
  open();
  auto* handler = find("Player")->getComponent<GunHandler>();
  ASSERT_NE(handler, nullptr);
  EXPECT_EQ(handler->currentGunName, "Sniper Rifle");
  for (const char* name : {"Sniper Rifle", "Assault Rifle", "Hands+RPG(fbx)"})
    ASSERT_NE(gun(name), nullptr) << name;
  EXPECT_TRUE(gun("Sniper Rifle")->object().active());
  EXPECT_FALSE(gun("Assault Rifle")->object().active());
  EXPECT_FALSE(gun("Hands+RPG(fbx)")->object().active());
  EXPECT_EQ(gun("Sniper Rifle")->NormalCamera.get(), find("Player/FPSCamera")->getComponent<Camera>());
  EXPECT_FLOAT_EQ(ZoomController::value(w), 30);
  EXPECT_FALSE(Gun::Zooming(w));
  EXPECT_FALSE(find("Canvas/ScopeOverlay")->activeSelf());
  EXPECT_TRUE(find("Canvas/ChangeButton")->activeSelf());
}

TEST_F(RangeScene, ScopedShotAtTheNearestTargetHitsIt) {
  open();
  find("Canvas/ZoomSlider")->getComponent<Slider>()->setValue(8);
  for (int i = 0; i < 60; ++i) w.step();
  EXPECT_TRUE(Gun::Zooming(w));
  EXPECT_TRUE(find("Canvas/ScopeOverlay")->activeSelf());
  EXPECT_FALSE(find("Canvas/ChangeButton")->activeSelf());
  EXPECT_LT(find("Player/FPSCamera")->getComponent<Camera>()->fieldOfView, 9);

  auto* motor = find("Player")->getComponent<FirstPersonController>();
  motor->aimAt(find("Target 50m/Bull")->position());
  w.step();
  w.module<AudioModule>()->takePlayed();
  find("Player")->getComponent<GunHandler>()->fire();
  Gun* sniper = gun("Sniper Rifle");
  EXPECT_EQ(sniper->state(), Gun::CoolingDown);
  for (int i = 0; i < 30; ++i) w.step();
  bool impact = false;
  for (auto& p : w.module<AudioModule>()->takePlayed()) impact |= p.clip == "impact";
  EXPECT_TRUE(impact) << "the target's hit sound";
  EXPECT_NE(w.find("BulletHole"), nullptr) << "the target's decal";
}

TEST_F(RangeScene, ChangeButtonCyclesTheGunsThroughTheLauncher) {
  open();
  auto* button = find("Canvas/ChangeButton")->getComponent<ButtonScripts>();
  auto* handler = find("Player")->getComponent<GunHandler>();
  for (const char* expected : {"Assault Rifle", "Hands+RPG(fbx)", "Sniper Rifle"}) {
    button->ChangeGun();
    w.step();
    EXPECT_EQ(handler->currentGunName, expected);
    EXPECT_FLOAT_EQ(zoomAfterAFrame(10), 10) << "no fixed zoom outside the launcher missions";
    zoomAfterAFrame(30);
  }
}

TEST_F(RangeScene, InALauncherMissionOnlyTheLauncherHasTheFixedZoom) {
  open(4);
  auto* button = find("Canvas/ChangeButton")->getComponent<ButtonScripts>();
  // At creation the zoom controller saw every gun as the scene data has them, the launcher included.
  EXPECT_FLOAT_EQ(zoomAfterAFrame(10), 25);
  zoomAfterAFrame(30);
  button->ChangeGun();  // to the assault rifle: the test is repeated
  w.step();
  EXPECT_FALSE(ZoomController::recheckRequested(w));
  EXPECT_FLOAT_EQ(zoomAfterAFrame(10), 10);
  zoomAfterAFrame(30);
  button->ChangeGun();  // to the launcher
  w.step();
  EXPECT_FLOAT_EQ(zoomAfterAFrame(10), 25);
  EXPECT_FLOAT_EQ(zoomAfterAFrame(3), 25);
}

TEST_F(RangeScene, EveryGunFiresAndComesBackReady) {
  open();
  auto* button = find("Canvas/ChangeButton")->getComponent<ButtonScripts>();
  auto* handler = find("Player")->getComponent<GunHandler>();
  for (const char* name : {"Sniper Rifle", "Assault Rifle", "Hands+RPG(fbx)"}) {
    for (int i = 0; i < 60; ++i) w.step();
    Gun* g = gun(name);
    const int before = g->Clip + g->AmmoIn;
    handler->fire();
    EXPECT_EQ(g->Clip + g->AmmoIn, before - 1) << name;
    // The flash rides on the muzzle, so the gun view draws it, and goes once it has burnt out.
    SceneObject* muzzle = g->MuzzlePoint.get();
    ASSERT_NE(muzzle, nullptr) << name;
    ASSERT_EQ(muzzle->childCount(), 1u) << name;
    Ref<SceneObject> flash(muzzle->child(0));
    EXPECT_EQ(flash->name(), "MuzzleFlash");
    w.step();
    EXPECT_GT(flash->getComponent<ParticleEmitter>()->liveCount(), 0) << name;
    for (int i = 0; i < 240; ++i) w.step();
    EXPECT_FALSE(flash) << name;
    EXPECT_EQ(g->state(), Gun::Ready) << name;
    EXPECT_EQ(g->AmmoIn, 1) << name;
    button->ChangeGun();
  }
}

// Through the scope at full zoom the kick lifts the view by a bounded angle, the target staying in
// sight, and the view is back on the aim before the next round is chambered. Sway is off, so the
// angle measured is the kick's alone.
TEST_F(RangeScene, FullZoomKickKeepsTheTargetInSightAndReturnsWithinTheBoltCycle) {
  for (float kick : {10.0f, 22.9f}) {
    SCOPED_TRACE(kick);
    open();
    Gun* sniper = gun("Sniper Rifle");
    sniper->KickPower = kick;
    sniper->ScopeSway = 0;
    auto* slider = find("Canvas/ZoomSlider")->getComponent<Slider>();
    slider->setValue(slider->minValue);
    for (int i = 0; i < 120; ++i) w.step();
    const Camera* cam = find("Player/FPSCamera")->getComponent<Camera>();
    ASSERT_TRUE(Gun::Zooming(w));
    ASSERT_LT(cam->fieldOfView, slider->minValue + 0.05f);
    auto* motor = find("Player")->getComponent<FirstPersonController>();
    motor->aimAt(find("Target 50m/Bull")->position());
    w.step();
    const Vec3 aim = cam->object().forward();
    auto offAim = [&] {
      const float c =
          std::clamp(glm::dot(glm::normalize(cam->object().forward()), glm::normalize(aim)), -1.0f, 1.0f);
      return glm::degrees(std::acos(c));
    };
    find("Player")->getComponent<GunHandler>()->fire();
    ASSERT_EQ(sniper->state(), Gun::CoolingDown);
    float most = 0;
    int frames = 0;
    // The bolt cycle: the cooldown, then the bolt, until the next round is in the chamber.
    while (!(sniper->state() == Gun::Ready && sniper->AmmoIn == 1) && frames++ < 600) {
      w.step();
      most = std::max(most, offAim());
    }
    ASSERT_LT(frames, 600) << "the bolt cycle never ended";
    EXPECT_GT(most, 0.05f * cam->fieldOfView) << "the shot kicks the view";
    EXPECT_LT(most, 0.5f * cam->fieldOfView) << "the target leaves the scope's view";
    EXPECT_LT(offAim(), 0.05f * cam->fieldOfView) << "the view ends off the aim";
  }
}

// Unscoped, the wide view takes the gun's whole kick: the bound is for the scope's narrow view.
TEST_F(RangeScene, UnscopedKickTakesTheWholeKickPower) {
  open();
  for (int i = 0; i < 30; ++i) w.step();
  Gun* sniper = gun("Sniper Rifle");
  auto* motor = find("Player")->getComponent<FirstPersonController>();
  motor->aimAt(find("Target 50m/Bull")->position());
  w.step();
  const Camera* cam = find("Player/FPSCamera")->getComponent<Camera>();
  ASSERT_FALSE(Gun::Zooming(w));
  const Vec3 aim = cam->object().forward();
  find("Player")->getComponent<GunHandler>()->fire();
  w.step();
  const float off = glm::degrees(std::acos(std::clamp(glm::dot(cam->object().forward(), aim), -1.0f, 1.0f)));
  const float eased =
      sniper->KickPower * std::exp(-motor->kickRecovery * static_cast<float>(w.config().frameTime));
  EXPECT_NEAR(off, eased, 0.05f * sniper->KickPower);
}

}  // namespace
}  // namespace rl

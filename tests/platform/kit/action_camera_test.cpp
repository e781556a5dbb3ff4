// SPDX-License-Identifier: MIT
// The action camera: which shots it follows, where it looks, and that it always hands the view back.
#include <gtest/gtest.h>

#include <set>

#include "kit_fixture.h"

namespace rl::test {
namespace {

class ActionCameraTest : public KitWorld {
 protected:
  ActionCameraTest() {
    SceneObject& p = make("Player");
    SceneObject& eye = make("FPSCamera", &p);
    playerView = &eye.addComponent<Camera>();
    playerView->depth = 3;
    fpc = &p.addComponent<FirstPersonController>();
    SceneObject& a = make("ActionCam");
    a.addComponent<Camera>();
    action = &a.addComponent<ActionCamera>();
    action->presetIndex = 1;
    frames(1);
  }
  // Scoped or not, as the gun writes it each frame.
  KitBullet& shot(bool scoped, Vec3 dir = kForward) {
    fpc->swayEnabled = scoped;
    return bullet(Vec3(0), dir, 200);
  }
  // A soldier at z whose chest the camera should watch.
  SceneObject& soldier(float z) {
    SceneObject& root = make("Soldier", nullptr, Vec3(0, 0, z));
    SceneObject& chest = make("Chest", &root, Vec3(0, 1.3f, 0));
    root.addComponent<Ragdoll>().lookAt = &chest;
    SceneObject& body = make("Body", &root);
    body.addComponent<BoxCollider>().size = Vec3(1, 2, 1);
    body.addComponent<RecordingReceiver>().hits = &hits;
    return root;
  }

  Camera* playerView = nullptr;
  FirstPersonController* fpc = nullptr;
  ActionCamera* action = nullptr;
  std::vector<HitRecord> hits;
};

TEST_F(ActionCameraTest, AScopedShotIsFollowedInSlowMotionFromThePreset) {
  KitBullet& b = shot(true);
  frames(1);  // the bullet launches
  ASSERT_TRUE(action->following());
  EXPECT_EQ(action->bullet(), &b);
  EXPECT_FLOAT_EQ(world->timeScale(), action->slowMotion);
  ASSERT_TRUE(action->view()->enabled());
  EXPECT_LT(action->view()->depth, playerView->depth) << "the action view becomes the main view";
  frames(7);
  const Vec3 at = b.flightPosition();
  const Vec3 expected = at + b.object().rotation() * action->presets[1];
  EXPECT_NEAR(glm::distance(action->object().position(), expected), 0, 1e-3);
  EXPECT_NEAR(glm::dot(action->object().forward(), glm::normalize(at - expected)), 1, 1e-5);
}

TEST_F(ActionCameraTest, AtTheHitItWatchesFromThePresetAtTheHitPointNotFromPastTheTarget) {
  soldier(-30);
  KitBullet& b = shot(true);
  b.destroyOnHit = true;
  const Quat flight = lookRotation(kForward);
  // Slow motion makes a physics step several frames long: the view runs ahead of the hit between steps.
  for (int i = 0; i < 240 && hits.empty(); ++i) frames(1);
  ASSERT_EQ(hits.size(), 1u);
  const Vec3 eye = hits[0].point + flight * action->presets[1];
  EXPECT_NEAR(glm::distance(action->object().position(), eye), 0, 1e-3);
  EXPECT_GT(action->object().position().z, hits[0].point.z) << "on the shooter's side of the target";
}

TEST_F(ActionCameraTest, AShotFromTheHipIsNotFollowed) {
  shot(false);
  frames(3);
  EXPECT_FALSE(action->following());
  EXPECT_FALSE(action->view()->enabled());
  EXPECT_FLOAT_EQ(world->timeScale(), 1);
}

TEST_F(ActionCameraTest, ADisabledActionCameraFollowsNothing) {
  action->setEnabled(false);
  shot(true);
  frames(3);
  EXPECT_FALSE(action->following());
}

TEST_F(ActionCameraTest, AfterTheHitItWatchesTheTargetForTheHoldTimeThenHandsBack) {
  SceneObject& target = soldier(-30);
  action->holdTime = 0.5f;
  shot(true).destroyOnHit = true;
  // 30 m at 200 m/s in slow motion: 0.15 s of game time, 0.6 s of real time.
  for (int i = 0; i < 120 && hits.empty(); ++i) frames(1);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_TRUE(action->holding());
  EXPECT_EQ(action->targetRoot.get(), &target);
  frames(1);
  const Vec3 chest = target.findChild("Chest")->position();
  EXPECT_NEAR(glm::dot(action->object().forward(), glm::normalize(chest - action->object().position())), 1,
              1e-5);
  EXPECT_FLOAT_EQ(world->timeScale(), action->slowMotion) << "still slow while watching";
  frames(25);  // 0.43 s of real time
  EXPECT_TRUE(action->following());
  frames(10);
  EXPECT_FALSE(action->following());
  EXPECT_FALSE(action->view()->enabled());
  EXPECT_FLOAT_EQ(world->timeScale(), 1);
}

// An ad that holds the game while the camera watches: the watch goes on where it stood afterwards.
TEST_F(ActionCameraTest, AHeldGameKeepsTheWatchWhereItStood) {
  soldier(-30);
  action->holdTime = 0.5f;
  shot(true).destroyOnHit = true;
  for (int i = 0; i < 120 && hits.empty(); ++i) frames(1);
  ASSERT_EQ(hits.size(), 1u);
  frames(10);
  world->holdGame();
  frames(120);  // two seconds under the ad
  world->releaseGame();
  frames(15);  // 25 frames of watching in all
  EXPECT_TRUE(action->following());
  EXPECT_FLOAT_EQ(world->timeScale(), action->slowMotion);
  frames(10);
  EXPECT_FALSE(action->following());
  EXPECT_FLOAT_EQ(world->timeScale(), 1);
}

TEST_F(ActionCameraTest, ABulletThatStopsWithoutAReceiverHandsBackAtOnce) {
  SceneObject& wall = make("Wall", nullptr, Vec3(0, 0, -10));
  wall.addComponent<BoxCollider>().size = Vec3(4, 4, 0.5f);
  KitBullet& b = shot(true);
  Ref<SceneObject> flying = &b.object();
  for (int i = 0; i < 60 && flying; ++i) frames(1);
  ASSERT_FALSE(flying);
  frames(1);
  EXPECT_FALSE(action->following());
  EXPECT_FALSE(action->view()->enabled());
  EXPECT_FLOAT_EQ(world->timeScale(), 1);
}

TEST_F(ActionCameraTest, SwitchingItOffMidFlightRestoresTheTimeScale) {
  shot(true);
  frames(2);
  ASSERT_TRUE(action->following());
  action->setEnabled(false);
  EXPECT_FLOAT_EQ(world->timeScale(), 1);
  EXPECT_FALSE(action->view()->enabled());
}

// A slow motion far past any sane time scale, set at run time: the frames stay bounded.
TEST_F(ActionCameraTest, AHugeSlowMotionIsCutToTheLargestTimeScale) {
  struct Counter : Component {
    int steps = 0;
    void onPhysicsStep() override { ++steps; }
  };
  auto& counter = make("Counter").addComponent<Counter>();
  action->slowMotion = 3e38f;
  shot(true);
  frames(2);
  ASSERT_TRUE(action->following());
  EXPECT_EQ(world->timeScale(), World::kMaxTimeScale);
  const int before = counter.steps;
  frames(1);
  EXPECT_LE(counter.steps - before, World::kMaxPhysicsStepsPerFrame);
  action->setEnabled(false);
  EXPECT_FLOAT_EQ(world->timeScale(), 1);
}

TEST_F(ActionCameraTest, ARandomPresetIsDrawnForEachShot) {
  action->presetIndex = -1;
  std::set<int> used;
  for (int i = 0; i < 30; ++i) {
    KitBullet& b = shot(true);
    frames(2);
    ASSERT_TRUE(action->following());
    const Vec3 off = glm::inverse(b.object().rotation()) * (action->object().position() - b.flightPosition());
    for (int p = 0; p < 3; ++p)
      if (glm::distance(off, action->presets[p]) < 1e-3f) used.insert(p);
    world->remove(&b.object());
    frames(2);
    ASSERT_FALSE(action->following());
  }
  EXPECT_EQ(used, (std::set<int>{0, 1, 2}));
}

TEST_F(ActionCameraTest, EachWorldKnowsOnlyItsOwnLiveCameras) {
  EXPECT_EQ(ActionCamera::live(*world), std::vector<ActionCamera*>{action});
  {
    World other;
    SceneObject& o = other.createObject("OtherCam");
    o.addComponent<Camera>();
    ActionCamera& theirs = o.addComponent<ActionCamera>();
    EXPECT_EQ(ActionCamera::live(other), std::vector<ActionCamera*>{&theirs});
    EXPECT_EQ(ActionCamera::live(*world), std::vector<ActionCamera*>{action}) << "not shared";
  }
  // The other world and its camera are gone; this one's list is untouched.
  EXPECT_EQ(ActionCamera::live(*world), std::vector<ActionCamera*>{action});
  action->setEnabled(false);
  EXPECT_TRUE(ActionCamera::live(*world).empty());
}

}  // namespace
}  // namespace rl::test

// SPDX-License-Identifier: MIT
// Bullets: what a bullet meets along its path, in which order, and when it stops.
#include <gtest/gtest.h>

#include "kit_fixture.h"

namespace rl::test {
namespace {

using Names = std::vector<std::string>;

class BulletTest : public KitWorld {
 protected:
  Names names() const {
    Names out;
    for (const auto& h : hits) out.push_back(h.receiver);
    return out;
  }
  std::vector<HitRecord> hits;
};

TEST_F(BulletTest, OverlappingReceiversAreCalledNearestFirstWithTheBulletAtEachHit) {
  // Both boards lie within one physics step of the bullet (2 m per step at 100 m/s).
  target("Far", -5.3f, &hits);
  target("Near", -5.0f, &hits);
  KitBullet& b = bullet();
  b.maxHits = 5;
  frames(30);
  ASSERT_EQ(names(), (Names{"Near", "Far"}));
  EXPECT_NEAR(hits[0].point.z, -4.9f, 1e-3);
  EXPECT_NEAR(hits[1].point.z, -5.2f, 1e-3);
  for (const auto& h : hits) EXPECT_NEAR(glm::distance(h.bulletAt, h.point), 0, 1e-4) << h.receiver;
}

TEST_F(BulletTest, HitLimitsDecideHowManyReceiversOneBulletReaches) {
  struct Case {
    const char* what;
    int maxHits;
    bool destroyOnHit;
    Names reached;
    bool removed;
  };
  const Case cases[] = {
      {"two hits allowed", 2, false, {"A", "B"}, true},
      {"more allowed than there are", 5, false, {"A", "B", "C"}, false},
      {"destroyed at the first", 5, true, {"A"}, true},
      {"one allowed", 1, false, {"A"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    hits.clear();
    target("A", -5, &hits);
    target("B", -9, &hits);
    target("C", -13, &hits);
    KitBullet& b = bullet();
    b.maxHits = c.maxHits;
    b.destroyOnHit = c.destroyOnHit;
    Ref<SceneObject> obj = &b.object();
    frames(20);  // 0.33 s: 33 m of flight
    EXPECT_EQ(names(), c.reached);
    EXPECT_EQ(!obj, c.removed);
  }
}

TEST_F(BulletTest, TagFiltersChooseWhatTheBulletMeets) {
  struct Case {
    const char* what;
    Names ignore, only;
    Names reached;
  };
  const Case cases[] = {
      {"no filters", {}, {}, {"Glass", "Soldier", "Crate"}},
      {"ignored tag flown through", {"Window"}, {}, {"Soldier", "Crate"}},
      {"only enemies", {}, {"Enemy"}, {"Soldier"}},
      {"only enemies, enemies ignored", {"Enemy"}, {"Enemy"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    hits.clear();
    target("Glass", -5, &hits).object().setTag("Window");
    target("Soldier", -9, &hits).object().setTag("Enemy");
    target("Crate", -13, &hits);
    KitBullet& b = bullet();
    b.maxHits = 10;
    b.ignoreTags = c.ignore;
    b.onlyTags = c.only;
    frames(20);
    EXPECT_EQ(names(), c.reached);
  }
}

TEST_F(BulletTest, ASolidColliderWithoutReceiverStopsTheBulletButATriggerDoesNot) {
  SceneObject& fence = make("Fence", nullptr, Vec3(0, 0, -5));
  auto& trigger = fence.addComponent<BoxCollider>();
  trigger.size = Vec3(2, 2, 0.2f);
  trigger.isTrigger = true;
  target("Behind", -9, &hits);
  SceneObject& wall = make("Wall", nullptr, Vec3(0, 0, -13));
  wall.addComponent<BoxCollider>().size = Vec3(2, 2, 0.2f);
  target("Beyond", -17, &hits);
  KitBullet& b = bullet();
  b.maxHits = 10;
  Ref<SceneObject> obj = &b.object();
  frames(12);  // the bullet reaches the wall at 0.13 s of flight
  EXPECT_FALSE(obj);
  EXPECT_EQ(names(), Names{"Behind"});
}

TEST_F(BulletTest, AReceiverOnATriggerIsReached) {
  auto& zone = target("Zone", -5, &hits);
  zone.object().getComponent<BoxCollider>()->isTrigger = true;
  zone.object().getComponent<BoxCollider>()->refresh();
  bullet();
  frames(20);
  EXPECT_EQ(names(), Names{"Zone"});
}

TEST_F(BulletTest, TheBulletNeverHitsItsOwnObjects) {
  KitBullet& b = bullet();
  SceneObject& shell = make("Casing", &b.object(), Vec3(0, 0, -1));
  shell.addComponent<BoxCollider>();
  shell.addComponent<RecordingReceiver>().hits = &hits;
  target("Board", -9, &hits);
  frames(20);
  EXPECT_EQ(names(), Names{"Board"});
}

TEST_F(BulletTest, TheHitPushesTheRigidBodyOfTheColliderOrItsAncestor) {
  // The collider sits on a child of the body: the push still reaches the body.
  SceneObject& crate = make("Crate", nullptr, Vec3(0, 0, -5));
  auto& body = crate.addComponent<RigidBody>();
  body.useGravity = false;
  body.mass = 2;
  SceneObject& side = make("Side", &crate);
  side.addComponent<BoxCollider>().size = Vec3(2, 2, 0.2f);
  side.addComponent<RecordingReceiver>().hits = &hits;
  KitBullet& b = bullet();
  b.hitForce = 80;
  frames(10);
  ASSERT_EQ(names(), Names{"Side"});
  // A force of 80 N on 2 kg for one 0.02 s step: 0.8 m/s along the shot.
  EXPECT_NEAR(body.velocity().z, -0.8f, 0.05f);
  EXPECT_NEAR(body.velocity().x, 0, 1e-3);
}

TEST_F(BulletTest, AWallHitPushesToo) {
  SceneObject& crate = make("Crate", nullptr, Vec3(0, 0, -5));
  auto& body = crate.addComponent<RigidBody>();
  body.useGravity = false;
  crate.addComponent<BoxCollider>().size = Vec3(2, 2, 0.2f);
  bullet();
  frames(10);
  EXPECT_LT(body.velocity().z, -0.5f);
}

TEST_F(BulletTest, TheImpactEffectAppearsAtTheHitPointWithTheHitObjectsRotation) {
  auto& r = target("Board", -5, &hits);
  r.impactEffect = {"Sparks"};
  const Quat turned = quatFromEuler(Vec3(0, 0, 30));
  r.object().setRotation(turned);
  bullet(Vec3(0.3f, 0.2f, 0));
  frames(10);
  ASSERT_EQ(hits.size(), 1u);
  SceneObject* sparks = world->find("Sparks");
  ASSERT_NE(sparks, nullptr);
  EXPECT_NEAR(glm::distance(sparks->position(), hits[0].point), 0, 1e-4);
  EXPECT_NEAR(sparks->position().z, -4.9f, 1e-3);
  EXPECT_NEAR(std::abs(glm::dot(sparks->rotation(), turned)), 1, 1e-5);
}

TEST_F(BulletTest, GravityBendsTheFlight) {
  KitBullet& b = bullet(Vec3(0), kForward, 100);
  b.gravity = 10;
  frames(61);  // launched at the first frame's end, then fifty 0.02 s steps in the next second
  EXPECT_NEAR(b.velocity().y, -10, 0.3f);
  EXPECT_NEAR(b.object().position().y, -5, 0.4f);
  EXPECT_NEAR(b.object().position().z, -100, 2.5f);
  // It points along its flight.
  EXPECT_NEAR(glm::dot(b.direction(), glm::normalize(b.velocity())), 1, 1e-5);
}

TEST_F(BulletTest, ABulletRemovesItselfAfterItsLifetime) {
  KitBullet& b = bullet(Vec3(0), kForward, 1);
  b.lifetime = 0.5f;
  Ref<SceneObject> obj = &b.object();
  frames(25);
  EXPECT_TRUE(obj);
  frames(10);
  EXPECT_FALSE(obj);
}

}  // namespace
}  // namespace rl::test

// SPDX-License-Identifier: MIT
// Hit zones: which StatusGame a zone damages, by how much and with which dead body; a kit bullet
// through two zones of one enemy.
#include <gtest/gtest.h>

#include "enemies_fixture.h"

namespace rl::test {
namespace {

class HitZoneTest : public EnemyWorld {
 protected:
  // An enemy at z = -10 facing the origin, its StatusGame on the top object; a zone collider either on
  // the top object or on a child "Part".
  template <class Zone>
  StatusGame& enemyWithZone(bool onChild, int hp = 100) {
    world->beginBatch();
    SceneObject& top = make("Soldier", nullptr, Vec3(0, 0, -10));
    auto& s = top.addComponent<StatusGame>();
    s.hp = hp;
    SceneObject& zoneObj = onChild ? make("Part", &top, Vec3(0, 1, 0)) : top;
    zoneObj.addComponent<BoxCollider>().size = Vec3(1, 1, 0.4f);
    zoneObj.addComponent<Zone>().decalEffect = TemplateRef{"Decal"};
    world->endBatch();
    return s;
  }
  // Fires one bullet of `damage` from the origin at the zone and lets it fly.
  void shoot(Vec3 at, int damage) {
    bullet(Vec3(0, at.y, 0), glm::normalize(at - Vec3(0, at.y, 0)), damage);
    frames(10);
  }
  void SetUp() override {
    templates->makers["Decal"] = [](SceneObject&) {};
  }
};

TEST_F(HitZoneTest, TheZoneDecidesWhoseHpFallsAndByHowMuch) {
  struct Case {
    const char* what;
    bool head;
    bool onChild;
    int hpAfter;
  };
  // A bullet of 34 on 100 hp.
  const Case cases[] = {
      {"body zone on the enemy's own object", false, false, 66},
      {"body zone on a child without a StatusGame", false, true, 100},
      {"head zone on a child reaches the root", true, true, -2},
      {"head zone on the top object", true, false, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    SetUp();
    StatusGame& s = c.head ? enemyWithZone<HitHead>(c.onChild) : enemyWithZone<HitBody>(c.onChild);
    Ref<StatusGame> alive = &s;
    const float y = c.onChild ? 1.0f : 0.0f;
    shoot(Vec3(0, y, -10), 34);
    // Without dead bodies a killed enemy stays 3 seconds.
    ASSERT_TRUE(alive);
    EXPECT_EQ(alive->hp, c.hpAfter);
    EXPECT_EQ(StatusGame::soldierKills(*world), c.hpAfter <= 0 ? 1 : 0);
    // Damage or not, every hit leaves its decal.
    EXPECT_EQ(templates->count("Decal"), 1);
  }
}

TEST_F(HitZoneTest, AHeadHitChoosesDeadBodyTwoAndABodyHitZeroOrOneEvenly) {
  templates->makers["Dead0"] = [](SceneObject&) {};
  templates->makers["Dead1"] = [](SceneObject&) {};
  templates->makers["Dead2"] = [](SceneObject&) {};
  const std::vector<TemplateRef> bodies{{"Dead0"}, {"Dead1"}, {"Dead2"}};
  StatusGame& h = enemyWithZone<HitHead>(true);
  h.deadbody = bodies;
  shoot(Vec3(0, 1, -10), 34);
  EXPECT_EQ(templates->count("Dead2"), 1);

  // 200 body kills: a fair coin lands between 70 and 130 heads with overwhelming odds.
  const int kills = 200;
  for (int i = 0; i < kills; ++i) {
    StatusGame& b = enemyWithZone<HitBody>(false, 1);
    b.deadbody = bodies;
    shoot(Vec3(0, 0, -10), 34);
    frames(1);
  }
  EXPECT_EQ(templates->count("Dead0") + templates->count("Dead1"), kills);
  EXPECT_GT(templates->count("Dead0"), 70);
  EXPECT_GT(templates->count("Dead1"), 70);
  EXPECT_EQ(templates->count("Dead2"), 1);
}

TEST_F(HitZoneTest, ABodyHitLeavesThePushOfTheBullet) {
  StatusGame& s = enemyWithZone<HitBody>(false);
  KitBullet& b = bullet(Vec3(0), kForward, 34);
  b.hitForce = 80;
  frames(10);
  EXPECT_EQ(s.hp, 66);
  EXPECT_NEAR(glm::distance(s.lastPush(), Vec3(0, 0, -80)), 0, 1e-3);
}

TEST_F(HitZoneTest, OneBulletThroughTheHeadThenTheBodyAppliesBothInThatOrder) {
  struct Case {
    const char* what;
    int hp;
    int maxHits;
    int hpAfter;
    int kills;
  };
  const Case cases[] = {
      {"the head hit leaves it alive, the body hit follows", 200, 2, 200 - 102 - 34, 0},
      {"the head hit kills, the body hit is ignored", 100, 2, -2, 1},
      {"a bullet that stops at its first hit reaches only the head", 200, 1, 200 - 102, 0},
      {"the head takes 102 of 110, the body finishes it", 110, 2, 110 - 102 - 34, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    SetUp();
    // Looking along -Z from the origin: the head zone (a child) first, the body zone on the top behind.
    world->beginBatch();
    SceneObject& top = make("Soldier", nullptr, Vec3(0, 0, -12));
    auto& s = top.addComponent<StatusGame>();
    s.hp = c.hp;
    top.addComponent<BoxCollider>().size = Vec3(1, 1, 0.4f);
    top.addComponent<HitBody>();
    SceneObject& head = make("Head", &top, Vec3(0, 0, 1.5f));
    head.addComponent<SphereCollider>().radius = 0.2f;
    head.addComponent<HitHead>();
    world->endBatch();
    KitBullet& b = bullet(Vec3(0), kForward, 34);
    b.maxHits = c.maxHits;
    frames(10);
    EXPECT_EQ(s.hp, c.hpAfter);
    EXPECT_EQ(StatusGame::soldierKills(*world), c.kills);
  }
}

}  // namespace
}  // namespace rl::test

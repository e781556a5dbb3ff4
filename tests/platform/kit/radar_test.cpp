// SPDX-License-Identifier: MIT
// The radar: which enemies show, where their dots sit as the player turns, and what is drawn.
#include <gtest/gtest.h>

#include <algorithm>

#include "kit_fixture.h"

namespace rl::test {
namespace {

class RadarTest : public KitWorld {
 protected:
  RadarTest() {
    SceneObject& eye = make("FPSCamera", nullptr, Vec3(0, 10, 0));
    radar = &eye.addComponent<Radar>();
    radar->range = 400;
  }
  void enemy(Vec3 at, const std::string& tag = "Enemy") { make("E", nullptr, at).setTag(tag); }
  Radar* radar = nullptr;
};

TEST_F(RadarTest, DotsSitWhereTheEnemiesAreSeenFromThePlayersView) {
  struct Case {
    const char* what;
    float yaw, pitch;  // the player's view, degrees
    Vec3 enemy;
    Vec2 dot;  // radar fractions, x right, y down (ahead is up)
  };
  const Case cases[] = {
      {"ahead", 0, 0, {0, 0, -100}, {0, -0.25f}},
      {"right", 0, 0, {200, 3, 0}, {0.5f, 0}},
      {"behind and left", 0, 0, {-100, 0, 100}, {-0.25f, 0.25f}},
      {"turned left, the enemy on the left is ahead", 90, 0, {-100, 0, 0}, {0, -0.25f}},
      {"turned left, the enemy ahead is on the right", 90, 0, {0, 0, -100}, {0.25f, 0}},
      {"looking down does not turn the radar", 0, -60, {0, 0, -100}, {0, -0.25f}},
      {"heights do not count", 0, 0, {0, 300, -100}, {0, -0.25f}},
      {"at the edge of the range", 0, 0, {0, 0, 400}, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    SceneObject& eye = make("FPSCamera", nullptr, Vec3(0, 10, 0));
    eye.setEulerAngles(Vec3(c.pitch, c.yaw, 0));
    radar = &eye.addComponent<Radar>();
    enemy(c.enemy);
    const auto dots = radar->dots();
    ASSERT_EQ(dots.size(), 1u);
    EXPECT_NEAR(dots[0].x, c.dot.x, 1e-4);
    EXPECT_NEAR(dots[0].y, c.dot.y, 1e-4);
  }
}

TEST_F(RadarTest, OnlyTaggedEnemiesInRangeShow) {
  enemy({0, 0, -100});
  enemy({0, 0, -401});
  enemy({50, 0, 50}, "Untagged");
  SceneObject& gone = make("Hidden", nullptr, Vec3(10, 0, 0));
  gone.setTag("Enemy");
  gone.setActive(false);
  EXPECT_EQ(radar->dots().size(), 1u);
  radar->enemyTag = "Untagged";
  EXPECT_EQ(radar->dots().size(), 1u) << "the tag is a setting";
}

TEST_F(RadarTest, TheRingAndOneCircleForEachDotAreDrawnInItsAreaWhileEnabled) {
  enemy({0, 0, -200});
  enemy({100, 0, 0});
  radar->area = Vec4(1000, 20, 200, 200);
  frames(1);
  auto drawn = [&] {
    std::vector<DrawItem> out;
    for (const DrawItem& d : ui->drawList().items)
      if (d.objectId == radar->object().id()) out.push_back(d);
    return out;
  };
  const auto items = drawn();
  // The ring, the player's mark at the centre, then the dots.
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].shape, ImageShape::Ring);
  EXPECT_EQ(items[0].rect, (Rect{1000, 20, 200, 200}));
  EXPECT_EQ(items[1].rect.center(), Vec2(1100, 120));
  EXPECT_EQ(items[2].shape, ImageShape::Circle);
  EXPECT_NEAR(items[2].rect.center().x, 1100, 1e-3);
  EXPECT_NEAR(items[2].rect.center().y, 120 - 50, 1e-3);
  EXPECT_NEAR(items[3].rect.center().x, 1100 + 25, 1e-3);
  EXPECT_NEAR(items[3].rect.center().y, 120, 1e-3);
  radar->setEnabled(false);
  frames(1);
  EXPECT_TRUE(drawn().empty());
}

}  // namespace
}  // namespace rl::test

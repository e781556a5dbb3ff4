// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "rig.h"
#include "support/case_names.h"

namespace rl::test {
namespace {

enum class Act { None, Fire, Reload };

// One line of a frame-by-frame script: do the action between frames, run `frames` frames, then the gun
// must be in this state with these counts and this many spent cases in the world.
struct Step {
  Act act;
  int frames;
  int state;
  int ammoIn;
  int clip;
  int cases;
  const char* what;
};

class GunScript : public WeaponWorld {
 protected:
  void run(Gun& g, const std::vector<Step>& script) {
    for (size_t i = 0; i < script.size(); ++i) {
      const Step& s = script[i];
      if (s.act == Act::Fire) g.Shoot();
      if (s.act == Act::Reload) g.Reload();
      frames(s.frames);
      SCOPED_TRACE(testing::Message() << "step " << i << " (" << s.what << ") at t=" << w.time());
      EXPECT_EQ(g.state(), s.state);
      EXPECT_EQ(g.AmmoIn, s.ammoIn);
      EXPECT_EQ(g.Clip, s.clip);
      EXPECT_EQ(countNamed("Case"), s.cases);
    }
  }
};

TEST_F(GunScript, BoltActionFiresCyclesTheBoltAndReloadsWhenTheMagazineIsEmpty) {
  Gun& g = rig();
  g.FireRate = 0.25f;
  g.CooldownTime = 0.5f;
  g.Clip = 1;
  g.ClipSize = 3;
  g.Bullets = {"Bullet"};
  g.Shell = {"Case"};
  g.ShellSpawn = view;
  // Bolt and reload clips last 1 s; the gun reads 1/8 more of them every frame.
  run(g, {
             {Act::None, 2, Gun::Ready, 1, 1, 0, "start"},
             {Act::Fire, 1, Gun::Ready, 1, 1, 0, "at t=0.25 the rate is not yet strictly passed"},
             {Act::Fire, 1, Gun::CoolingDown, 0, 1, 0, "the shot empties the chamber"},
             {Act::None, 2, Gun::CoolingDown, 0, 1, 0, "cooling down"},
             {Act::Fire, 1, Gun::Ready, 0, 1, 0, "fire while cooling down does nothing; cooldown ends"},
             {Act::None, 1, Gun::CyclingBolt, 0, 0, 0, "bolt starts, drawing on the magazine"},
             {Act::None, 2, Gun::CyclingBolt, 0, 0, 0, "bolt clip at 1/4: no case yet"},
             {Act::None, 1, Gun::CyclingBolt, 0, 0, 1, "bolt clip past BoltTime: one case"},
             {Act::Fire, 4, Gun::CyclingBolt, 0, 0, 1, "fire during the bolt does nothing; no second case"},
             {Act::None, 1, Gun::Ready, 1, 0, 1, "bolt clip past 0.9: chamber loaded"},
             {Act::Fire, 1, Gun::Reloading, 0, 0, 1, "last cartridge: straight to reload"},
             {Act::Fire, 6, Gun::Reloading, 0, 0, 1, "fire during the reload does nothing"},
             {Act::None, 1, Gun::Ready, 0, 3, 1, "reload clip past 0.8: magazine full"},
             {Act::None, 1, Gun::CyclingBolt, 0, 2, 1, "empty chamber: the bolt runs"},
             {Act::None, 8, Gun::Ready, 1, 2, 2, "ready again"},
         });
  EXPECT_EQ(soundsPlayed(),
            (std::vector<std::string>{"gunshot", "bolt_start", "bolt_end", "gunshot", "reload_start",
                                      "reload_end", "bolt_start", "bolt_end"}));
}

TEST_F(GunScript, SemiAutomaticKeepsTheChamberFullAndFiresAgainOnlyStrictlyAfterTheRate) {
  Gun& g = rig();
  g.SemiAuto = true;
  g.FireRate = 0.25f;
  g.Clip = 1;
  g.ClipSize = 2;
  g.Shell = {"Case"};
  g.ShellSpawn = view;
  run(g, {
             {Act::None, 3, Gun::Ready, 1, 1, 0, "start"},
             {Act::Fire, 1, Gun::Reloading, 1, 0, 1, "shot: case at once, next cartridge chambered, reload"},
             {Act::Fire, 6, Gun::Reloading, 1, 0, 1, "fire during the reload does nothing"},
             {Act::None, 1, Gun::Ready, 1, 2, 1, "reload done; the chamber was never emptied"},
             {Act::Fire, 1, Gun::Ready, 1, 1, 2, "fires with no bolt cycle"},
             {Act::Fire, 1, Gun::Ready, 1, 1, 2, "half the rate later: refused"},
             {Act::Fire, 1, Gun::Ready, 1, 1, 2, "exactly the rate later: refused"},
             {Act::Fire, 1, Gun::Reloading, 1, 0, 3, "more than the rate later: fires"},
         });
}

TEST_F(GunScript, SemiAutomaticOutOfSpareCartridgesFiresItsLastRoundAndStops) {
  Gun& g = rig();
  g.SemiAuto = true;
  g.FireRate = 0.25f;
  g.InfinityAmmo = false;
  g.AmmoPack = 0;
  g.Clip = 0;
  run(g, {
             {Act::None, 3, Gun::Ready, 1, 0, 0, "a round in the chamber, none in the magazine"},
             {Act::Fire, 3, Gun::Ready, 0, 0, 0, "the chambered round is fired; no reload can start"},
             {Act::Fire, 3, Gun::Ready, 0, 0, 0, "nothing left to fire"},
         });
  EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"gunshot"});
}

TEST_F(GunScript, EmptyBoltActionGunNeverFiresAgain) {
  Gun& g = rig();
  g.InfinityAmmo = false;
  g.AmmoPack = 0;
  g.Clip = 0;
  g.AmmoIn = 0;
  frames(4);
  for (int i = 0; i < 6; ++i) {
    g.Shoot();
    frames(1);
    EXPECT_EQ(g.AmmoIn, 0);
    EXPECT_TRUE(g.state() == Gun::Ready || g.state() == Gun::ReloadRequested) << g.state();
  }
  EXPECT_TRUE(soundsPlayed().empty());
}

struct ReloadCase {
  const char* name;
  bool infinity;
  int pack;
  int clip;
  int clipAfterReload;
  int packAfterReload;
};

void PrintTo(const ReloadCase& c, std::ostream* os) {
  *os << c.name;
}

class ReloadOp : public WeaponWorld, public ::testing::WithParamInterface<ReloadCase> {};

TEST_P(ReloadOp, DropsChamberAndMagazineRefillsThenCyclesTheBolt) {
  const ReloadCase& c = GetParam();
  Gun& g = rig();
  g.InfinityAmmo = c.infinity;
  g.AmmoPack = c.pack;
  g.ClipSize = 30;
  g.Clip = c.clip;
  frames(1);
  g.Reload();
  EXPECT_EQ(g.AmmoIn, 0);
  EXPECT_EQ(g.Clip, 0);
  EXPECT_EQ(g.state(), Gun::ReloadRequested);
  int guard = 0;
  while (g.state() != Gun::Reloading && guard++ < 4) frames(1);
  while (g.state() == Gun::Reloading && guard++ < 40) frames(1);
  EXPECT_EQ(g.Clip, c.clipAfterReload);
  EXPECT_EQ(g.AmmoPack, c.packAfterReload);
  EXPECT_EQ(g.AmmoIn, 0) << "the dropped chambered round is not given back";
  frames(10);
  EXPECT_EQ(g.state(), Gun::Ready);
  EXPECT_EQ(g.AmmoIn, 1);
  EXPECT_EQ(g.Clip, c.clipAfterReload - 1);
}

INSTANTIATE_TEST_SUITE_P(Ammo, ReloadOp,
                         ::testing::Values(ReloadCase{"SpareLessThanMagazine", false, 20, 12, 20, 0},
                                           ReloadCase{"SpareMoreThanMagazine", false, 50, 12, 30, 20},
                                           ReloadCase{"Infinite", true, 20, 12, 30, 20}),
                         [](const auto& i) { return std::string(i.param.name); });

struct SparesCase {
  const char* name;
  bool infinity;
  int pack;
  int clipAfter;
  int packAfter;
};

void PrintTo(const SparesCase& c, std::ostream* os) {
  *os << c.name;
}

class SemiAutoEmptyMagazine : public GunScript, public ::testing::WithParamInterface<SparesCase> {};

// A shot with the magazine already empty fires the chambered round and keeps the chamber full while
// spare cartridges remain: the reload that follows fills the whole magazine and runs no bolt cycle.
TEST_P(SemiAutoEmptyMagazine, KeepsTheChamberFullWhileSparesRemain) {
  const SparesCase& c = GetParam();
  Gun& g = rig();
  g.SemiAuto = true;
  g.FireRate = 0.25f;
  g.InfinityAmmo = c.infinity;
  g.AmmoPack = c.pack;
  g.Clip = 0;
  g.ClipSize = 3;
  run(g, {
             {Act::None, 3, Gun::Ready, 1, 0, 0, "a round in the chamber, none in the magazine"},
             {Act::Fire, 1, Gun::Reloading, 1, 0, 0, "the shot keeps the chamber full and reloads"},
             {Act::None, 6, Gun::Reloading, 1, 0, 0, "reloading"},
             {Act::None, 1, Gun::Ready, 1, c.clipAfter, 0, "the magazine is loaded"},
             {Act::None, 4, Gun::Ready, 1, c.clipAfter, 0, "no bolt cycle follows"},
         });
  EXPECT_EQ(g.AmmoPack, c.packAfter);
  EXPECT_EQ(soundsPlayed(), (std::vector<std::string>{"gunshot", "reload_start", "reload_end"}));
}

INSTANTIATE_TEST_SUITE_P(Spares, SemiAutoEmptyMagazine,
                         ::testing::Values(SparesCase{"Endless", true, 0, 3, 0},
                                           SparesCase{"Five", false, 5, 3, 2},
                                           SparesCase{"One", false, 1, 1, 0}),
                         ByPrint());

TEST_F(WeaponWorld, ReloadOutsideTheReadyStateOnlyShowsTheRocket) {
  Gun& g = rig();
  g.FireRate = 0.25f;
  g.Bullets = {"Bullet"};
  frames(3);
  g.Shoot();
  ASSERT_EQ(g.state(), Gun::CoolingDown);
  ASSERT_FALSE(HideLauncher::rocketShown(w));
  g.Reload();
  EXPECT_TRUE(HideLauncher::rocketShown(w));
  EXPECT_EQ(g.state(), Gun::CoolingDown);
  EXPECT_EQ(g.Clip, 30);
}

TEST_F(WeaponWorld, GunWithoutReloadStateNeverReloads) {
  GunParts parts;
  parts.reloadState = false;
  Gun& g = rig(parts);
  frames(1);
  g.Reload();
  frames(3);
  EXPECT_EQ(g.state(), Gun::Ready);
  EXPECT_EQ(g.Clip, 0);
  EXPECT_EQ(g.AmmoIn, 0);
  EXPECT_TRUE(soundsPlayed().empty());
}

TEST_F(WeaponWorld, GunWithoutBoltStateChambersAtOnce) {
  GunParts parts;
  parts.boltState = false;
  Gun& g = rig(parts);
  g.FireRate = 0.25f;
  g.CooldownTime = 0.25f;
  frames(3);
  g.Shoot();
  frames(4);
  EXPECT_EQ(g.state(), Gun::Ready);
  EXPECT_EQ(g.AmmoIn, 1);
  EXPECT_EQ(g.Clip, 29);
}

TEST_F(WeaponWorld, GunWithoutAnimationPlayerDoesNotFire) {
  GunParts parts;
  parts.anim = false;
  Gun& g = rig(parts);
  g.Bullets = {"Bullet"};
  frames(3);
  g.Shoot();
  EXPECT_EQ(g.AmmoIn, 1);
  EXPECT_EQ(countNamed("Bullet"), 0);
}

TEST_F(WeaponWorld, InactiveGunDoesNotFire) {
  Gun& g = rig();
  g.Bullets = {"Bullet"};
  frames(3);
  g.Active = false;
  g.Shoot();
  EXPECT_EQ(g.AmmoIn, 1);
  EXPECT_EQ(countNamed("Bullet"), 0);
}

TEST_F(WeaponWorld, ChamberAboveOneIsCutBeforeTheFirstFrame) {
  for (auto [given, expected] : std::vector<std::pair<int, int>>{{5, 1}, {2, 1}, {1, 1}, {0, 0}}) {
    buildPlayer();
    Gun& g = addGun("Gun" + std::to_string(given));
    endBuild();
    g.AmmoIn = given;
    frames(1);
    EXPECT_EQ(g.AmmoIn, expected) << "from " << given;
  }
}

TEST_F(WeaponWorld, ShotKicksTheViewAndSpawnsEachBulletAlongTheViewForItsLifetime) {
  Gun& g = rig();
  g.Bullets = {"Bullet"};
  g.BulletNum = 3;
  g.KickPower = 7;
  g.LifeTimeBullet = 1;
  view->setLocalEulerAngles(Vec3(-10, 30, 0));
  frames(3);
  g.Shoot();
  EXPECT_FLOAT_EQ(motor->kickAngle, 7);
  std::vector<SceneObject*> bullets;
  for (SceneObject* o : w.allObjects())
    if (o->name() == "Bullet") bullets.push_back(o);
  ASSERT_EQ(bullets.size(), 3u);
  for (SceneObject* b : bullets) {
    EXPECT_NEAR(glm::distance(b->position(), view->position()), 0, 1e-5f);
    EXPECT_NEAR(glm::dot(b->forward(), view->forward()), 1, 1e-6f);
  }
  frames(7);  // 7/8 s
  EXPECT_EQ(countNamed("Bullet"), 3);
  frames(2);
  EXPECT_EQ(countNamed("Bullet"), 0);
}

TEST_F(WeaponWorld, ShotWithNoBulletsStillKicksSoundsAnimatesAndUsesACartridge) {
  Gun& g = rig();
  g.Bullets = {"Bullet"};
  g.BulletNum = 0;
  frames(3);
  g.Shoot();
  EXPECT_EQ(countNamed("Bullet"), 0);
  EXPECT_FLOAT_EQ(motor->kickAngle, g.KickPower);
  EXPECT_EQ(g.AmmoIn, 0);
  EXPECT_TRUE(HideLauncher::rocketShown(w)) << "no bullet was spawned, so the rocket stays";
  EXPECT_TRUE(g.object().getComponent<ClipPlayer>()->isPlaying("Shoot"));
  EXPECT_EQ(soundsPlayed(), std::vector<std::string>{"gunshot"});
}

TEST_F(WeaponWorld, SpreadScattersEachAxisOverWholeThousandthsBelowTheSpread) {
  Gun& g = rig();
  g.Bullets = {"Bullet"};
  g.BulletNum = 300;
  g.Spread = 3;
  frames(3);
  g.Shoot();
  std::set<int> xs, ys;
  for (SceneObject* o : w.allObjects()) {
    if (o->name() != "Bullet") continue;
    // The view looks along -Z; the x and y offsets survive the direction's normalisation to well
    // under half a thousandth.
    const Vec3 f = o->forward();
    const float x = f.x * 1000, y = f.y * 1000;
    EXPECT_NEAR(x, std::round(x), 0.05f);
    EXPECT_NEAR(y, std::round(y), 0.05f);
    xs.insert(static_cast<int>(std::lround(x)));
    ys.insert(static_cast<int>(std::lround(y)));
  }
  const std::set<int> expected{-3, -2, -1, 0, 1, 2};
  EXPECT_EQ(xs, expected);
  EXPECT_EQ(ys, expected);
}

TEST_F(WeaponWorld, SemiAutomaticShotThrowsTheCaseToTheRightAndItGoesAfterFiveSeconds) {
  Gun& g = rig();
  g.SemiAuto = true;
  g.Shell = {"Case"};
  SceneObject& spawn = w.createObject("Spawn", view);
  spawn.setLocalPosition(Vec3(0.3f, 0, -0.4f));
  g.ShellSpawn = &spawn;
  frames(3);
  g.Shoot();
  SceneObject* shell = nullptr;
  for (SceneObject* o : w.allObjects())
    if (o->name() == "Case") shell = o;
  ASSERT_NE(shell, nullptr);
  EXPECT_NEAR(glm::distance(shell->position(), spawn.position()), 0, 1e-5f);
  frames(1);
  EXPECT_GT(shell->getComponent<RigidBody>()->velocity().x, 0) << "thrown along the spawn's right";
  frames(38);  // 4.75 s
  EXPECT_EQ(countNamed("Case"), 1);
  frames(2);
  EXPECT_EQ(countNamed("Case"), 0);
}

TEST_F(WeaponWorld, GunSoundsFollowSlowMotionDownToHalfPitch) {
  Gun& g = rig();
  frames(1);
  auto* source = g.object().getComponent<AudioSource>();
  for (auto [scale, pitch] :
       std::vector<std::pair<float, float>>{{0.2f, 0.5f}, {0.5f, 0.5f}, {0.8f, 0.8f}, {1, 1}}) {
    w.setTimeScale(scale);
    frames(1);
    EXPECT_FLOAT_EQ(source->pitch, pitch) << "time scale " << scale;
  }
}

TEST_F(WeaponWorld, GunStartsLoweredAndSettlesJustAboveItsRestWhenStandingStill) {
  Gun& g = rig();
  const Vec3 rest = g.restPosition();
  EXPECT_NEAR(g.object().localPosition().y, rest.y - 1, 1e-6f);
  frames(40);  // 5 s of physics steps
  const Vec3 p = g.object().localPosition();
  EXPECT_NEAR(p.x, rest.x, 1e-4f);
  EXPECT_NEAR(p.y, rest.y + 0.015f, 1e-4f);
  EXPECT_NEAR(p.z, rest.z, 1e-4f);
  EXPECT_NEAR(std::abs(glm::dot(g.object().localRotation(), g.restRotation())), 1, 1e-5f);
}

TEST_F(WeaponWorld, GunWithoutController) {
  Gun& g = rig({}, /*withMotor=*/false);
  g.Bullets = {"Bullet"};
  frames(3);
  g.Shoot();  // no kick to give, but the shot happens
  EXPECT_EQ(g.AmmoIn, 0);
  EXPECT_EQ(countNamed("Bullet"), 1);
  frames(8);
  EXPECT_NEAR(g.object().localPosition().y, g.restPosition().y - 1, 1e-6f) << "no controller: no sway";
}

// ---- the launcher rocket's visibility

TEST_F(WeaponWorld, LauncherRocketHidesAtTheShotAndReturnsWithTheReload) {
  Gun& g = rig();
  g.FireRate = 0.25f;
  g.CooldownTime = 0.25f;
  g.Clip = 0;
  g.ClipSize = 1;
  g.Bullets = {"Bullet"};
  SceneObject& rocket = w.createObject("Rocket", &g.object());
  Shape& shape = rocket.addComponent<Shape>();
  rocket.addComponent<HideLauncher>();
  frames(3);
  EXPECT_TRUE(shape.enabled());
  g.Shoot();
  EXPECT_FALSE(HideLauncher::rocketShown(w)) << "hidden at once";
  frames(1);
  EXPECT_TRUE(HideLauncher::rocketShown(w)) << "the empty magazine asks for a reload, which shows the rocket";
  EXPECT_TRUE(shape.enabled());
  // While reloading the flag is held true every frame.
  HideLauncher::rocketShown(w) = false;
  frames(1);
  ASSERT_EQ(g.state(), Gun::Reloading);
  EXPECT_TRUE(HideLauncher::rocketShown(w));
}

TEST_F(WeaponWorld, LauncherRocketHidesWhenTheBoltCooldownEnds) {
  Gun& g = rig();
  g.FireRate = 0.25f;
  g.CooldownTime = 0.5f;
  SceneObject& rocket = w.createObject("Rocket", &g.object());
  Shape& shape = rocket.addComponent<Shape>();
  rocket.addComponent<HideLauncher>();
  frames(3);
  g.Shoot();  // no bullet template: nothing hides the rocket at the shot
  frames(3);
  EXPECT_TRUE(HideLauncher::rocketShown(w));
  EXPECT_TRUE(shape.enabled());
  frames(1);  // cooldown over
  EXPECT_FALSE(HideLauncher::rocketShown(w));
  frames(1);
  EXPECT_FALSE(shape.enabled()) << "the rocket follows the flag in the same or the next frame";
}

TEST_F(WeaponWorld, LauncherRocketIsShownEvery4Point7SecondsOfGunFrameTime) {
  Gun& g = rig();
  frames(1);
  // 4.7 s is 37.6 frames of 1/8 s: the re-show comes in the 38th frame, then 38 frames later.
  for (int cycle = 0; cycle < 2; ++cycle) {
    HideLauncher::rocketShown(w) = false;
    frames(cycle == 0 ? 36 : 37);
    EXPECT_FALSE(HideLauncher::rocketShown(w)) << "cycle " << cycle;
    frames(1);
    EXPECT_TRUE(HideLauncher::rocketShown(w)) << "cycle " << cycle;
  }
  // The re-show does not depend on the gun being the active one.
  g.Active = false;
  HideLauncher::rocketShown(w) = false;
  frames(38);
  EXPECT_TRUE(HideLauncher::rocketShown(w));
}

TEST_F(WeaponWorld, WaitAndShootShowsTheRocketAfterTwoSeconds) {
  Gun& g = rig();
  frames(1);
  HideLauncher::rocketShown(w) = false;
  g.WaitAndShoot();
  frames(15);
  EXPECT_FALSE(HideLauncher::rocketShown(w));
  frames(1);
  EXPECT_TRUE(HideLauncher::rocketShown(w));
}

}  // namespace
}  // namespace rl::test

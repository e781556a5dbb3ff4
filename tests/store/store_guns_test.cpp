// SPDX-License-Identifier: MIT
// The store's weapons as guns: a mission carries the standard sniper and each weapon bought; every one
// of the seven fires; and each gun's settings stand in the order its stat bars say.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/kit/kit.h"
#include "store_fixture.h"
#include "support/case_names.h"
#include "weapons/weapons.h"

namespace rl::test {
namespace {

constexpr char kRig[] = "Player/FPSCamera/GunCamera/";

struct CarryCase {
  const char* name;
  const char* scene;
  std::vector<const char*> owned;
  std::vector<std::string> guns;
};

void PrintTo(const CarryCase& c, std::ostream* os) {
  *os << c.name;
}

class MissionGuns : public StoreScenes, public ::testing::WithParamInterface<CarryCase> {};

TEST_P(MissionGuns, AreTheStandardSniperAndEachWeaponBought) {
  const CarryCase& c = GetParam();
  for (const char* flag : c.owned) prefs->setInt(flag, 1);
  open(c.scene);
  frames(1);
  GunHandler* gh = w.findAny("Player")->getComponent<GunHandler>();
  ASSERT_NE(gh, nullptr);
  std::vector<std::string> carried;
  for (const auto& g : gh->guns)
    if (g) carried.push_back(g->object().name());
  EXPECT_EQ(carried, c.guns);
  for (const char* gun : {"Rog Hunter", "Dragon Sniper", "Hands+RPG(fbx)"}) {
    const bool carriedGun = std::find(c.guns.begin(), c.guns.end(), gun) != c.guns.end();
    EXPECT_EQ(w.findAny(std::string(kRig) + gun) != nullptr, carriedGun) << gun << " left in the scene";
  }
  // Switching goes round the carried guns only.
  for (size_t i = 1; i <= c.guns.size(); ++i) {
    gh->switchNext();
    w.step();
    EXPECT_EQ(gh->currentGunName, c.guns[i % c.guns.size()]);
  }
}

const char* const kA = keys::kASniperPurchased;
const char* const kD = keys::kDragonSniperPurchased;
const char* const kR = keys::kRocketLauncherPurchased;

INSTANTIATE_TEST_SUITE_P(
    Ownership, MissionGuns,
    ::testing::Values(CarryCase{"nothing bought", "Game Play", {}, {"Sniper Rifle"}},
                      CarryCase{"the advanced sniper", "Game Play", {kA}, {"Sniper Rifle", "Rog Hunter"}},
                      CarryCase{"the launcher", "City", {kR}, {"Sniper Rifle", "Hands+RPG(fbx)"}},
                      CarryCase{"all three",
                                "City",
                                {kA, kD, kR},
                                {"Sniper Rifle", "Rog Hunter", "Dragon Sniper", "Hands+RPG(fbx)"}}),
    ByPrint());

// The catalogue, not the scene's settings, says which flag gates which gun: with the two snipers'
// guns swapped there, the advanced sniper's flag carries the Dragon sniper; a gun the catalogue does
// not sell (the launcher, its row naming none here) is carried, and a setting naming it is reported.
class OwnedGunsTest : public StoreScenes {};

TEST_F(OwnedGunsTest, TheCatalogueSaysWhichFlagGatesWhichGun) {
  installEditedCatalogue([](Json& j) {
    j["shop"][1]["gun"] = "Dragon Sniper";
    j["shop"][2]["gun"] = "Rog Hunter";
    j["shop"][3]["gun"] = "";
  });
  auto log = std::make_shared<MemoryLogSink>();
  w.log().addSink(log);
  prefs->setInt(kA, 1);
  open("Game Play");
  GunHandler* gh = w.findAny("Player")->getComponent<GunHandler>();
  ASSERT_NE(gh, nullptr);
  std::vector<std::string> carried;
  for (const auto& g : gh->guns)
    if (g) carried.push_back(g->object().name());
  EXPECT_EQ(carried, (std::vector<std::string>{"Sniper Rifle", "Dragon Sniper", "Hands+RPG(fbx)"}));
  EXPECT_EQ(w.findAny(std::string(kRig) + "Rog Hunter"), nullptr);
  EXPECT_TRUE(log->contains("OwnedGuns: \"Hands+RPG(fbx)\" is no gun the weapons catalogue sells: carried"));
}

// What a gun template makes of its bars, read off a spawned copy and its bullet.
struct GunStats {
  float bulletSpeed = 0, zoom = 0, kick = 0, sway = 0;
  int damage = 0;
  bool fired = false;
};

class StoreGuns : public StoreScenes {
 protected:
  // Puts a copy of the template under the weapons range's gun handler, makes it the gun, fires it.
  GunStats fire(const char* tmpl) {
    GunStats s;
    SceneObject* rig = w.findAny("Player/FPSCamera/GunCamera");
    GunHandler* gh = w.findAny("Player")->getComponent<GunHandler>();
    SceneObject* copy = w.spawn(tmpl, rig->position(), rig->rotation());
    EXPECT_NE(copy, nullptr) << tmpl;
    if (!copy) return s;
    copy->setParent(rig);
    Gun* g = copy->getComponent<Gun>();
    EXPECT_NE(g, nullptr) << tmpl;
    if (!g) return s;
    g->assignCamera(gh->camera.get(), gh->camera->fieldOfView);
    gh->guns.emplace_back(g);
    gh->switchTo(static_cast<int>(gh->guns.size()) - 1);
    frames(140);  // long enough for every earlier shot to be gone
    s.zoom = g->ZoomFOVLists.empty() ? 0 : g->ZoomFOVLists.back();
    s.kick = g->KickPower;
    s.sway = g->ScopeSway;
    const int before = g->Clip + g->AmmoIn;
    gh->fire();
    s.fired = g->Clip + g->AmmoIn == before - 1;
    w.step();
    for (SceneObject* o : w.allObjects())
      if (KitBullet* b = o->getComponent<KitBullet>(); b && !o->removing()) {
        s.bulletSpeed = b->speed;
        s.damage = b->damage;
      }
    return s;
  }
};

TEST_F(StoreGuns, EachFiresAndItsSettingsFollowItsBars) {
  open("Weapons Range");
  const char* const templates[GunPurchaser::kWeapons] = {"SniperRifle",    "RogHunter",       "DragonSniper",
                                                         "RocketLauncher", "GoldPeacekeeper", "DesertEagle",
                                                         "AnacondaAssault"};
  GunStats stats[GunPurchaser::kWeapons];
  for (int i = 0; i < GunPurchaser::kWeapons; ++i) {
    stats[i] = fire(templates[i]);
    EXPECT_TRUE(stats[i].fired) << templates[i];
    EXPECT_GT(stats[i].damage, 0) << templates[i] << ": no bullet in flight";
  }
  constexpr int kLauncher = 3;
  enum { kAccuracy, kRange, kStability, kDamage };
  for (int i = 0; i < GunPurchaser::kWeapons; ++i)
    for (int j = 0; j < GunPurchaser::kWeapons; ++j) {
      const auto a = GunPurchaser::barValues(w, i), b = GunPurchaser::barValues(w, j);
      SCOPED_TRACE(std::string(templates[i]) + " against " + templates[j]);
      // Steadier guns kick and sway less; harder-hitting ones hit harder. The launcher is in these too.
      if (a[kStability] > b[kStability]) {
        EXPECT_LT(stats[i].sway, stats[j].sway);
      }
      if (a[kDamage] > b[kDamage]) {
        EXPECT_GT(stats[i].damage, stats[j].damage);
      }
      if (i == kLauncher || j == kLauncher) continue;
      if (a[kStability] > b[kStability]) {
        EXPECT_LT(stats[i].kick, stats[j].kick);
      }
      // More accurate rifles shoot flatter, longer-ranged ones zoom further (a narrower view).
      if (a[kAccuracy] > b[kAccuracy]) {
        EXPECT_GT(stats[i].bulletSpeed, stats[j].bulletSpeed);
      }
      if (a[kRange] > b[kRange]) {
        EXPECT_LT(stats[i].zoom, stats[j].zoom);
      }
    }
}

}  // namespace
}  // namespace rl::test

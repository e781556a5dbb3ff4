// SPDX-License-Identifier: MIT
// The game grown by content alone: a weapons catalogue with a fifth weapon for sale (its stand in the
// shop scene, as the store's generator lays one out, and an eighth showroom row) and a mission table
// with a twelfth mission. The shop shows and sells it, the showroom sells it, the level select briefs
// the twelfth mission, and the soak buys the weapon at its stand and knows the mission's need.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/setup.h"
#include "platform/core/json_read.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/ui.h"
#include "soak/buttons.h"
#include "soak/ledger.h"
#include "soak/soak.h"
#include "state/keys.h"
#include "state/level_manager.h"
#include "state/mission_table.h"
#include "store/store.h"
#include "store/weapon_catalogue.h"
#include "support/case_names.h"

namespace rl::soak {
namespace {

namespace fs = std::filesystem;

constexpr char kFlag[] = "MarksmanPurchased";
constexpr int kStand = 4;
constexpr int kShowroomRow = 7;
constexpr char kBriefing[] = "HELLO SNIPER, ONE MORE BORDER TO HOLD";

Json readJson(const fs::path& p) {
  std::ifstream in(p);
  return Json::parse(std::string(std::istreambuf_iterator<char>(in), {}));
}

void writeJson(const fs::path& p, const Json& j) {
  std::ofstream(p) << j.dump(1);
}

// The object named name among objs (a scene's objects or an object's children).
Json& named(Json& objs, const std::string& name) {
  for (Json& o : objs)
    if (o.value("name", "") == name) return o;
  ADD_FAILURE() << "no " << name;
  static Json none;
  return none = Json::object();
}

// A copy of the object from, renamed, with its PurchaseSystem bindings set to op with the stand's
// index.
Json standPart(Json& objs, const std::string& from, const std::string& name, const char* op = nullptr) {
  Json o = named(objs, from);
  o["name"] = name;
  if (op)
    for (Json& c : o["components"])
      if (c["type"] == "Button")
        for (Json& b : c["onClick"]) {
          b["op"] = op;
          b["arg"] = kStand;
        }
  return o;
}

// The game's content folder with the grown catalogue, mission table and shop scene; the rest linked.
fs::path grownContent(const fs::path& dir) {
  const fs::path game = fs::path(RL_SOURCE_DIR) / "content";
  fs::create_directories(dir / "scenes");
  for (const auto& e : fs::directory_iterator(game))
    if (e.path().filename() != "scenes" && e.path().filename() != "weapons.json" &&
        e.path().filename() != "missions.json")
      fs::create_symlink(e.path(), dir / e.path().filename());
  for (const auto& e : fs::directory_iterator(game / "scenes"))
    if (e.path().filename() != "shop.json")
      fs::create_symlink(e.path(), dir / "scenes" / e.path().filename());

  Json weapons = readJson(game / "weapons.json");
  weapons["shop"].push_back({{"weapon", "marksman rifle"},
                             {"view", "View"},
                             {"priceLabel", "Price: $500"},
                             {"price", 500},
                             {"levelNeeded", 0},
                             {"flag", kFlag},
                             {"model", "MarksmanShow"},
                             {"panel", "MarksmanP"},
                             {"title", "Marksman"},
                             {"looks", kShowroomRow},
                             {"buyControl", "BuyMarksman"},
                             {"buyOp", "Buy"},
                             {"selectControl", "SelectMarksman"},
                             {"selectOp", "Select"},
                             {"gun", "Marksman"}});
  // Dearer in the showroom than in the shop here, so a player with 520 can buy it in the shop only.
  weapons["showroom"].push_back({{"name", "Marksman"},
                                 {"model", "MK-8"},
                                 {"priceLabel", "550/"},
                                 {"price", 550},
                                 {"flag", kFlag},
                                 {"bars", {0.5, 0.5, 0.5, 0.5}}});
  writeJson(dir / "weapons.json", weapons);

  Json missions = readJson(game / "missions.json");
  Json twelfth = missions["missions"].back();
  twelfth["briefing"] = kBriefing;
  twelfth["needs"] = keys::kDragonSniperPurchased;
  missions["missions"].push_back(twelfth);
  writeJson(dir / "missions.json", missions);

  // The stand: a model, a panel, a tab and its own buy and select controls, made as the generator
  // makes the advanced sniper's.
  Json shop = readJson(game / "scenes" / "shop.json");
  Json& objs = shop["objects"];
  Json model = standPart(objs, "ASniper", "MarksmanShow");
  Json& canvas = named(objs, "Canvas")["children"];
  std::vector<Json> parts = {standPart(canvas, "A.SniperP", "MarksmanP"),
                             standPart(canvas, "Tab Advanced Sniper", "Tab Marksman", "View"),
                             standPart(canvas, "BuyASniper", "BuyMarksman", "Buy"),
                             standPart(canvas, "SelectASniper", "SelectMarksman", "Select")};
  parts[1]["position"][1] = 150;
  objs.push_back(model);
  for (Json& p : parts) canvas.push_back(p);
  writeJson(dir / "scenes" / "shop.json", shop);
  return dir;
}

class GrownContent : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    dir_ = fs::path(RL_BINARY_DIR) / "tests" / "soak" / test::caseName("grown-" + name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    AppOptions o;
    o.headless = true;
    o.seed = 1;
    o.prefsPath = (dir_ / "prefs.db").string();
    o.contentDir = grownContent(dir_ / "content").string();
    world = std::make_unique<World>(worldConfigFor(o));
    ASSERT_EQ(setupWorld(*world, o), std::vector<std::string>{});
    prefs = world->module<Prefs>();
  }
  void TearDown() override {
    world.reset();
    fs::remove_all(dir_);
  }
  void open(const char* scene) {
    const SceneEntry* s = world->sceneByName(scene);
    ASSERT_NE(s, nullptr) << scene;
    ASSERT_EQ(world->openSceneNow(*s), std::vector<std::string>{});
    world->step();
  }
  void press(const char* name) {
    SceneObject* o = world->findAny(name);
    ASSERT_NE(o, nullptr) << name;
    std::string why;
    ASSERT_TRUE(world->module<UiModule>()->click(*o->getComponent<Button>(), &why)) << name << ": " << why;
  }

  std::unique_ptr<World> world;
  Prefs* prefs = nullptr;

 private:
  fs::path dir_;
};

TEST_F(GrownContent, TheShopShowsTheFifthStandAndSellsIt) {
  prefs->setInts({{keys::kScore, 400}});
  open("Weapon Shop");
  auto* shop = world->findComponent<PurchaseSystem>();
  ASSERT_NE(shop, nullptr);
  EXPECT_EQ(shop->stands(), 5);
  EXPECT_EQ(shop->shownModel(), "SSniper") << "the new stand waits out of sight";
  press("Tab Marksman");
  EXPECT_EQ(shop->weaponOnView(), kStand);
  EXPECT_EQ(shop->shownModel(), "MarksmanShow");
  EXPECT_EQ(shop->priceText(), "Price: $500");
  EXPECT_EQ(shop->shownBuyControl(), "BuyMarksman");
  press("BuyMarksman");
  EXPECT_TRUE(shop->noticeShown()) << "400 does not pay 500";
  EXPECT_EQ(prefs->getInt(kFlag), 0);
  prefs->setInt(keys::kScore, 600);
  press("BuyMarksman");
  EXPECT_EQ(prefs->getInt(kFlag), 1);
  EXPECT_EQ(prefs->getInt(keys::kScore), 100);
  EXPECT_EQ(shop->shownSelectControl(), "SelectMarksman");
  // The game's own stands are as they were: the advanced sniper's view and the shared buy control.
  press("Tab Dragon Sniper");
  EXPECT_EQ(shop->shownModel(), "DragonSniperShow");
  EXPECT_EQ(shop->sharedBuyOperation(), "BuyADragonSniper");
}

TEST_F(GrownContent, TheShowroomSellsItsEighthRow) {
  prefs->setInts({{keys::kScore, 600}});
  open(keys::kShowroomScene);
  auto* room = world->findComponent<GunPurchaser>();
  ASSERT_NE(room, nullptr);
  room->SelectSniper(kShowroomRow);
  EXPECT_EQ(room->Sniper_Name->text, "Marksman");
  room->Buy();
  EXPECT_EQ(prefs->getInt(kFlag), 1);
  EXPECT_EQ(prefs->getInt(keys::kScore), 50);
}

TEST_F(GrownContent, TheLevelSelectBriefsTheTwelfthMission) {
  prefs->setInts({{keys::kMode, keys::kModeBase}, {keys::kBaseProgress, 11}});
  open("Level Select");
  auto* manager = world->findComponent<LevelManager>();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(prefs->getInt(keys::kCurrentLevel), 11);
  manager->LoadLevel(11);
  EXPECT_EQ(manager->panel(), "warning") << "its weapon is not owned";
  manager->Close();
  prefs->setInt(keys::kDragonSniperPurchased, 1);
  manager->LoadLevel(11);
  EXPECT_EQ(LevelManager::message(*world), kBriefing);
  EXPECT_EQ(prefs->getInt(keys::kSelectedLevel), 11);
}

TEST_F(GrownContent, TheSoakKnowsTheWeaponAndTheMission) {
  const std::vector<Weapon> sale = weaponsForSale(weaponCatalogue(*world));
  ASSERT_EQ(sale.size(), 4u);
  EXPECT_EQ(sale[3].flag, kFlag);
  EXPECT_EQ(sale[3].shopView, "View");
  EXPECT_EQ(sale[3].shopViewArg, kStand);
  EXPECT_EQ(sale[3].shopPrice, 500);
  EXPECT_EQ(sale[3].showroomItem, kShowroomRow);
  EXPECT_STREQ(missionNeeds(*world, 11), keys::kDragonSniperPurchased);

  // A player who owns the rest and has 520 finds the stand through its tab and buys it there; the
  // ledger holds the purchase to its price.
  prefs->setInts({{keys::kScore, 520},
                  {keys::kCurrentLevel, 2},
                  {keys::kASniperPurchased, 1},
                  {keys::kDragonSniperPurchased, 1},
                  {keys::kRocketLauncherPurchased, 1}});
  Options o;
  o.missions = 2;
  o.seed = 3;
  o.newPlayerAfter = 0;
  std::ostringstream log;
  const Result r = run(*world, o, log);
  ASSERT_TRUE(r.passed) << r.failure << "\n" << ::testing::PrintToString(r.lastSteps);
  ASSERT_EQ(r.figures.weapons.size(), 4u);
  EXPECT_EQ(r.figures.weapons[3], kFlag);
  EXPECT_EQ(r.figures.bought[3][kShop], 1) << log.str();
  EXPECT_EQ(prefs->getInt(kFlag), 1);
}

}  // namespace
}  // namespace rl::soak

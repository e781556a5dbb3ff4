// SPDX-License-Identifier: MIT
// The weapon shop in its own scene: what each view shows for each ownership, which purchases the
// credit and the mission progress allow, the warning and congratulations panels, and where it leads.
#include <string>
#include <vector>

#include "platform/anim/anim.h"
#include "platform/input/input.h"
#include "state/level_manager.h"
#include "store_fixture.h"
#include "support/case_names.h"

namespace rl::test {
namespace {

constexpr char kWarningText[] =
    "You don't have enough credit, play previous levels again & again to increase your credit";
constexpr char kTabSniper[] = "Tab Sniper";
constexpr char kTabAdvanced[] = "Tab Advanced Sniper";
constexpr char kTabDragon[] = "Tab Dragon Sniper";
constexpr char kTabLauncher[] = "Tab Rocket Launcher";

class Shop : public StoreScenes {
 protected:
  PurchaseSystem& shop() {
    auto* p = w.findComponent<PurchaseSystem>();
    EXPECT_NE(p, nullptr);
    return *p;
  }
  std::vector<std::string> sounds() {
    std::vector<std::string> out;
    for (auto& p : w.module<AudioModule>()->takePlayed()) out.push_back(p.clip);
    return out;
  }
  float warningY() { return w.findAny("WarningPanel")->localPosition().y; }
};

TEST_F(Shop, OpensOnTheStandardSniperAtNormalSpeed) {
  w.setTimeScale(0.1f);
  w.step();
  setPrefs({{keys::kScore, 5000}, {keys::kASniperPurchased, 1}});
  open("Weapon Shop");
  EXPECT_EQ(w.timeScale(), 1);
  EXPECT_EQ(shop().shownModel(), "SSniper");
  for (const char* hidden : {"ASniper", "RL", "DragonSniperShow", "A.SniperP", "RocketP", "DragonSniperP",
                             "Congs", "BuyASniper", "BuyRL", "SelectASniper", "SelectRL"})
    EXPECT_FALSE(shown(hidden)) << hidden;
  EXPECT_TRUE(shown("S.SniperP"));
  EXPECT_TRUE(shown("SelectSSniper"));
  EXPECT_EQ(text("Price"), "EQUIPPED");
  EXPECT_FALSE(shop().noticeShown());
}

struct ViewCase {
  const char* name;
  std::vector<const char*> owned;
  const char* tab;
  const char* model;
  const char* panel;
  const char* price;
  const char* buy;
  const char* select;
  const char* sharedBuyRuns;
};

void PrintTo(const ViewCase& c, std::ostream* os) {
  *os << c.name;
}

class ShopView : public Shop, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(ShopView, ShowsTheWeaponItsPriceAndOneControl) {
  const ViewCase& c = GetParam();
  for (const char* flag : c.owned) prefs->setInt(flag, 1);
  open("Weapon Shop");
  // A warning left open is closed by the view.
  w.findAny("WarningPanel")->getComponent<StateMachine>()->setBool("Notice", true);
  press(c.tab);
  EXPECT_EQ(shop().shownModel(), c.model);
  for (const char* panel : {"S.SniperP", "A.SniperP", "DragonSniperP", "RocketP"})
    EXPECT_EQ(shown(panel), std::string(panel) == c.panel) << panel;
  EXPECT_EQ(text("Price"), c.price);
  EXPECT_EQ(shop().shownBuyControl(), c.buy);
  EXPECT_EQ(shop().shownSelectControl(), c.select);
  EXPECT_EQ(shop().sharedBuyOperation(), c.sharedBuyRuns);
  EXPECT_FALSE(shop().noticeShown());
}

const char* const kA = keys::kASniperPurchased;
const char* const kD = keys::kDragonSniperPurchased;
const char* const kR = keys::kRocketLauncherPurchased;

INSTANTIATE_TEST_SUITE_P(Ownership, ShopView,
                         ::testing::Values(ViewCase{"nothing owned: sniper",
                                                    {},
                                                    kTabSniper,
                                                    "SSniper",
                                                    "S.SniperP",
                                                    "EQUIPPED",
                                                    "none",
                                                    "SelectSSniper",
                                                    "BuyASniper"},
                                           ViewCase{"nothing owned: advanced",
                                                    {},
                                                    kTabAdvanced,
                                                    "ASniper",
                                                    "A.SniperP",
                                                    "Price: $2400",
                                                    "BuyASniper",
                                                    "none",
                                                    "BuyASniper"},
                                           ViewCase{"nothing owned: Dragon",
                                                    {},
                                                    kTabDragon,
                                                    "DragonSniperShow",
                                                    "DragonSniperP",
                                                    "Price: $3000",
                                                    "BuyASniper",
                                                    "none",
                                                    "BuyADragonSniper"},
                                           ViewCase{"nothing owned: launcher",
                                                    {},
                                                    kTabLauncher,
                                                    "RL",
                                                    "RocketP",
                                                    "Price: $10000",
                                                    "BuyRL",
                                                    "none",
                                                    "BuyASniper"},
                                           ViewCase{"advanced owned: advanced",
                                                    {kA},
                                                    kTabAdvanced,
                                                    "ASniper",
                                                    "A.SniperP",
                                                    "EQUIPPED",
                                                    "none",
                                                    "SelectASniper",
                                                    "BuyASniper"},
                                           ViewCase{"advanced owned: Dragon",
                                                    {kA},
                                                    kTabDragon,
                                                    "DragonSniperShow",
                                                    "DragonSniperP",
                                                    "Price: $3000",
                                                    "BuyASniper",
                                                    "none",
                                                    "BuyADragonSniper"},
                                           ViewCase{"Dragon owned: Dragon",
                                                    {kD},
                                                    kTabDragon,
                                                    "DragonSniperShow",
                                                    "DragonSniperP",
                                                    "EQUIPPED",
                                                    "none",
                                                    "SelectASniper",
                                                    "BuyADragonSniper"},
                                           ViewCase{"Dragon owned: advanced",
                                                    {kD},
                                                    kTabAdvanced,
                                                    "ASniper",
                                                    "A.SniperP",
                                                    "Price: $2400",
                                                    "BuyASniper",
                                                    "none",
                                                    "BuyASniper"},
                                           ViewCase{"launcher owned: launcher",
                                                    {kR},
                                                    kTabLauncher,
                                                    "RL",
                                                    "RocketP",
                                                    "EQUIPPED",
                                                    "none",
                                                    "SelectRL",
                                                    "BuyASniper"},
                                           ViewCase{"launcher owned: advanced",
                                                    {kR},
                                                    kTabAdvanced,
                                                    "ASniper",
                                                    "A.SniperP",
                                                    "Price: $2400",
                                                    "BuyASniper",
                                                    "none",
                                                    "BuyASniper"},
                                           ViewCase{"all owned: sniper",
                                                    {kA, kD, kR},
                                                    kTabSniper,
                                                    "SSniper",
                                                    "S.SniperP",
                                                    "EQUIPPED",
                                                    "none",
                                                    "SelectSSniper",
                                                    "BuyASniper"}),
                         ByPrint());

struct BuyCase {
  const char* name;
  const char* tab;
  const char* buy;
  const char* select;
  const char* flag;
  const char* priceLabel;
  int credit;
  int level;
  bool bought;
  int creditAfter;
};

void PrintTo(const BuyCase& c, std::ostream* os) {
  *os << c.name;
}

class ShopPurchase : public Shop, public ::testing::WithParamInterface<BuyCase> {};

TEST_P(ShopPurchase, TakesThePriceOnlyWithTheCreditAndTheProgress) {
  const BuyCase& c = GetParam();
  setPrefs({{keys::kScore, c.credit}, {keys::kCurrentLevel, c.level}});
  open("Weapon Shop");
  press(c.tab);
  sounds();
  press(c.buy);
  EXPECT_EQ(pref(keys::kScore), c.creditAfter);
  EXPECT_GE(pref(keys::kScore), std::min(c.credit, 0)) << "a purchase drove the credit below 0";
  for (const char* flag : {kA, kD, kR})
    EXPECT_EQ(pref(flag), std::string(flag) == c.flag && c.bought ? 1 : 0) << flag;
  EXPECT_EQ(shop().noticeShown(), !c.bought);
  EXPECT_EQ(shown("Congs"), c.bought);
  EXPECT_EQ(text("Price"), c.bought ? "EQUIPPED" : c.priceLabel);
  EXPECT_EQ(shown(c.buy), !c.bought);
  EXPECT_EQ(shown(c.select), c.bought);
  EXPECT_EQ(text("WarningPanel"), kWarningText);
  EXPECT_EQ(sounds(), c.bought ? std::vector<std::string>{"purchase"} : std::vector<std::string>{});
  frames(1);
  EXPECT_EQ(text("Score"), "$" + std::to_string(c.creditAfter))
      << "the credit label follows on the next frame";
}

INSTANTIATE_TEST_SUITE_P(
    CreditAndProgress, ShopPurchase,
    ::testing::Values(BuyCase{"advanced: credit but no mission", kTabAdvanced, "BuyASniper", "SelectASniper",
                              kA, "Price: $2400", 2400, 0, false, 2400},
                      BuyCase{"advanced: credit and one mission", kTabAdvanced, "BuyASniper", "SelectASniper",
                              kA, "Price: $2400", 2400, 1, true, 0},
                      BuyCase{"advanced: one short", kTabAdvanced, "BuyASniper", "SelectASniper", kA,
                              "Price: $2400", 2399, 5, false, 2399},
                      BuyCase{"Dragon: one short", kTabDragon, "BuyASniper", "SelectASniper", kD,
                              "Price: $3000", 2999, 5, false, 2999},
                      BuyCase{"Dragon: the price exactly", kTabDragon, "BuyASniper", "SelectASniper", kD,
                              "Price: $3000", 3000, 5, true, 0},
                      BuyCase{"Dragon: one mission is not enough", kTabDragon, "BuyASniper", "SelectASniper",
                              kD, "Price: $3000", 9000, 1, false, 9000},
                      BuyCase{"Dragon: two missions", kTabDragon, "BuyASniper", "SelectASniper", kD,
                              "Price: $3000", 5000, 2, true, 2000},
                      BuyCase{"launcher: whatever the progress", kTabLauncher, "BuyRL", "SelectRL", kR,
                              "Price: $10000", 10000, 0, true, 0},
                      BuyCase{"launcher: one short", kTabLauncher, "BuyRL", "SelectRL", kR, "Price: $10000",
                              9999, 9, false, 9999},
                      BuyCase{"launcher: credit below zero", kTabLauncher, "BuyRL", "SelectRL", kR,
                              "Price: $10000", -50, 9, false, -50}),
    ByPrint());

// The Dragon sniper's view shares the advanced sniper's buy control: pressed there it buys the Dragon
// sniper, never the advanced sniper again.
TEST_F(Shop, TheSharedBuyControlBuysTheWeaponOnView) {
  setPrefs({{keys::kScore, 6000}, {keys::kCurrentLevel, 2}, {kA, 1}});
  open("Weapon Shop");
  press(kTabDragon);
  press("BuyASniper");
  EXPECT_EQ(pref(kD), 1);
  EXPECT_EQ(pref(keys::kScore), 3000) << "the Dragon sniper's price, once";
  EXPECT_EQ(shop().shownSelectControl(), "SelectASniper");
  EXPECT_FALSE(shown("BuyASniper"));
  press("PlayOK");
  press(kTabAdvanced);
  EXPECT_EQ(shop().sharedBuyOperation(), "BuyASniper");
  EXPECT_EQ(text("Price"), "EQUIPPED");
}

TEST_F(Shop, AWeaponOwnedIsNeverPaidForTwice) {
  setPrefs({{keys::kScore, 30000}, {keys::kCurrentLevel, 5}, {kA, 1}, {kD, 1}, {kR, 1}});
  open("Weapon Shop");
  PurchaseSystem& s = shop();
  s.BuyASniper();
  s.BuyADragonSniper();
  s.BuyRocketLauncher();
  EXPECT_EQ(pref(keys::kScore), 30000);
  EXPECT_FALSE(shown("Congs"));
}

TEST_F(Shop, TheWarningSlidesInOnAFailedPurchaseAndOutOnOk) {
  setPrefs({{keys::kScore, 10}});
  open("Weapon Shop");
  const float hidden = warningY();
  press(kTabAdvanced);
  press("BuyASniper");
  frames(20);
  const float in = warningY();
  EXPECT_LT(in, hidden - 100) << "the panel came up into view";
  press("WarningOK");
  EXPECT_FALSE(shop().noticeShown());
  frames(20);
  EXPECT_FLOAT_EQ(warningY(), hidden);
  // A view closes it too.
  press("BuyASniper");
  frames(20);
  press(kTabLauncher);
  frames(20);
  EXPECT_FLOAT_EQ(warningY(), hidden);
}

TEST_F(Shop, TheCreditReadsDollarsAndPlainDigits) {
  open("Weapon Shop");
  for (int credit : {750, 0, 1234567, -20}) {
    prefs->setInt(keys::kScore, credit);
    frames(1);
    EXPECT_EQ(text("Score"), "$" + std::to_string(credit));
  }
}

TEST_F(Shop, WatchingAnAdGrantsNothing) {
  setPrefs({{keys::kScore, 100}});
  open("Weapon Shop");
  const auto before = prefs->all();
  shop().watchAD();
  frames(2);
  EXPECT_EQ(prefs->all(), before);
}

// A stand index from a scene's binding or the console that no stand has changes nothing.
TEST_F(Shop, AStandOutsideTheCatalogueIsIgnored) {
  setPrefs({{keys::kScore, 50000}, {keys::kCurrentLevel, 5}});
  open("Weapon Shop");
  shop().View(1);
  const auto before = prefs->all();
  for (int stand : {-1, 4, 1000}) {
    shop().View(stand);
    shop().Buy(stand);
    EXPECT_EQ(shop().weaponOnView(), 1) << stand;
    EXPECT_EQ(shop().shownModel(), "ASniper") << stand;
  }
  shop().Buy(0);
  EXPECT_EQ(prefs->all(), before) << "the standard sniper is not for sale";
}

// OK plays the mission in the index, but never one the progress of the mode has not unlocked (the
// index may come from the other mode, or from a win that raised it).
TEST_F(Shop, OkNeverPlaysALockedMission) {
  struct Case {
    const char* name;
    int mode, base, city, index, plays;
  };
  const Case cases[] = {
      {"the mission chosen, unlocked", 3, 4, 0, 4, 4},
      {"the newest one", 4, 0, 6, 6, 6},
      {"above the base progress", 3, 2, 0, 3, 2},
      {"a city index in base mode", 3, 1, 7, 7, 1},
      {"nothing won yet", 4, 9, 0, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setPrefs({{keys::kMode, c.mode},
              {keys::kBaseProgress, c.base},
              {keys::kCityProgress, c.city},
              {keys::kScore, 20000}});
    LevelManager::levelLoaded(w) = c.index;
    open("Weapon Shop");
    press(kTabLauncher);
    press("BuyRL");
    press("PlayOK");
    frames(2);
    EXPECT_EQ(w.sceneName(), c.mode == keys::kModeBase ? keys::kBaseMissionScene : keys::kCityMissionScene);
    EXPECT_EQ(LevelManager::levelLoaded(w), c.plays);
    prefs->setInt(kR, 0);
  }
}

struct LeaveCase {
  const char* name;
  int mode;
  const char* leave;  // a button, or "Escape" for the back key
  const char* opens;
};

void PrintTo(const LeaveCase& c, std::ostream* os) {
  *os << c.name;
}

class ShopLeaves : public Shop, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(ShopLeaves, ToTheSceneOfItsControl) {
  const LeaveCase& c = GetParam();
  setPrefs({{keys::kMode, c.mode}, {keys::kScore, 20000}, {keys::kCurrentLevel, 3}});
  open("Weapon Shop");
  if (std::string(c.leave) == "Escape") {
    w.module<InputModule>()->pressKey(Key::Escape);
  } else if (std::string(c.leave) == "PlayOK") {
    press(kTabLauncher);
    press("BuyRL");
    press("PlayOK");
    EXPECT_FALSE(shown("Congs"));
  } else if (std::string(c.leave) == "SelectRL") {
    prefs->setInt(kR, 1);
    press(kTabLauncher);
    press(c.leave);
  } else {
    press(c.leave);
  }
  frames(2);
  EXPECT_EQ(w.sceneName(), c.opens);
}

INSTANTIATE_TEST_SUITE_P(Transitions, ShopLeaves,
                         ::testing::Values(LeaveCase{"back key", 3, "Escape", "Main Menu"},
                                           LeaveCase{"back button", 3, "Back", "Main Menu"},
                                           LeaveCase{"select the sniper", 3, "SelectSSniper", "Level Select"},
                                           LeaveCase{"select the launcher", 4, "SelectRL", "Level Select"},
                                           LeaveCase{"ok in base mode", 3, "PlayOK", "Game Play"},
                                           LeaveCase{"ok in city mode", 4, "PlayOK", "City"},
                                           LeaveCase{"ok with no mode", 0, "PlayOK", "City"},
                                           LeaveCase{"the showroom", 3, "ShowroomLink", "Showroom"}),
                         ByPrint());

}  // namespace
}  // namespace rl::test

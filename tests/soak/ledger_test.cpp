// SPDX-License-Identifier: MIT
// The soak's ledger: each invariant holds for what the game may do and breaks for what it must not.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/prefs/prefs.h"
#include "soak/ledger.h"
#include "state/keys.h"
#include "support/case_names.h"
#include "support/support.h"

namespace rl::soak {
namespace {

// Drives a bare Ledger by hand, without playing the game: a test changes the world or the saved
// prefs, calls check, sceneSettled or missionEnded, and compares the returned bool and the message
// in why. The table-driven cases take one snapshot with begin and judge one change after it. The
// player, scene and memory tests make a chain of calls on one Ledger, where every call builds on
// what the earlier ones recorded, so their order matters. The ledger tests that need prices point
// the world at the game's own content folder.
struct LedgerCase {
  const char* what;
  std::function<void(World&, Prefs&)> before;  // the start state, read by begin
  // HoldOrBreak calls this without testing it, so a case must supply one; only before may be null.
  std::function<void(World&, Prefs&)> then;    // what happens after
  // Looked up with find, which would match an empty string in every message, so HoldOrBreak tests
  // for "" first and then expects the check to pass.
  const char* broken;                          // a part of the message; "" when it holds
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside LedgerCase;
// without it a failing case would print as raw bytes.
void PrintTo(const LedgerCase& c, std::ostream* os) {
  *os << c.what;
}

class LedgerChecks : public ::testing::TestWithParam<LedgerCase> {};

// The first check must pass on the untouched start state, so that a break in the second can only
// come from the case's then step.
TEST_P(LedgerChecks, HoldOrBreak) {
  const LedgerCase& c = GetParam();
  World w;
  // Prefs must be installed before the module is fetched and dereferenced below.
  installPrefs(w, Prefs::inMemory());
  // The prices the cases expect, such as 2400 or 1000, are set nowhere in this test; they come
  // from the game's content.
  w.setContentDir(std::string(RL_SOURCE_DIR) + "/content");
  Prefs& p = *w.module<Prefs>();
  // Written ahead of before, so a case can replace it, as "credit below zero" does by starting
  // from 0.
  p.setInt(keys::kScore, 5000);
  if (c.before) c.before(w, p);
  Ledger l;
  // Takes the snapshot the later check compares with, so anything a case wants counted as already
  // there has to be written in before.
  l.begin(w);
  std::string why;
  ASSERT_TRUE(l.check(w, &why)) << why;
  c.then(w, p);
  const bool held = l.check(w, &why);
  if (*c.broken == '\0') {
    EXPECT_TRUE(held) << why;
  } else {
    EXPECT_FALSE(held);
    EXPECT_NE(why.find(c.broken), std::string::npos) << why;
  }
}

void set(Prefs& p, const char* key, int v) {
  p.setInt(key, v);
}

// Each purchase case is worked from the 5000 start credit: 2600 left means 2400 spent, the shop's
// price for the first weapon, and 1000 left means 4000 spent on the launcher. With 4500 left only
// 500 was spent, which fits neither 2400 nor 1000. The progress cases both happen outside a
// mission, yet a jump of two is reported for its size and a step of one for its place.
INSTANTIATE_TEST_SUITE_P(
    Invariants, LedgerChecks,
    ::testing::Values(
        LedgerCase{"a purchase at the shop's price", nullptr,
                   [](World&, Prefs& p) {
                     set(p, keys::kScore, 2600);
                     set(p, keys::kASniperPurchased, 1);
                   },
                   ""},
        LedgerCase{"a purchase at the showroom's price", nullptr,
                   [](World&, Prefs& p) {
                     set(p, keys::kScore, 1000);
                     set(p, keys::kRocketLauncherPurchased, 1);
                   },
                   ""},
        LedgerCase{"a flag set for nothing", nullptr,
                   [](World&, Prefs& p) { set(p, keys::kDragonSniperPurchased, 1); },
                   "DragonSniperPurchased was set while the credit went from 5000 to 5000"},
        LedgerCase{"a flag set at the wrong price", nullptr,
                   [](World&, Prefs& p) {
                     set(p, keys::kScore, 4500);
                     set(p, keys::kASniperPurchased, 1);
                   },
                   "its price is 2400 or 1000"},
        LedgerCase{"a flag taken back", [](World&, Prefs& p) { set(p, keys::kASniperPurchased, 1); },
                   [](World&, Prefs& p) { set(p, keys::kASniperPurchased, 0); },
                   "ASniperPurchased went from 1 to 0"},
        LedgerCase{"credit from nowhere", nullptr, [](World&, Prefs& p) { set(p, keys::kScore, 5100); },
                   "the credit is 5100, expected 5000 (5000 at the start + 0 banked - 0 spent)"},
        LedgerCase{"credit below zero", [](World&, Prefs& p) { set(p, keys::kScore, 0); },
                   [](World&, Prefs& p) { set(p, keys::kScore, -5); }, "below 0"},
        LedgerCase{"progress by two", nullptr, [](World&, Prefs& p) { set(p, keys::kBaseProgress, 2); },
                   "BaseProgress went from 0 to 2: progress grows by one"},
        LedgerCase{"progress outside a mission", nullptr,
                   [](World&, Prefs& p) { set(p, keys::kCityProgress, 1); },
                   "CityProgress went from 0 to 1 outside a success in \"City\""},
        LedgerCase{"the other keys move freely", nullptr,
                   [](World&, Prefs& p) {
                     set(p, keys::kCurrentLevel, 7);
                     set(p, keys::kMode, 4);
                     set(p, keys::kSelectedLevel, 3);
                   },
                   ""},
        LedgerCase{"one ad manager", nullptr, [](World& w, Prefs&) { w.createObject("AdsManager"); }, ""},
        LedgerCase{"two ad managers", nullptr,
                   [](World& w, Prefs&) {
                     // Neither object is marked with keepAcrossScenes, so check has to find the
                     // pair by name among the world's ordinary objects.
                     w.createObject("AdsManager");
                     w.createObject("AdsManager");
                   },
                   "2 objects named \"AdsManager\""},
        LedgerCase{"two music objects", nullptr,
                   [](World& w, Prefs&) {
                     w.createObject("SoundManager");
                     w.createObject("SoundManager");
                   },
                   "2 objects named \"SoundManager\""},
        LedgerCase{"the ad manager gone", [](World& w, Prefs&) { w.createObject("AdsManager"); },
                   [](World& w, Prefs&) {
                     // The loss counts because begin saw the object. In "one ad manager" the start
                     // state has none, and gaining one is allowed.
                     w.remove(w.find("AdsManager"));
                     w.step();
                   },
                   "\"AdsManager\" is gone"}),
    test::ByPrint());

// Purchases are counted by weapon and by place (told apart by the price); a new player's saved
// progress goes back to nothing once, and from there the same rules hold.
TEST(LedgerPlayers, ANewPlayerStartsOverUnderTheSameRules) {
  World w;
  installPrefs(w, Prefs::inMemory());
  w.setContentDir(std::string(RL_SOURCE_DIR) + "/content");
  Prefs& p = *w.module<Prefs>();
  // Progress starts at 4, not 0, so the later reset to 0 is a real step back that only newPlayer
  // makes acceptable.
  p.setInts({{keys::kScore, 20000}, {keys::kBaseProgress, 4}});
  Ledger l;
  l.begin(w);
  std::string why;
  // 20000 - 17600 = 2400, the first weapon's shop price, so this is counted under kShop.
  p.setInts({{keys::kScore, 17600}, {keys::kASniperPurchased, 1}});
  ASSERT_TRUE(l.check(w, &why)) << why;
  // 17600 - 15600 = 2000, the second weapon's showroom price, so this is counted under kShowroom.
  p.setInts({{keys::kScore, 15600}, {keys::kDragonSniperPurchased, 1}});
  ASSERT_TRUE(l.check(w, &why)) << why;

  p.setInts({{keys::kScore, 0},
             {keys::kBaseProgress, 0},
             {keys::kASniperPurchased, 0},
             {keys::kDragonSniperPurchased, 0}});
  // Has to come after the prefs are cleared and before the next check, which would otherwise see
  // two flags and the progress go backwards.
  l.newPlayer(w);
  ASSERT_TRUE(l.check(w, &why)) << why;
  p.setInts({{keys::kScore, 0}, {keys::kASniperPurchased, 1}});
  EXPECT_FALSE(l.check(w, &why)) << "the new player's weapon has its price too";
  EXPECT_NE(why.find("ASniperPurchased was set while the credit went from 0 to 0"), std::string::npos) << why;
  // Going back to 0 passes because the failed check did not take the flag as its new state; had it
  // done so, this would be a flag taken back.
  p.setInts({{keys::kScore, 0}, {keys::kASniperPurchased, 0}});
  ASSERT_TRUE(l.check(w, &why)) << why;
  p.setInt(keys::kScore, 30);
  EXPECT_FALSE(l.check(w, &why));
  EXPECT_NE(why.find("the credit is 30, expected 0"), std::string::npos) << why;

  // The totals run across both players and leave out the refused purchase: 2400 + 2000 = 4400.
  EXPECT_EQ(l.purchases(), 2);
  EXPECT_EQ(l.bought()[0][kShop], 1);
  EXPECT_EQ(l.bought()[1][kShowroom], 1);
  EXPECT_EQ(l.spent(), 4400);
}

TEST(LedgerScenes, EachSceneOpensAsItDidAndKeptObjectsStayUnique) {
  World w;
  Ledger l;
  std::string why;
  w.createObject("Camera");
  w.createObject("Canvas");
  // The first visit under a name sets its count, here 2, and later visits under that name are held
  // to it.
  ASSERT_TRUE(l.sceneSettled(w, "Main Menu", &why)) << why;
  SceneObject& ads = w.createObject("AdsManager");
  w.keepAcrossScenes(&ads);
  // A survivor is not part of the scene's own count.
  ASSERT_TRUE(l.sceneSettled(w, "Main Menu", &why)) << why;
  // Unlike the ad manager this one is not kept, so it raises the scene's own count from 2 to 3.
  w.createObject("Left over");
  EXPECT_FALSE(l.sceneSettled(w, "Main Menu", &why));
  EXPECT_EQ(why, "\"Main Menu\" opened with 3 objects, 2 the first time");
  // Another scene keeps its own count.
  ASSERT_TRUE(l.sceneSettled(w, "Game Play#0", &why)) << why;
  // The scene's own count is still 3 here, so only the second kept object of the same name can
  // fail the check.
  w.keepAcrossScenes(&w.createObject("AdsManager"));
  EXPECT_FALSE(l.sceneSettled(w, "Game Play#0", &why));
  EXPECT_EQ(why, "2 objects named \"AdsManager\" are kept across scenes");
}

TEST(LedgerScenes, KeptObjectsMayNotPileUpAfterTheWarmUp) {
  World w;
  Ledger l;
  // The arguments are the fewest missions, the most missions and the number of different levels to
  // see; one ended mission is enough here.
  l.setWarmup(1, 1, 0);
  std::string why;
  SceneObject& ads = w.createObject("AdsManager");
  w.keepAcrossScenes(&ads);
  ASSERT_TRUE(l.sceneSettled(w, "Level Select", &why)) << why;
  ASSERT_TRUE(l.missionEnded(0, &why)) << why;
  ASSERT_TRUE(l.warmedUp());
  ASSERT_TRUE(l.sceneSettled(w, "Level Select", &why)) << why;
  // An ad or two on the screen come and go; children piling up are a leak.
  for (int i = 0; i < 17; ++i) w.createObject("Banner " + std::to_string(i), &ads);
  EXPECT_TRUE(l.sceneSettled(w, "Level Select", &why)) << why;
  // Children of a kept object count as kept. The manager and 17 banners make 18, still accepted
  // over a warm-up peak of 1; this banner makes 19.
  w.createObject("Banner 17", &ads);
  EXPECT_FALSE(l.sceneSettled(w, "Level Select", &why));
  EXPECT_EQ(why, "19 objects kept across scenes after the warm-up, which kept at most 1");
}

TEST(LedgerMemory, FlatAfterTheWarmUpWithinItsMargin) {
  Ledger l;
  l.setWarmup(2, 5, 0);
  std::string why;
  // The warm-up takes the peak, whatever it is.
  ASSERT_TRUE(l.missionEnded(90'000, &why));
  // The larger of the two readings becomes the peak, so the limit is 100000 + 16384 = 116384 KB.
  ASSERT_TRUE(l.missionEnded(100'000, &why));
  ASSERT_TRUE(l.warmedUp());
  EXPECT_EQ(l.warmupMission(), 2);
  EXPECT_EQ(l.rssLimitKb(), 100'000 + 16 * 1024);
  EXPECT_TRUE(l.missionEnded(100'000 + 16 * 1024, &why)) << why;
  // The limit itself is still accepted and one KB more is not. The message cuts to whole
  // megabytes: 116385 / 1024 gives 113 and 100000 / 1024 gives 97.
  EXPECT_FALSE(l.missionEnded(100'000 + 16 * 1024 + 1, &why));
  EXPECT_EQ(why, "resident memory 113 MB at mission 4, the warm-up peaked at 97 MB");

  Ledger reportOnly;
  reportOnly.setWarmup(1, 1, 0);
  reportOnly.setMemoryReportOnly(true);
  ASSERT_TRUE(reportOnly.missionEnded(100'000, &why));
  // Far above the 116384 KB limit, yet it passes, since report-only mode never fails a run for
  // memory.
  EXPECT_TRUE(reportOnly.missionEnded(900'000, &why));
}

TEST(LedgerMemory, TheWarmUpWaitsForEveryMissionOrItsLastMission) {
  World w;
  Ledger l;
  // Asks for at least one mission and two different levels, but waits no longer than three
  // missions.
  l.setWarmup(1, 3, 2);
  std::string why;
  ASSERT_TRUE(l.sceneSettled(w, "Game Play#0", &why));
  ASSERT_TRUE(l.missionEnded(1000, &why));
  EXPECT_FALSE(l.warmedUp());
  // The same level with a weapon bought is no new level.
  ASSERT_TRUE(l.sceneSettled(w, "Game Play#0 owning 100", &why));
  ASSERT_TRUE(l.missionEnded(1000, &why));
  EXPECT_FALSE(l.warmedUp());
  ASSERT_TRUE(l.sceneSettled(w, "City#0", &why));
  ASSERT_TRUE(l.missionEnded(1000, &why));
  EXPECT_TRUE(l.warmedUp());

  Ledger late;
  // No scene is ever settled here, so the 22 levels are never seen and only the cap of three
  // missions can end the warm-up.
  late.setWarmup(1, 3, 22);
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(late.missionEnded(1000, &why));
  EXPECT_FALSE(late.warmedUp());
  ASSERT_TRUE(late.missionEnded(1000, &why));
  EXPECT_TRUE(late.warmedUp());
  EXPECT_EQ(late.warmupMission(), 3);
}

}  // namespace
}  // namespace rl::soak

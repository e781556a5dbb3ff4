// SPDX-License-Identifier: MIT
// The sniper showroom in its own scene: what each selection shows for the credit and ownership, the
// bars that fill only after a selection has stood for 0.2 s, purchases and indices out of range.
#include <array>
#include <string>

#include "store_fixture.h"
#include "support/case_names.h"

namespace rl::test {
namespace {

using Bars = std::array<float, 4>;

class Showroom : public StoreScenes {
 protected:
  GunPurchaser& room() {
    auto* g = w.findComponent<GunPurchaser>();
    EXPECT_NE(g, nullptr);
    return *g;
  }
  // Steps whole frames until `seconds` of game time have passed since `from`.
  void until(double from, double seconds) {
    while (w.time() < from + seconds - 1e-9) w.step();
  }
  // Steps up to the last frame before that moment.
  void justBefore(double from, double seconds) {
    while (w.time() + kDt < from + seconds - 1e-9) w.step();
  }
  static constexpr Bars kEmpty{0, 0, 0, 0};
};

struct SelectCase {
  const char* name;
  int index;
  int credit;
  const char* ownedFlag;  // null: nothing owned
  const char* model;
  const char* weaponName;
  const char* label;
  const char* price;
  bool buy;
  Bars bars;
};

void PrintTo(const SelectCase& c, std::ostream* os) {
  *os << c.name;
}

class ShowroomSelect : public Showroom, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(ShowroomSelect, ShowsTheWeaponItsLabelsAndABuyControlOnlyWhenAffordable) {
  const SelectCase& c = GetParam();
  prefs->setInt(keys::kScore, c.credit);
  if (c.ownedFlag) prefs->setInt(c.ownedFlag, 1);
  open("Showroom");
  frames(10);
  press(("Pick " + std::to_string(c.index)).c_str());
  const double at = w.time();
  EXPECT_EQ(room().selectedIndex(), c.index);
  EXPECT_EQ(room().shownModel(), c.model);
  EXPECT_EQ(text("Sniper_Name"), c.weaponName);
  EXPECT_EQ(text("Sniper_Model"), c.label);
  EXPECT_EQ(text("Sniper_Price"), c.price);
  EXPECT_EQ(room().buyShown(), c.buy);
  until(at, GunPurchaser::kFillDelay);
  for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(room().bars()[k], c.bars[k]) << "bar " << k;
}

const char* const kA = keys::kASniperPurchased;
const char* const kR = keys::kRocketLauncherPurchased;

INSTANTIATE_TEST_SUITE_P(CreditAndOwnership, ShowroomSelect,
                         ::testing::Values(SelectCase{"Hunter: empty price",
                                                      0,
                                                      9000,
                                                      nullptr,
                                                      "Sniper1",
                                                      "Hunter",
                                                      "M4",
                                                      "",
                                                      false,
                                                      {0.46f, 0.76f, 0.8f, 0.9f}},
                                           SelectCase{"Rog Hunter: credit 999",
                                                      1,
                                                      999,
                                                      nullptr,
                                                      "Sniper2",
                                                      "Rog Hunter",
                                                      "M4-G",
                                                      "1000/",
                                                      false,
                                                      {0.66f, 0.86f, 0.49f, 0.83f}},
                                           SelectCase{"Rog Hunter: credit 1000",
                                                      1,
                                                      1000,
                                                      nullptr,
                                                      "Sniper2",
                                                      "Rog Hunter",
                                                      "M4-G",
                                                      "1000/",
                                                      true,
                                                      {0.66f, 0.86f, 0.49f, 0.83f}},
                                           SelectCase{"Rog Hunter: owned",
                                                      1,
                                                      5000,
                                                      kA,
                                                      "Sniper2",
                                                      "Rog Hunter",
                                                      "M4-G",
                                                      "Equipped",
                                                      false,
                                                      {0.66f, 0.86f, 0.49f, 0.83f}},
                                           SelectCase{"Dragon Sniper: credit 2000",
                                                      2,
                                                      2000,
                                                      nullptr,
                                                      "Sniper3",
                                                      "Dragon Sniper",
                                                      "AMP_R2",
                                                      "2000/",
                                                      true,
                                                      {0.9f, 0.76f, 0.35f, 1}},
                                           SelectCase{"Rocket Launcher: credit 3999",
                                                      3,
                                                      3999,
                                                      nullptr,
                                                      "Sniper4",
                                                      "Rocket Launcher",
                                                      "RL-5",
                                                      "4000/",
                                                      false,
                                                      {1, 0.65f, 0.22f, 1}},
                                           SelectCase{"Rocket Launcher: owned whatever the credit",
                                                      3,
                                                      100000,
                                                      kR,
                                                      "Sniper4",
                                                      "Rocket Launcher",
                                                      "RL-5",
                                                      "Equipped",
                                                      false,
                                                      {1, 0.65f, 0.22f, 1}},
                                           SelectCase{"Gold Peacekeeper: not for sale",
                                                      4,
                                                      100000,
                                                      nullptr,
                                                      "Sniper5",
                                                      "Gold Peacekeeper",
                                                      "ARM_K",
                                                      "UnLocks After New Mode",
                                                      false,
                                                      {0.95f, 0.87f, 0.44f, 1}},
                                           SelectCase{"Desert Eagle: not for sale",
                                                      5,
                                                      100000,
                                                      nullptr,
                                                      "Sniper6",
                                                      "Desert Eagle",
                                                      "GSM-15",
                                                      "UnLocks After New Mode",
                                                      false,
                                                      {0.96f, 0.91f, 1, 0.97f}},
                                           SelectCase{"Anaconda Assault: not for sale",
                                                      6,
                                                      100000,
                                                      nullptr,
                                                      "Sniper7",
                                                      "Anaconda Assault",
                                                      "AWM-007",
                                                      "UnLocks After New Mode",
                                                      false,
                                                      {1, 1, 1, 1}}),
                         ByPrint());

TEST_F(Showroom, OpensOnTheHunterWithTheCreditAndItsBarsAfterTheDelay) {
  prefs->setInt(keys::kScore, 750);
  open("Showroom");
  const double opened = w.time();
  EXPECT_EQ(text("Coins_Value"), "750");
  EXPECT_EQ(room().coinsAtOpening(), 750);
  EXPECT_EQ(room().shownModel(), "Sniper1");
  EXPECT_EQ(room().bars(), kEmpty) << "no bar before the delay";
  justBefore(opened, GunPurchaser::kFillDelay);
  EXPECT_EQ(room().bars(), kEmpty) << "a bar before the delay";
  w.step();
  EXPECT_EQ(room().bars(), GunPurchaser::barValues(w, 0));
}

// A second selection within 0.2 s cancels the first one's filler: only the second's bars appear, and
// only 0.2 s after it.
TEST_F(Showroom, ASelectionWithinTheDelayCancelsTheEarlierBars) {
  open("Showroom");
  until(0, 0.5);
  const Bars hunter = GunPurchaser::barValues(w, 0);
  ASSERT_EQ(room().bars(), hunter);
  room().SelectSniper(2);
  const double first = w.time();
  until(first, 0.1);
  room().SelectSniper(5);
  const double second = w.time();
  until(first, GunPurchaser::kFillDelay + kDt);
  EXPECT_EQ(room().bars(), hunter) << "weapon 2's filler fired after it was cancelled";
  while (w.time() < second + GunPurchaser::kFillDelay - kDt / 2) {
    EXPECT_EQ(room().bars(), hunter) << "at " << w.time() - second << " s";
    w.step();
  }
  EXPECT_EQ(room().bars(), GunPurchaser::barValues(w, 5));
}

// An index outside 0..6 only stops a pending filler.
TEST_F(Showroom, IndicesOutOfRangeOnlyStopThePendingBars) {
  for (int bad : {-1, 7}) {
    SCOPED_TRACE(bad);
    open("Showroom");
    until(w.time(), 0.5);
    room().SelectSniper(3);
    const std::string price = text("Sniper_Price");
    frames(1);
    room().SelectSniper(bad);
    until(w.time(), 1);
    EXPECT_EQ(room().selectedIndex(), 3);
    EXPECT_EQ(room().shownModel(), "Sniper4");
    EXPECT_EQ(text("Sniper_Name"), "Rocket Launcher");
    EXPECT_EQ(text("Sniper_Price"), price);
    EXPECT_EQ(room().bars(), GunPurchaser::barValues(w, 0)) << "the launcher's bars were not stopped";
  }
}

TEST_F(Showroom, BuyingTakesThePriceOnceAndSetsTheSharedFlag) {
  prefs->setInt(keys::kScore, 1000);
  open("Showroom");
  press("Pick 1");
  press("Buy");
  EXPECT_EQ(pref(keys::kScore), 0);
  EXPECT_EQ(pref(kA), 1);
  EXPECT_EQ(text("Coins_Value"), "0");
  EXPECT_FALSE(room().buyShown());
  EXPECT_EQ(text("Sniper_Price"), "1000/") << "the price stays until the weapon is selected again";
  EXPECT_EQ(room().coinsAtOpening(), 1000) << "the credit read at opening is not refreshed";
  prefs->setInt(keys::kScore, 5000);
  room().Buy();
  EXPECT_EQ(pref(keys::kScore), 5000) << "an owned weapon is not paid for again";
  press("Pick 1");
  EXPECT_EQ(text("Sniper_Price"), "Equipped");
}

TEST_F(Showroom, BuyWithoutEnoughCreditOrOnAWeaponNotForSaleDoesNothing) {
  prefs->setInt(keys::kScore, 2500);
  open("Showroom");
  for (int i : {0, 3, 4, 5, 6}) {
    room().SelectSniper(i);
    room().Buy();
  }
  EXPECT_EQ(pref(keys::kScore), 2500);
  EXPECT_EQ(pref(kR), 0);
  room().SelectSniper(2);
  prefs->setInt(keys::kScore, 1999);  // spent elsewhere after the control was shown
  room().Buy();
  EXPECT_EQ(pref(keys::kScore), 1999);
  EXPECT_EQ(pref(keys::kDragonSniperPurchased), 0);
}

TEST_F(Showroom, NextOpensTheLevelSelect) {
  open("Showroom");
  press("Next");
  frames(1);
  EXPECT_EQ(w.sceneIndex(), keys::kLevelSelectScene);
}

}  // namespace
}  // namespace rl::test

// SPDX-License-Identifier: MIT
// The weapons catalogue: the file's checks (each error at its JSON pointer), and that the shop, the
// showroom and the soak read their weapons from it, so a catalogue with other prices and one more
// weapon for sale is what each of them sells.
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/values.h"
#include "platform/core/world.h"
#include "soak/ledger.h"
#include "store/weapon_catalogue.h"
#include "store_fixture.h"

namespace rl::test {
namespace {

using Errors = std::vector<std::string>;

// Starts from the game's own weapons.json and checks what becomes of it, as it stands and with
// changes made in memory. The table of bad cases makes one change each, hands the text straight to
// the parser and wants one exact error. The install test goes through a temporary folder instead,
// as does OtherCatalogue, which puts an altered catalogue over the one StoreScenes::SetUp
// installed. Its tests then set prefs, open a scene or build a ledger, and compare flags and
// credit with the altered prices.
std::string gameCatalogueText() {
  std::ifstream in(std::string(RL_SOURCE_DIR) + "/content/weapons.json");
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Parses the file afresh on each call, so a caller may change the result without touching another
// test's copy.
Json gameCatalogue() {
  return Json::parse(gameCatalogueText());
}

// These numbers are tied to the rows of content/weapons.json, so a change of price, order or row
// count there needs the same change here. Shop and showroom rows are counted separately, each from
// 0, and a lookup by index answers -1 when nothing matches.
TEST(WeaponCatalogue, TheGameCatalogueLoads) {
  WeaponCatalogue c;
  ASSERT_EQ(loadWeaponCatalogue(std::string(RL_SOURCE_DIR) + "/content", &c), Errors{});
  ASSERT_EQ(c.shop.size(), 4u);
  EXPECT_EQ(c.shop[1].price, 2400);
  EXPECT_EQ(c.shop[2].levelNeeded, 2);
  ASSERT_EQ(c.showroom.size(), 7u);
  EXPECT_EQ(c.showroom[3].price, 4000);
  EXPECT_EQ(c.showroomIndex("DragonSniperPurchased"), 2);
  EXPECT_EQ(c.showroomIndex(""), -1) << "an empty flag is nothing for sale";
  // The stands' operations: each named one is one stand's, the generic ones no stand's by name.
  EXPECT_EQ(c.shopIndexOfView("DragonSniperView"), 2);
  EXPECT_EQ(c.shopIndexOfBuy("BuyRocketLancher"), 3);
  EXPECT_EQ(c.shopIndexOfView("View"), -1);
  EXPECT_EQ(c.shop[2].buyControl, c.shop[1].buyControl) << "the two snipers share their buy control";
  ASSERT_NE(c.shopRowOfGun("Dragon Sniper"), nullptr);
  EXPECT_EQ(c.shopRowOfGun("Dragon Sniper")->flag, "DragonSniperPurchased");
  EXPECT_EQ(c.shopRowOfGun(""), nullptr) << "the standard sniper's row names no gun";
}

// Copies one row n times, so the rows share their flag, model and gun, which other cases show to
// be errors in themselves. The nine-row case still expects a single error, so a wrong row count
// has to be reported without the complaints about the rows.
Json shopRows(int n) {
  Json rows = Json::array();
  for (int i = 0; i < n; ++i) rows.push_back(gameCatalogue()["shop"][1]);
  return rows;
}

// The pointer and the place named in the error can differ: removing /shop/3/flag is reported at
// /shop/3, the object that lacks the key.
struct BadCase {
  const char* name;
  const char* pointer;  // where the change is made
  Json value;           // what it is set to (null: the key is removed)
  const char* error;    // the error expected, after "w.json: "
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadCase; failures then print the case's name instead of its raw bytes.
void PrintTo(const BadCase& c, std::ostream* os) {
  *os << c.name;
}

class BadCatalogue : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadCatalogue, IsRefusedAtItsPointer) {
  const BadCase& c = GetParam();
  Json j = gameCatalogue();
  const Json::json_pointer at(c.pointer);
  // A removal goes by key name, so the parent must be an object: /shop/3/flag erases "flag" from
  // the fourth shop row. An assignment also creates a key that is absent, which is how the unknown
  // "colour" gets in.
  if (c.value.is_null())
    j[at.parent_pointer()].erase(at.back());
  else
    j[at] = c.value;
  WeaponCatalogue out;
  // One blank row as a marker: a refused parse that cleared or filled the output would change the
  // size of 1 checked at the end.
  out.shop.push_back({});
  const Errors errors = parseWeaponCatalogue(j.dump(), "w.json", &out);
  // Exactly one error is wanted, so a new case must break a single rule; a change that breaks two
  // would fail here.
  ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "" : errors.back());
  EXPECT_EQ(errors[0], std::string("w.json: ") + c.error);
  EXPECT_EQ(out.shop.size(), 1u) << "a refused file leaves the catalogue as it was";
}

// Several values sit just outside a limit: level 101 of at most 100, nine stands of at most 8, and
// looks 7 where the seven showroom rows run from 0 to 6. The name of each case becomes part of the
// test's name, so it must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadCatalogue,
    ::testing::Values(
        BadCase{"NegativePrice", "/shop/1/price", -1,
                "/shop/1/price: expected a whole number from 0 to 1000000"},
        BadCase{"PriceNotANumber", "/showroom/1/price", "1000",
                "/showroom/1/price: expected a whole number from 0 to 1000000"},
        BadCase{"LevelTooHigh", "/shop/2/levelNeeded", 101,
                "/shop/2/levelNeeded: expected a whole number from 0 to 100"},
        BadCase{"MissingKey", "/shop/3/flag", nullptr, "/shop/3: missing \"flag\""},
        BadCase{"UnknownKey", "/showroom/0/colour", "red", "/showroom/0/colour: unknown key \"colour\""},
        BadCase{"NineShopStands", "/shop", shopRows(9),
                "/shop: expected an array of 1 to 8 weapons, one per stand of the shop"},
        BadCase{"NoShopStand", "/shop", Json::array(),
                "/shop: expected an array of 1 to 8 weapons, one per stand of the shop"},
        BadCase{"ViewNotAnOperation", "/shop/1/view", "Show",
                "/shop/1/view: \"Show\" is not a shop operation (View, SSniperView, ASniperView, "
                "DragonSniperView, RLView)"},
        BadCase{"BuyNotAnOperation", "/shop/3/buyOp", "BuyRL",
                "/shop/3/buyOp: \"BuyRL\" is not a shop operation (Buy, BuyASniper, BuyADragonSniper, "
                "BuyRocketLancher)"},
        BadCase{"NamedViewTwice", "/shop/2/view", "ASniperView",
                "/shop/2/view: \"ASniperView\" is the view operation of another shop weapon"},
        BadCase{"NamedBuyTwice", "/shop/3/buyOp", "BuyASniper",
                "/shop/3/buyOp: \"BuyASniper\" is the buy operation of another shop weapon"},
        BadCase{"ModelTwice", "/shop/2/model", "ASniper",
                "/shop/2/model: \"ASniper\" is the model or panel of another shop weapon"},
        BadCase{"GunTwice", "/shop/3/gun", "Rog Hunter",
                "/shop/3/gun: \"Rog Hunter\" is the gun of another shop weapon"},
        BadCase{"SaleWithoutBuyControl", "/shop/3/buyControl", "",
                "/shop/3/buyControl: a weapon for sale needs its buy control and operation"},
        BadCase{"NoSelectControl", "/shop/0/selectControl", "", "/shop/0/selectControl: must not be empty"},
        BadCase{"LooksPastTheShowroom", "/shop/1/looks", 7, "/shop/1/looks: no such showroom row"},
        BadCase{"ShopWeaponWithoutFlag", "/shop/2/flag", "",
                "/shop/2/flag: a weapon for sale needs its purchase flag"},
        BadCase{"FirstWeaponSold", "/shop/0/price", 5,
                "/shop/0: the first weapon is owned from the start: no flag, price 0"},
        BadCase{"FlagTwice", "/shop/2/flag", "ASniperPurchased",
                "/shop/2/flag: \"ASniperPurchased\" is the flag of another shop weapon"},
        BadCase{"FlagNotAKey", "/showroom/4/flag", "a b",
                "/showroom/4/flag: a purchase flag is a prefs key of letters, digits and '_' (at most 64)"},
        BadCase{"PriceOfNothingForSale", "/showroom/5/price", 10,
                "/showroom/5/price: a weapon not for sale has price 0"},
        BadCase{"BarAboveOne", "/showroom/2/bars/3", 1.5,
                "/showroom/2/bars/3: expected a number from 0 to 1"},
        BadCase{"ThreeBars", "/showroom/2/bars", Json::array({0.1, 0.2, 0.3}),
                "/showroom/2/bars: expected 4 fill amounts: accuracy, range, stability, damage"},
        BadCase{"NoShowroom", "/showroom", Json::array(), "/showroom: expected an array of 1 to 32 weapons"}),
    [](const ::testing::TestParamInfo<BadCase>& i) { return std::string(i.param.name); });

TEST(WeaponCatalogue, NotJsonIsAnErrorNotAnException) {
  WeaponCatalogue out;
  const Errors errors = parseWeaponCatalogue("{\"shop\": [", "w.json", &out);
  ASSERT_EQ(errors.size(), 1u);
  // rfind from position 0 can match only at the start, so this checks the file name prefix and
  // leaves the rest of the message open.
  EXPECT_EQ(errors[0].rfind("w.json: ", 0), 0u) << errors[0];
  // Loading reports a missing file as an error, whereas installing from a folder without one, in
  // the next test, does not.
  EXPECT_EQ(loadWeaponCatalogue("/nonexistent", &out).size(), 1u);
}

TEST(WeaponCatalogue, InstallTakesAFolderWithoutOneAndRefusesABadOne) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "rl_catalogue_install";
  // The folder's name is fixed, so a weapons.json left by an interrupted run would spoil the first
  // step, which needs the folder empty.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  World w;
  EXPECT_EQ(installWeaponCatalogue(w, dir.string()), Errors{})
      << "a folder without weapons.json sells nothing";
  EXPECT_TRUE(weaponCatalogue(w).shop.empty());
  ASSERT_EQ(installWeaponCatalogue(w, std::string(RL_SOURCE_DIR) + "/content"), Errors{});
  std::ofstream(dir / "weapons.json") << "{\"shop\": 3, \"showroom\": []}";
  const Errors errors = installWeaponCatalogue(w, dir.string());
  // One error for the shop that is no array and one for the empty showroom: a bad shop does not
  // stop the showroom from being checked.
  EXPECT_EQ(errors.size(), 2u);
  EXPECT_EQ(weaponCatalogue(w).shop.size(), 4u) << "a refused file leaves the world's catalogue as it was";
  std::filesystem::remove_all(dir);
}

// The game's content with the advanced sniper's shop price changed and an eighth showroom weapon for
// sale, installed over the game's catalogue.
class OtherCatalogue : public StoreScenes {
 protected:
  // The base SetUp must come first: it installs the game's catalogue, which would otherwise
  // replace this one.
  void SetUp() override {
    StoreScenes::SetUp();
    Json j = gameCatalogue();
    j["shop"][1]["price"] = 1234;
    // The label is a text of its own in the file, so it is changed along with the price.
    j["shop"][1]["priceLabel"] = "Price: $1234";
    // Added at the end, so the seven rows before it keep their indexes and this one is number 7.
    j["showroom"].push_back({{"name", "Marksman"},
                             {"model", "MK-8"},
                             {"priceLabel", "500/"},
                             {"price", 500},
                             {"flag", "MarksmanPurchased"},
                             {"bars", {0.5, 0.5, 0.5, 0.5}}});
    dir = std::filesystem::temp_directory_path() /
          ("rl_catalogue_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "weapons.json") << j.dump(1);
    ASSERT_EQ(installWeaponCatalogue(w, dir.string()), Errors{});
  }
  // GoogleTest runs this even after a failed test body, so the folder goes in that case too.
  void TearDown() override {
    std::filesystem::remove_all(dir);
    StoreScenes::TearDown();
  }
  std::filesystem::path dir;
};

TEST_F(OtherCatalogue, TheShopSellsAtItsPrice) {
  // The credit equals the changed price, so the purchase must succeed with nothing to spare and
  // leave 0.
  setPrefs({{keys::kScore, 1234}, {keys::kCurrentLevel, 1}});
  open("Weapon Shop");
  auto* shop = w.findComponent<PurchaseSystem>();
  ASSERT_NE(shop, nullptr);
  shop->ASniperView();
  EXPECT_EQ(shop->priceText(), "Price: $1234");
  shop->BuyASniper();
  EXPECT_EQ(prefs->getInt(keys::kASniperPurchased), 1);
  EXPECT_EQ(prefs->getInt(keys::kScore), 0);
}

TEST_F(OtherCatalogue, TheShowroomShowsAndSellsTheEighthWeapon) {
  setPrefs({{keys::kScore, 600}});
  open(keys::kShowroomScene);
  auto* room = w.findComponent<GunPurchaser>();
  ASSERT_NE(room, nullptr);
  room->SelectSniper(7);
  EXPECT_EQ(room->selectedIndex(), 7);
  EXPECT_EQ(room->Sniper_Name->text, "Marksman");
  EXPECT_EQ(room->Sniper_Price->text, "500/");
  EXPECT_TRUE(room->buyShown());
  room->Buy();
  EXPECT_EQ(prefs->getInt("MarksmanPurchased"), 1);
  // 600 less the row's price of 500.
  EXPECT_EQ(prefs->getInt(keys::kScore), 100);
  // The eight rows run from 0 to 7, so 8 is the first index past the end, and the earlier
  // selection stays.
  room->SelectSniper(8);
  EXPECT_EQ(room->selectedIndex(), 7) << "past the catalogue's end nothing is selected";
}

// The list joins shop and showroom rows by flag: the advanced sniper is one entry with the edited
// shop price, 1234, and the showroom's 1000. The eighth weapon stands only in the showroom, so it
// has no shop side.
TEST_F(OtherCatalogue, TheSoakKnowsEveryWeaponForSale) {
  const std::vector<soak::Weapon> sale = soak::weaponsForSale(weaponCatalogue(w));
  ASSERT_EQ(sale.size(), 4u);
  EXPECT_EQ(sale[0].flag, keys::kASniperPurchased);
  EXPECT_EQ(sale[0].shopPrice, 1234);
  EXPECT_EQ(sale[0].showroomPrice, 1000);
  EXPECT_EQ(sale[3].flag, "MarksmanPurchased");
  EXPECT_FALSE(sale[3].inShop());
  EXPECT_EQ(sale[3].showroomItem, 7);
  EXPECT_EQ(sale[3].showroomPrice, 500);

  // The ledger takes a showroom purchase of it as paid, and the same flag without its price as a fault.
  std::string why;
  setPrefs({{keys::kScore, 600}});
  soak::Ledger paid;
  // begin takes the prefs as they are for its starting point, and check judges what changed since:
  // the credit falls from 600 to 100, just the price of 500, as the flag goes up.
  paid.begin(w);
  prefs->setInts({{keys::kScore, 100}, {"MarksmanPurchased", 1}});
  EXPECT_TRUE(paid.check(w, &why)) << why;
  EXPECT_EQ(paid.bought()[3][soak::kShowroom], 1);

  soak::Ledger unpaid;
  // Cleared before begin, so that the second ledger starts with the flag down and no credit, and
  // the flag is the only change it sees.
  prefs->setInts({{keys::kScore, 0}, {"MarksmanPurchased", 0}});
  unpaid.begin(w);
  prefs->setInts({{"MarksmanPurchased", 1}});
  EXPECT_FALSE(unpaid.check(w, &why));
  EXPECT_NE(why.find("MarksmanPurchased was set while the credit went from 0 to 0"), std::string::npos)
      << why;
}

}  // namespace
}  // namespace rl::test

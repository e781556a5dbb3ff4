// SPDX-License-Identifier: MIT
#pragma once
// The weapons catalogue, content/weapons.json: what the weapon shop and the showroom sell, at which
// price and on which condition, and the purchase flag each sale sets. It is the one place these facts
// are written; the shop, the showroom, the guns a mission gives and the soak read them from here.
//
//   const WeaponCatalogue& c = weaponCatalogue(world());
//   const ShopWeapon& row = c.shop[1];  // the advanced sniper: "Price: $2400", 2400, "ASniper", ...
//
// The file is checked whole when the game starts (installWeaponCatalogue: a bad file stops the start);
// a world without it (a test that installs only the scenes) loads it from its content folder on first
// use, and a file that does not load then leaves an empty catalogue and its errors in the log. A
// content folder without the file (a demo of the platform) sells nothing.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace rl {

class World;

// The shop's operations a stand may be bound to: its own named ones, or the generic one that takes
// the stand's index as its argument (the first of each list).
inline constexpr std::string_view kShopViewOps[] = {"View", "SSniperView", "ASniperView", "DragonSniperView",
                                                    "RLView"};
inline constexpr std::string_view kShopBuyOps[] = {"Buy", "BuyASniper", "BuyADragonSniper",
                                                   "BuyRocketLancher"};
inline constexpr std::string_view kShopSelectOps[] = {"Select", "SSSniper", "SASniper", "SRL"};

// A row of the weapon shop, in the order of its stands (the first: PurchaseSystem::StandardSniper).
// Its stand is the scene objects named here: the model on the turntable, the properties panel, the buy
// and select controls (several stands may share a control: the buy control is bound to the operation
// of the stand on view).
struct ShopWeapon {
  std::string weapon;                   // what it is, for people and the log
  std::string view;                     // the shop operation that shows it
  std::string priceLabel;               // the price label of its view
  int price = 0;                        // credit taken
  int levelNeeded = 0;                  // "CurrentLevel" at least this to buy
  std::string flag;                     // its purchase flag; empty: owned from the start
  std::string model, panel;             // its model and properties panel in the shop
  std::string title;                    // its tab's text
  int looks = 0;                        // the showroom row whose model and bars the stand shows
  std::string buyControl, buyOp;        // its buy control and the operation that buys it
  std::string selectControl, selectOp;  // its select control and that control's operation
  std::string gun;                      // the gun object a mission gives the player; empty: none

  // Whether the operation op is bound with the stand's index as argument (the generic one).
  static bool takesStand(std::string_view op) {
    return op == kShopViewOps[0] || op == kShopBuyOps[0] || op == kShopSelectOps[0];
  }
};

// A row of the showroom, in the order of its stands (Sniper1 ...).
struct ShowroomWeapon {
  std::string name, model, priceLabel;
  int price = 0;                // credit taken; 0 when not for sale
  std::string flag;             // empty: nothing to buy here
  std::array<float, 4> bars{};  // accuracy, range, stability, damage, each 0 to 1
};

struct WeaponCatalogue {
  static constexpr int kMaxShop = 8;       // stands the shop takes
  static constexpr int kMaxShowroom = 32;  // rows the showroom takes
  static constexpr int kMaxPrice = 1000000;
  static constexpr int kMaxLevel = 100;

  std::vector<ShopWeapon> shop;
  std::vector<ShowroomWeapon> showroom;

  // The shop row whose purchase flag is flag, or null.
  const ShopWeapon* shopRow(std::string_view flag) const;
  // The shop row whose mission gun is the object named name, or null.
  const ShopWeapon* shopRowOfGun(std::string_view name) const;
  // The index of the shop row shown by the named operation (an operation of its own, not the generic
  // one), or -1.
  int shopIndexOfView(std::string_view op) const;
  int shopIndexOfBuy(std::string_view op) const;
  // The index of the showroom row whose purchase flag is flag, or -1.
  int showroomIndex(std::string_view flag) const;
};

// Parses and checks a catalogue's text; every error as "file: /json/pointer: what". *out is filled
// only when there are none. Never throws.
std::vector<std::string> parseWeaponCatalogue(std::string_view text, std::string_view file,
                                              WeaponCatalogue* out);
// The same over contentDir/weapons.json.
std::vector<std::string> loadWeaponCatalogue(const std::string& contentDir, WeaponCatalogue* out);

// Loads contentDir/weapons.json into the world (an empty catalogue when there is no such file); on
// failure the world keeps what it had.
std::vector<std::string> installWeaponCatalogue(World& w, const std::string& contentDir);
// The world's catalogue (loaded from its content folder on first use, as above).
const WeaponCatalogue& weaponCatalogue(World& w);

}  // namespace rl

#pragma once
// The weapons catalogue, content/weapons.json: what the weapon shop and the showroom sell, at which
// price and on which condition, and the purchase flag each sale sets. It is the one place these facts
// are written; the shop, the showroom, the guns a mission gives and the soak read them from here.
//
//   const WeaponCatalogue& c = weaponCatalogue(world());
//   const ShopWeapon& row = c.shop[PurchaseSystem::AdvancedSniper];  // "Price: $2400", 2400, ...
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

// A row of the weapon shop, in the order of its stands (PurchaseSystem::Weapon).
struct ShopWeapon {
  std::string weapon;      // what it is, for people and the log
  std::string view;        // the shop operation that shows it
  std::string priceLabel;  // the price label of its view
  int price = 0;           // credit taken
  int levelNeeded = 0;     // "CurrentLevel" at least this to buy
  std::string flag;        // its purchase flag; empty: owned from the start
};

// A row of the showroom, in the order of its stands (Sniper1 ...).
struct ShowroomWeapon {
  std::string name, model, priceLabel;
  int price = 0;                // credit taken; 0 when not for sale
  std::string flag;             // empty: nothing to buy here
  std::array<float, 4> bars{};  // accuracy, range, stability, damage, each 0 to 1
};

struct WeaponCatalogue {
  static constexpr int kShopWeapons = 4;   // the shop scene's four stands
  static constexpr int kMaxShowroom = 32;  // rows the showroom takes
  static constexpr int kMaxPrice = 1000000;
  static constexpr int kMaxLevel = 100;

  std::vector<ShopWeapon> shop;
  std::vector<ShowroomWeapon> showroom;

  // The shop row whose purchase flag is flag, or null.
  const ShopWeapon* shopRow(std::string_view flag) const;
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

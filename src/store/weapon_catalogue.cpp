// SPDX-License-Identifier: MIT
#include "store/weapon_catalogue.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <set>

#include "platform/core/json_read.h"
#include "platform/core/log.h"
#include "platform/core/values.h"
#include "platform/core/world.h"
#include "state/content_check.h"

namespace rl {

namespace {

constexpr char kFile[] = "weapons.json";

template <size_t N>
bool oneOf(const std::string_view (&ops)[N], const std::string& op) {
  for (std::string_view o : ops)
    if (o == op) return true;
  return false;
}

template <size_t N>
std::string operation(ContentCheck& c, const Json& j, const std::string& ptr,
                      const std::string_view (&ops)[N], bool mayBeEmpty = false) {
  std::string op = c.text(j, ptr, mayBeEmpty);
  if (!op.empty() && !oneOf(ops, op)) {
    std::string names;
    for (std::string_view o : ops) names += (names.empty() ? "" : ", ") + std::string(o);
    c.fail(ptr, "\"" + printable(op) + "\" is not a shop operation (" + names + ")");
  }
  return op;
}

// A name the row must not share with another: its flag, model, panel, its own operations.
void once(ContentCheck& c, std::set<std::string>& seen, const std::string& name, const std::string& ptr,
          const char* what) {
  if (!name.empty() && !seen.insert(name).second)
    c.fail(ptr, "\"" + printable(name) + "\" is the " + what + " of another shop weapon");
}

void readShop(ContentCheck& c, const Json& j, WeaponCatalogue& out) {
  if (!j.is_array() || j.empty() || j.size() > WeaponCatalogue::kMaxShop) {
    c.fail("/shop", "expected an array of 1 to " + std::to_string(WeaponCatalogue::kMaxShop) +
                        " weapons, one per stand of the shop");
    return;
  }
  std::set<std::string> flags, objects, ops, guns;
  for (size_t i = 0; i < j.size(); ++i) {
    const std::string ptr = "/shop/" + std::to_string(i);
    const Json& r = j[i];
    if (!c.keys(r, ptr,
                {"weapon", "view", "priceLabel", "price", "levelNeeded", "flag", "model", "panel", "title",
                 "looks", "buyControl", "buyOp", "selectControl", "selectOp", "gun"}))
      continue;
    ShopWeapon w;
    w.weapon = c.text(r["weapon"], ptr + "/weapon");
    w.view = operation(c, r["view"], ptr + "/view", kShopViewOps);
    w.priceLabel = c.text(r["priceLabel"], ptr + "/priceLabel");
    w.price = c.integer(r["price"], ptr + "/price", 0, WeaponCatalogue::kMaxPrice);
    w.levelNeeded = c.integer(r["levelNeeded"], ptr + "/levelNeeded", 0, WeaponCatalogue::kMaxLevel);
    w.flag = c.flag(r["flag"], ptr + "/flag");
    w.model = c.text(r["model"], ptr + "/model", false);
    w.panel = c.text(r["panel"], ptr + "/panel", false);
    w.title = c.text(r["title"], ptr + "/title");
    w.looks = c.integer(r["looks"], ptr + "/looks", 0, WeaponCatalogue::kMaxShowroom - 1);
    w.buyControl = c.text(r["buyControl"], ptr + "/buyControl");
    w.buyOp = operation(c, r["buyOp"], ptr + "/buyOp", kShopBuyOps, true);
    w.selectControl = c.text(r["selectControl"], ptr + "/selectControl", false);
    w.selectOp = operation(c, r["selectOp"], ptr + "/selectOp", kShopSelectOps);
    w.gun = c.text(r["gun"], ptr + "/gun");
    // The first stand is the weapon every player has; each other one is bought and sets its own flag.
    if (i == 0 && (!w.flag.empty() || w.price != 0))
      c.fail(ptr, "the first weapon is owned from the start: no flag, price 0");
    if (i > 0 && w.flag.empty()) c.fail(ptr + "/flag", "a weapon for sale needs its purchase flag");
    if (!w.flag.empty() && (w.buyControl.empty() || w.buyOp.empty()))
      c.fail(ptr + "/buyControl", "a weapon for sale needs its buy control and operation");
    once(c, flags, w.flag, ptr + "/flag", "flag");
    once(c, objects, w.model, ptr + "/model", "model or panel");
    once(c, objects, w.panel, ptr + "/panel", "model or panel");
    once(c, guns, w.gun, ptr + "/gun", "gun");
    // An operation of its own shows or buys one stand; the generic one goes by its argument.
    if (!ShopWeapon::takesStand(w.view)) once(c, ops, w.view, ptr + "/view", "view operation");
    if (!ShopWeapon::takesStand(w.buyOp)) once(c, ops, w.buyOp, ptr + "/buyOp", "buy operation");
    out.shop.push_back(std::move(w));
  }
}

void readShowroom(ContentCheck& c, const Json& j, WeaponCatalogue& out) {
  if (!j.is_array() || j.empty() || j.size() > WeaponCatalogue::kMaxShowroom) {
    c.fail("/showroom",
           "expected an array of 1 to " + std::to_string(WeaponCatalogue::kMaxShowroom) + " weapons");
    return;
  }
  std::set<std::string> flags;
  for (size_t i = 0; i < j.size(); ++i) {
    const std::string ptr = "/showroom/" + std::to_string(i);
    const Json& r = j[i];
    if (!c.keys(r, ptr, {"name", "model", "priceLabel", "price", "flag", "bars"})) continue;
    ShowroomWeapon w;
    w.name = c.text(r["name"], ptr + "/name");
    w.model = c.text(r["model"], ptr + "/model");
    w.priceLabel = c.text(r["priceLabel"], ptr + "/priceLabel");
    w.price = c.integer(r["price"], ptr + "/price", 0, WeaponCatalogue::kMaxPrice);
    w.flag = c.flag(r["flag"], ptr + "/flag");
    if (w.flag.empty() && w.price != 0) c.fail(ptr + "/price", "a weapon not for sale has price 0");
    if (!w.flag.empty() && !flags.insert(w.flag).second)
      c.fail(ptr + "/flag", "\"" + printable(w.flag) + "\" is the flag of another showroom weapon");
    const Json& bars = r["bars"];
    if (!bars.is_array() || bars.size() != 4) {
      c.fail(ptr + "/bars", "expected 4 fill amounts: accuracy, range, stability, damage");
    } else {
      for (size_t b = 0; b < 4; ++b) {
        const Json& v = bars[b];
        if (!v.is_number() || !isFloat(v) || v.get<double>() < 0 || v.get<double>() > 1)
          c.fail(ptr + "/bars/" + std::to_string(b), "expected a number from 0 to 1");
        else
          w.bars[b] = v.get<float>();
      }
    }
    out.showroom.push_back(std::move(w));
  }
}

}  // namespace

const ShopWeapon* WeaponCatalogue::shopRow(std::string_view flag) const {
  for (const ShopWeapon& w : shop)
    if (!flag.empty() && w.flag == flag) return &w;
  return nullptr;
}

const ShopWeapon* WeaponCatalogue::shopRowOfGun(std::string_view name) const {
  for (const ShopWeapon& w : shop)
    if (!name.empty() && w.gun == name) return &w;
  return nullptr;
}

static int indexWhere(const std::vector<ShopWeapon>& shop, std::string_view op,
                      std::string ShopWeapon::*field) {
  if (op.empty() || ShopWeapon::takesStand(op)) return -1;
  for (size_t i = 0; i < shop.size(); ++i)
    if (shop[i].*field == op) return static_cast<int>(i);
  return -1;
}

int WeaponCatalogue::shopIndexOfView(std::string_view op) const {
  return indexWhere(shop, op, &ShopWeapon::view);
}

int WeaponCatalogue::shopIndexOfBuy(std::string_view op) const {
  return indexWhere(shop, op, &ShopWeapon::buyOp);
}

int WeaponCatalogue::showroomIndex(std::string_view flag) const {
  for (size_t i = 0; i < showroom.size(); ++i)
    if (!flag.empty() && showroom[i].flag == flag) return static_cast<int>(i);
  return -1;
}

static std::vector<std::string> checkCatalogue(const Json& doc, std::string_view file, WeaponCatalogue* out) {
  ContentCheck c{file, {}};
  WeaponCatalogue got;
  try {
    if (c.keys(doc, "", {"shop", "showroom"})) {
      readShop(c, doc["shop"], got);
      readShowroom(c, doc["showroom"], got);
      for (size_t i = 0; i < got.shop.size(); ++i)
        if (static_cast<size_t>(got.shop[i].looks) >= got.showroom.size() && !got.showroom.empty())
          c.fail("/shop/" + std::to_string(i) + "/looks", "no such showroom row");
    }
  } catch (const std::exception& e) {
    c.fail("", e.what());
  }
  if (c.errors.empty() && out) *out = std::move(got);
  return c.errors;
}

std::vector<std::string> parseWeaponCatalogue(std::string_view text, std::string_view file,
                                              WeaponCatalogue* out) {
  return parseContentTable(text, file, out, checkCatalogue);
}

std::vector<std::string> loadWeaponCatalogue(const std::string& contentDir, WeaponCatalogue* out) {
  return loadContentTable(contentDir, kFile, out, checkCatalogue);
}

std::vector<std::string> installWeaponCatalogue(World& w, const std::string& contentDir) {
  return installContentTable<WeaponCatalogue>(w, contentDir, kFile, loadWeaponCatalogue);
}

const WeaponCatalogue& weaponCatalogue(World& w) {
  return contentTable<WeaponCatalogue>(w, kFile, loadWeaponCatalogue);
}

}  // namespace rl

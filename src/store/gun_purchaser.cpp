// SPDX-License-Identifier: MIT
#include "store/gun_purchaser.h"

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/ui.h"
#include "state/keys.h"
#include "store/weapon_catalogue.h"

namespace rl {

namespace {

constexpr const char* kEquipped = translatable("Equipped");
void setText(const Ref<Label>& l, std::string text) {
  if (l) l->text = std::move(text);
}

void setFill(const Ref<Image>& i, float v) {
  if (i) i->fillAmount = v;
}

int readPref(const World& w, const char* key) {
  const Prefs* p = w.module<Prefs>();
  return p ? p->getInt(key) : 0;
}

}  // namespace

std::array<float, 4> GunPurchaser::barValues(World& w, int i) {
  const auto& rows = weaponCatalogue(w).showroom;
  return i >= 0 && static_cast<size_t>(i) < rows.size() ? rows[static_cast<size_t>(i)].bars
                                                        : std::array<float, 4>{};
}

std::array<SceneObject*, GunPurchaser::kWeapons> GunPurchaser::models() const {
  return {Sniper1.get(), Sniper2.get(), Sniper3.get(), Sniper4.get(),
          Sniper5.get(), Sniper6.get(), Sniper7.get()};
}

void GunPurchaser::onStart() {
  coins = readPref(world(), keys::kScore);
  setText(Coins_Value, std::to_string(coins));
  SelectSniper(0);
}

void GunPurchaser::SelectSniper(int i) {
  // A filler still waiting for an earlier selection must never fire.
  stopAllRoutines();
  const auto& rows = weaponCatalogue(world()).showroom;
  if (i < 0 || static_cast<size_t>(i) >= rows.size()) return;
  const auto all = models();
  for (int k = 0; k < kWeapons; ++k)
    if (SceneObject* m = all[k]) m->setActive(k == i);
  const ShowroomWeapon& row = rows[static_cast<size_t>(i)];
  setText(Sniper_Name, row.name);
  setText(Sniper_Model, row.model);
  selected = i;
  bool buyable = false;
  setText(Sniper_Price, row.priceLabel);
  if (!row.flag.empty()) {
    buyable = readPref(world(), keys::kScore) >= row.price;
    if (readPref(world(), row.flag.c_str()) == 1) {
      setText(Sniper_Price, kEquipped);
      buyable = false;
    }
  }
  if (buy) buy->object().setActive(buyable);
  startRoutine(filler(row.bars[0], row.bars[1], row.bars[2], row.bars[3]));
}

Routine GunPurchaser::filler(float accuracy, float range, float stability, float damage) {
  co_await wait(kFillDelay);
  setFill(Accuracy_fill, accuracy);
  setFill(Range_fill, range);
  setFill(Stability_fill, stability);
  setFill(Damage_fill, damage);
}

void GunPurchaser::Buy() {
  const auto& rows = weaponCatalogue(world()).showroom;
  // Only a weapon with a purchase flag is for sale here.
  if (selected < 0 || static_cast<size_t>(selected) >= rows.size() ||
      rows[static_cast<size_t>(selected)].flag.empty())
    return;
  const ShowroomWeapon& row = rows[static_cast<size_t>(selected)];
  Prefs* p = world().module<Prefs>();
  // Checked and spent on the stored credit in one step: another copy may have spent it meanwhile.
  if (!p || p->buy({keys::kScore, row.price, row.flag, "", 0}).outcome != Prefs::Bought::Yes) return;
  setText(Coins_Value, std::to_string(p->getInt(keys::kScore)));
  if (buy) buy->object().setActive(false);
}

void GunPurchaser::Next() {
  world().openScene(keys::kLevelSelectScene);
}

std::string GunPurchaser::shownModel() const {
  for (SceneObject* o : models())
    if (o && o->activeSelf()) return o->name();
  return "none";
}

std::array<float, 4> GunPurchaser::bars() const {
  auto f = [](const Ref<Image>& i) { return i ? i->fillAmount : 0.0f; };
  return {f(Accuracy_fill), f(Range_fill), f(Stability_fill), f(Damage_fill)};
}

bool GunPurchaser::buyShown() const {
  return buy && buy->object().activeSelf();
}

}  // namespace rl

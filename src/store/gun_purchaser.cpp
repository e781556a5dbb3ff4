#include "store/gun_purchaser.h"

#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/ui.h"
#include "state/keys.h"

namespace rl {

namespace {

constexpr char kEquipped[] = "Equipped";
constexpr char kUnlocksLater[] = "UnLocks After New Mode";

struct ShowroomRow {
  const char* name;
  const char* model;
  const char* priceLabel;
  int price;         // 0: owned from the start or not for sale
  const char* flag;  // null: nothing to buy
  float accuracy, range, stability, damage;
};

constexpr ShowroomRow kRows[GunPurchaser::kWeapons] = {
    {"Hunter", "M4", "", 0, nullptr, 0.46f, 0.76f, 0.8f, 0.9f},
    {"Rog Hunter", "M4-G", "1000/", 1000, keys::kASniperPurchased, 0.66f, 0.86f, 0.49f, 0.83f},
    {"Dragon Sniper", "AMP_R2", "2000/", 2000, keys::kDragonSniperPurchased, 0.9f, 0.76f, 0.35f, 1},
    {"Rocket Launcher", "RL-5", "4000/", 4000, keys::kRocketLancherPurchased, 1, 0.65f, 0.22f, 1},
    {"Gold Peacekeeper", "ARM_K", kUnlocksLater, 0, nullptr, 0.95f, 0.87f, 0.44f, 1},
    {"Desert Eagle", "GSM-15", kUnlocksLater, 0, nullptr, 0.96f, 0.91f, 1, 0.97f},
    {"Anaconda Assault", "AWM-007", kUnlocksLater, 0, nullptr, 1, 1, 1, 1},
};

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

std::array<float, 4> GunPurchaser::barValues(int i) {
  const ShowroomRow& r = kRows[i];
  return {r.accuracy, r.range, r.stability, r.damage};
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
  if (i < 0 || i >= kWeapons) return;
  const auto all = models();
  for (int k = 0; k < kWeapons; ++k)
    if (SceneObject* m = all[k]) m->setActive(k == i);
  const ShowroomRow& row = kRows[i];
  setText(Sniper_Name, row.name);
  setText(Sniper_Model, row.model);
  selected = i;
  bool buyable = false;
  setText(Sniper_Price, row.priceLabel);
  if (row.flag) {
    buyable = readPref(world(), keys::kScore) >= row.price;
    if (readPref(world(), row.flag) == 1) {
      setText(Sniper_Price, kEquipped);
      buyable = false;
    }
  }
  if (buy) buy->object().setActive(buyable);
  startRoutine(filler(row.accuracy, row.range, row.stability, row.damage));
}

Routine GunPurchaser::filler(float accuracy, float range, float stability, float damage) {
  co_await wait(kFillDelay);
  setFill(Accuracy_fill, accuracy);
  setFill(Range_fill, range);
  setFill(Stability_fill, stability);
  setFill(Damage_fill, damage);
}

void GunPurchaser::Buyy() {
  if (selected < 1 || selected > 3) return;
  const ShowroomRow& row = kRows[selected];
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

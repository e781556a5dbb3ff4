#include "store/purchase_system.h"

#include <utility>
#include <vector>

#include "platform/anim/anim.h"
#include "platform/audio/audio.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/ui.h"
#include "state/keys.h"
#include "state/level_manager.h"
#include "state/mission_table.h"
#include "store/weapon_catalogue.h"

namespace rl {

namespace {

constexpr const char* kEquipped = translatable("EQUIPPED");
constexpr const char* kWarning =
    translatable("You don't have enough credit, play previous levels again & again to increase your credit");
constexpr char kNotice[] = "Notice";
constexpr char kType[] = "PurchaseSystem";
constexpr char kBuyAdvanced[] = "BuyASniper";
constexpr char kBuyDragon[] = "BuyADragonSniper";

void show(SceneObject* o, bool on) {
  if (o) o->setActive(on);
}

template <class T>
void show(const Ref<T>& c, bool on) {
  if (c) c->object().setActive(on);
}

template <class T>
bool shown(const Ref<T>& c) {
  return c && c->object().activeSelf();
}

void setText(const Ref<Label>& l, std::string text) {
  if (l) l->text = std::move(text);
}

}  // namespace

Prefs* PurchaseSystem::prefs() const {
  return world().module<Prefs>();
}

void PurchaseSystem::onCreate() {
  aSource = object().getComponent<AudioSource>();
  world().setTimeScale(1);

  std::string missing;
  auto look = [&](const char* name) -> SceneObject* {
    SceneObject* o = world().findAny(name);
    if (!o) missing += (missing.empty() ? "\"" : ", \"") + std::string(name) + "\"";
    return o;
  };
  auto button = [&](const char* name) -> Button* {
    SceneObject* o = look(name);
    return o ? o->getComponent<Button>() : nullptr;
  };
  S_Sniper = look("SSniper");
  A_Sniper = look("ASniper");
  RocketLancher = look("RL");
  DragonSniper = look("DragonSniperShow");
  S_SniperProperties = look("S.SniperP");
  A_SniperProperties = look("A.SniperP");
  RocketProperties = look("RocketP");
  DragonSniperProperties = look("DragonSniperP");
  buyASniper = button("BuyASniper");
  buyRL = button("BuyRL");
  selectSSniper = button("SelectSSniper");
  selectASniper = button("SelectASniper");
  selectRL = button("SelectRL");
  if (SceneObject* o = look("Score")) totalScore = o->getComponent<Label>();
  if (SceneObject* o = look("Price")) price = o->getComponent<Label>();
  if (SceneObject* o = look("WarningPanel")) {
    warningMsg = o->getComponentInChildren<Label>(true);
    NotificationPabel = o->getComponent<StateMachine>();
  }
  congs = look("Congs");
  if (!missing.empty()) world().log().warning("PurchaseSystem: no " + missing + " in the scene");

  show(congs.get(), false);
  show(A_SniperProperties.get(), false);
  show(RocketProperties.get(), false);
  show(DragonSniperProperties.get(), false);
  show(A_Sniper.get(), false);
  show(RocketLancher.get(), false);
  show(DragonSniper.get(), false);
  show(buyASniper, false);
  show(buyRL, false);
  show(selectSSniper, true);
  show(selectASniper, false);
  show(selectRL, false);
  setText(price, kEquipped);
  onView_ = StandardSniper;
}

void PurchaseSystem::onUpdate() {
  const Prefs* p = prefs();
  const int credit = p ? p->getInt(keys::kScore) : 0;
  // The text is made only when the credit changed: a steady frame allocates nothing.
  if (!creditShown_ || credit != *creditShown_) {
    setText(totalScore, "$" + std::to_string(credit));
    creditShown_ = credit;
  }
  const InputModule* in = world().module<InputModule>();
  if (in && in->keyDown(Key::Escape)) world().openScene(keys::kMainMenuScene);
}

void PurchaseSystem::showOnly(Weapon w) {
  SceneObject* models[] = {S_Sniper.get(), A_Sniper.get(), DragonSniper.get(), RocketLancher.get()};
  SceneObject* panels[] = {S_SniperProperties.get(), A_SniperProperties.get(), DragonSniperProperties.get(),
                           RocketProperties.get()};
  for (int i = 0; i < 4; ++i) {
    show(models[i], i == w);
    show(panels[i], i == w);
  }
  onView_ = w;
}

void PurchaseSystem::SSniperView() {
  setText(price, kEquipped);
  // Every view closes a warning left open, this one too.
  setNotice(false);
  showOnly(StandardSniper);
  show(buyASniper, false);
  show(buyRL, false);
  show(selectSSniper, true);
  show(selectASniper, false);
  show(selectRL, false);
}

const ShopWeapon* PurchaseSystem::catalogueRow(Weapon w) const {
  const WeaponCatalogue& c = weaponCatalogue(world());
  return static_cast<size_t>(w) < c.shop.size() ? &c.shop[static_cast<size_t>(w)] : nullptr;
}

void PurchaseSystem::view(Weapon w) {
  const ShopWeapon* found = catalogueRow(w);
  if (!found) return;
  const ShopWeapon& row = *found;
  setText(warningMsg, kWarning);
  setText(price, row.priceLabel);
  showOnly(w);
  show(buyASniper, false);
  show(buyRL, false);
  show(selectSSniper, false);
  show(selectASniper, false);
  show(selectRL, false);
  const bool launcher = w == RocketLauncherWeapon;
  const Prefs* p = prefs();
  if (p && p->getInt(row.flag) == 1) {
    setText(price, kEquipped);
    show(launcher ? selectRL : selectASniper, true);
  } else {
    show(launcher ? buyRL : buyASniper, true);
  }
  if (!launcher) bindSharedBuy(w == DragonSniperWeapon ? kBuyDragon : kBuyAdvanced);
  setNotice(false);
}

void PurchaseSystem::ASniperView() {
  view(AdvancedSniper);
}

void PurchaseSystem::DragonSniperView() {
  view(DragonSniperWeapon);
}

void PurchaseSystem::RLView() {
  view(RocketLauncherWeapon);
}

void PurchaseSystem::bindSharedBuy(const char* op) {
  if (!buyASniper) return;
  for (Binding& b : buyASniper->onClick)
    if (b.target.get() == &object() && b.type == kType && (b.op == kBuyAdvanced || b.op == kBuyDragon))
      b.op = op;
}

std::string PurchaseSystem::sharedBuyOperation() const {
  if (buyASniper)
    for (const Binding& b : buyASniper->onClick)
      if (b.target.get() == &object() && b.type == kType) return b.op;
  return "none";
}

void PurchaseSystem::purchase(Weapon w) {
  const ShopWeapon* found = catalogueRow(w);
  if (!found) return;
  const ShopWeapon& row = *found;
  Prefs* p = prefs();
  // Checked and taken on the stored values in one transaction, both or neither: another copy may have
  // spent the credit meanwhile, and a game killed here keeps the credit or the weapon.
  const Prefs::Bought bought =
      p ? p->buy({keys::kScore, row.price, row.flag, keys::kCurrentLevel, row.levelNeeded}).outcome
        : Prefs::Bought::Refused;
  // Owned already: nothing to sell, and the credit is not taken a second time.
  if (bought == Prefs::Bought::AlreadyOwned) return;
  if (bought == Prefs::Bought::Refused) {
    setNotice(true);
    return;
  }
  if (aSource) aSource->playOneShot(aSource->clip);
  show(congs.get(), true);
  setText(price, kEquipped);
  const bool launcher = w == RocketLauncherWeapon;
  show(launcher ? buyRL : buyASniper, false);
  show(launcher ? selectRL : selectASniper, true);
}

void PurchaseSystem::BuyASniper() {
  purchase(AdvancedSniper);
}

void PurchaseSystem::BuyADragonSniper() {
  purchase(DragonSniperWeapon);
}

void PurchaseSystem::BuyRocketLancher() {
  purchase(RocketLauncherWeapon);
}

void PurchaseSystem::setNotice(bool shown) {
  if (NotificationPabel) NotificationPabel->setBool(kNotice, shown);
}

void PurchaseSystem::selectNext() {
  world().openScene(world().sceneIndex() + 1);
}

void PurchaseSystem::SSSniper() {
  selectNext();
}

void PurchaseSystem::SASniper() {
  selectNext();
}

void PurchaseSystem::SRL() {
  selectNext();
}

void PurchaseSystem::okNotification() {
  setNotice(false);
}

void PurchaseSystem::OK() {
  show(congs.get(), false);
  const Prefs* p = prefs();
  const bool base = p && p->getInt(keys::kMode) == keys::kModeBase;
  const char* scene = base ? keys::kBaseMissionScene : keys::kCityMissionScene;
  // The index may come from a win of the other mode, or from before the progress was reset.
  LevelManager::keepUnlocked(world(), p, scene, missionTable(world()).count());
  world().openScene(std::string(scene));
}

void PurchaseSystem::Back() {
  world().openScene(keys::kMainMenuScene);
}

void PurchaseSystem::watchAD() {
  // The shop grants nothing for watching an ad.
}

std::string PurchaseSystem::shownBuyControl() const {
  if (shown(buyASniper)) return "BuyASniper";
  if (shown(buyRL)) return "BuyRL";
  return "none";
}

std::string PurchaseSystem::shownSelectControl() const {
  std::string out;
  for (const auto* b : {&selectSSniper, &selectASniper, &selectRL})
    if (shown(*b)) out += (out.empty() ? "" : ",") + (*b)->object().name();
  return out.empty() ? "none" : out;
}

std::string PurchaseSystem::shownModel() const {
  std::string out;
  for (const auto* m : {&S_Sniper, &A_Sniper, &DragonSniper, &RocketLancher})
    if (SceneObject* o = m->get(); o && o->activeSelf()) out += (out.empty() ? "" : ",") + o->name();
  return out.empty() ? "none" : out;
}

bool PurchaseSystem::noticeShown() const {
  return NotificationPabel && NotificationPabel->getBool(kNotice);
}

bool PurchaseSystem::congratulationsShown() const {
  return congs && congs->activeSelf();
}

std::string PurchaseSystem::priceText() const {
  return price ? price->text : "";
}

std::string PurchaseSystem::creditText() const {
  return totalScore ? totalScore->text : "";
}

}  // namespace rl

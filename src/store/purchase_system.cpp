// SPDX-License-Identifier: MIT
#include "store/purchase_system.h"

#include <algorithm>
#include <iterator>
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

  std::vector<std::string> missing;
  auto look = [&](const std::string& name) -> SceneObject* {
    if (name.empty()) return nullptr;
    SceneObject* o = world().findAny(name);
    if (!o && std::find(missing.begin(), missing.end(), name) == missing.end()) missing.push_back(name);
    return o;
  };
  auto button = [&](const std::string& name) -> Button* {
    SceneObject* o = look(name);
    return o ? o->getComponent<Button>() : nullptr;
  };
  stands_.clear();
  for (const ShopWeapon& row : weaponCatalogue(world()).shop)
    stands_.push_back({look(row.model), look(row.panel), button(row.buyControl), button(row.selectControl)});
  if (SceneObject* o = look("Score")) totalScore = o->getComponent<Label>();
  if (SceneObject* o = look("Price")) price = o->getComponent<Label>();
  if (SceneObject* o = look("WarningPanel")) {
    warningMsg = o->getComponentInChildren<Label>(true);
    NotificationPanel = o->getComponent<StateMachine>();
  }
  congs = look("Congs");
  if (!missing.empty()) {
    std::string names;
    for (const std::string& n : missing) names += (names.empty() ? "\"" : ", \"") + n + "\"";
    world().log().warning("PurchaseSystem: no " + names + " in the scene");
  }

  show(congs.get(), false);
  showOnly(StandardSniper);
  hideControls();
  if (!stands_.empty()) show(stands_[0].select, true);
  setText(price, kEquipped);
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

void PurchaseSystem::showOnly(int stand) {
  for (size_t i = 0; i < stands_.size(); ++i) {
    show(stands_[i].model.get(), static_cast<int>(i) == stand);
    show(stands_[i].panel.get(), static_cast<int>(i) == stand);
  }
  onView_ = stand;
}

void PurchaseSystem::hideControls() {
  for (const Stand& s : stands_) {
    show(s.buy, false);
    show(s.select, false);
  }
}

const ShopWeapon* PurchaseSystem::catalogueRow(int stand) const {
  const WeaponCatalogue& c = weaponCatalogue(world());
  return stand >= 0 && static_cast<size_t>(stand) < c.shop.size() &&
                 static_cast<size_t>(stand) < stands_.size()
             ? &c.shop[static_cast<size_t>(stand)]
             : nullptr;
}

void PurchaseSystem::view(int stand) {
  const ShopWeapon* found = catalogueRow(stand);
  if (!found) return;
  const ShopWeapon& row = *found;
  const Stand& s = stands_[static_cast<size_t>(stand)];
  setText(warningMsg, kWarning);
  showOnly(stand);
  hideControls();
  const Prefs* p = prefs();
  if (row.flag.empty() || (p && p->getInt(row.flag) == 1)) {
    setText(price, kEquipped);
    show(s.select, true);
  } else {
    setText(price, row.priceLabel);
    show(s.buy, true);
  }
  bindSharedBuy(stand);
  // Every view closes a warning left open.
  setNotice(false);
}

void PurchaseSystem::viewNamed(const char* op) {
  view(weaponCatalogue(world()).shopIndexOfView(op));
}

void PurchaseSystem::SSniperView() {
  viewNamed("SSniperView");
}

void PurchaseSystem::ASniperView() {
  viewNamed("ASniperView");
}

void PurchaseSystem::DragonSniperView() {
  viewNamed("DragonSniperView");
}

void PurchaseSystem::RLView() {
  viewNamed("RLView");
}

void PurchaseSystem::View(int stand) {
  view(stand);
}

void PurchaseSystem::bindSharedBuy(int stand) {
  const ShopWeapon* row = catalogueRow(stand);
  Button* control = stands_[static_cast<size_t>(stand)].buy.get();
  if (!row || !control || row->buyOp.empty()) return;
  const bool takesStand = ShopWeapon::takesStand(row->buyOp);
  for (Binding& b : control->onClick)
    if (b.target.get() == &object() && b.type == kType &&
        std::find(std::begin(kShopBuyOps), std::end(kShopBuyOps), b.op) != std::end(kShopBuyOps)) {
      b.op = row->buyOp;
      b.arg = takesStand ? stand : 0;
      b.hasArg = takesStand;
    }
}

std::string PurchaseSystem::sharedBuyOperation() const {
  // The first stand's buy control (the advanced sniper's, which the Dragon sniper shares).
  for (const Stand& s : stands_)
    if (const Button* control = s.buy.get()) {
      for (const Binding& b : control->onClick)
        if (b.target.get() == &object() && b.type == kType) return b.op;
      break;
    }
  return "none";
}

void PurchaseSystem::purchase(int stand) {
  const ShopWeapon* found = catalogueRow(stand);
  if (!found || found->flag.empty()) return;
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
  const Stand& s = stands_[static_cast<size_t>(stand)];
  show(s.buy, false);
  show(s.select, true);
}

void PurchaseSystem::buyNamed(const char* op) {
  purchase(weaponCatalogue(world()).shopIndexOfBuy(op));
}

void PurchaseSystem::BuyASniper() {
  buyNamed("BuyASniper");
}

void PurchaseSystem::BuyADragonSniper() {
  buyNamed("BuyADragonSniper");
}

void PurchaseSystem::BuyRocketLauncher() {
  buyNamed("BuyRocketLancher");
}

void PurchaseSystem::Buy(int stand) {
  purchase(stand);
}

void PurchaseSystem::setNotice(bool shown) {
  if (NotificationPanel) NotificationPanel->setBool(kNotice, shown);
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

void PurchaseSystem::Select(int) {
  selectNext();
}

void PurchaseSystem::okNotification() {
  setNotice(false);
}

void PurchaseSystem::OK() {
  show(congs.get(), false);
  const Prefs* p = prefs();
  const MissionMode* mode = missionTable(world()).playedMode(p ? p->getInt(keys::kMode) : 0);
  if (!mode) {
    world().log().warning("PurchaseSystem: the mission table has no mode to play");
    return;
  }
  // The index may come from a win of the other mode, or from before the progress was reset.
  LevelManager::keepUnlocked(world(), p, mode->scene);
  world().openScene(mode->scene);
}

void PurchaseSystem::Back() {
  world().openScene(keys::kMainMenuScene);
}

void PurchaseSystem::watchAD() {
  // The shop grants nothing for watching an ad.
}

namespace {

// The names of the shown objects, each once, in the order of the stands; "none" for none.
template <class Stand, class Pick>
std::string shownNames(const std::vector<Stand>& stands, Pick pick, bool firstOnly) {
  std::string out;
  std::vector<const SceneObject*> seen;
  for (const auto& s : stands) {
    const SceneObject* o = pick(s);
    if (!o || !o->activeSelf() || std::find(seen.begin(), seen.end(), o) != seen.end()) continue;
    seen.push_back(o);
    out += (out.empty() ? "" : ",") + o->name();
    if (firstOnly) break;
  }
  return out.empty() ? "none" : out;
}

template <class T>
const SceneObject* objectOf(const Ref<T>& r) {
  return r ? &r->object() : nullptr;
}

}  // namespace

std::string PurchaseSystem::shownBuyControl() const {
  return shownNames(
      stands_, [](const Stand& s) { return objectOf(s.buy); }, true);
}

std::string PurchaseSystem::shownSelectControl() const {
  return shownNames(
      stands_, [](const Stand& s) { return objectOf(s.select); }, false);
}

std::string PurchaseSystem::shownModel() const {
  return shownNames(
      stands_, [](const Stand& s) { return s.model.get(); }, false);
}

bool PurchaseSystem::noticeShown() const {
  return NotificationPanel && NotificationPanel->getBool(kNotice);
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

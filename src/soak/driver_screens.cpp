// SPDX-License-Identifier: MIT
// The soak's routes through the menu screens: their buttons where they have them, else the console.
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/commands.h"
#include "platform/core/object.h"
#include "platform/core/values.h"
#include "platform/core/world.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/ui.h"
#include "soak/buttons.h"
#include "soak/driver.h"
#include "state/keys.h"
#include "state/level_manager.h"
#include "state/mission_table.h"

namespace rl::soak {

bool Driver::wantsToBuy() const {
  const int credit = pref(keys::kScore), level = pref(keys::kCurrentLevel);
  for (const Weapon& weapon : ledger_.weapons())
    if (pref(weapon.flag.c_str()) == 0 &&
        (knowsShowroom_ ? weapon.showroomItem >= 0 && credit >= weapon.showroomPrice
                        : weapon.inShop() && credit >= weapon.shopPrice && level >= weapon.shopLevel))
      return true;
  return false;
}

int Driver::cheapestInShop() const {
  int cheapest = std::numeric_limits<int>::max();
  for (const Weapon& weapon : ledger_.weapons())
    if (weapon.inShop()) cheapest = std::min(cheapest, weapon.shopPrice);
  return cheapest;
}

bool Driver::ownsEverything() const {
  for (const Weapon& weapon : ledger_.weapons())
    if (pref(weapon.flag.c_str()) != 1) return false;
  return true;
}

// Someone else plays on from nothing (a new install): every saved key back to 0, the main menu opened
// again so that its first-run set-up runs. Only a player who owns everything gives way, so each player
// has weapons to save up for. It happens on a menu screen, between missions.
void Driver::newPlayer() {
  remember("# a new player: the saved progress starts over");
  std::vector<std::string> keys;
  if (const Prefs* p = w_.module<Prefs>())
    for (const auto& [key, value] : p->all())
      if (value != 0) keys.push_back(key);
  resetting_ = true;
  for (const std::string& key : keys) exec({"setprefs", key, "0"});
  resetting_ = false;
  ledger_.newPlayer(w_);
  ++res_.figures.players;
  knowsShowroom_ = rng_.value() < 0.5f;
  allOwnedSince_ = -1;
  openByConsole(std::to_string(keys::kMainMenuScene), "a new player");
}

bool Driver::followWants() {
  if (wants_.empty()) return false;
  const Want h = wants_.front();
  Button* found = nullptr;
  for (Button* b : pressableButtons(w_)) {
    for (const Binding& k : b->onClick)
      if (k.type == h.type && (h.prefix ? k.op.rfind(h.op, 0) == 0 : k.op == h.op) &&
          (h.arg == kAnyArg || k.arg == h.arg))
        found = b;
    if (found) break;
  }
  if (found) {
    wants_.pop_front();
    wantSince_ = w_.frameCount();
    press(found);
    return true;
  }
  if (closePanel()) return true;
  if (static_cast<double>(w_.frameCount() - wantSince_) * w_.config().frameTime > h.patience) {
    remember("# nothing to press for " + h.type + "." + h.op + (h.prefix ? "*" : ""));
    wants_.pop_front();
    wantSince_ = w_.frameCount();
    return true;
  }
  frames(15);
  return true;
}

void Driver::want(std::vector<Want> ws) {
  wants_.assign(ws.begin(), ws.end());
  wantSince_ = w_.frameCount();
  planned_ = true;
}

bool Driver::newPlayerDue() {
  if (o_.newPlayerAfter <= 0 || !ownsEverything()) return false;
  if (allOwnedSince_ < 0) {
    allOwnedSince_ = res_.missions;
    newPlayerIn_ = rng_.range(std::max(1, o_.newPlayerAfter / 2), o_.newPlayerAfter * 3 / 2 + 1);
  }
  return res_.missions - allOwnedSince_ >= newPlayerIn_;
}

void Driver::menuStep() {
  if (anyButtonOf(w_, "StartScene")) {
    // The exit dialog (a monkey press) is closed, never confirmed.
    if (Button* no = buttonFor(w_, "StartScene", "no")) {
      wants_.clear();
      press(no);
      return;
    }
    if (followWants()) return;
    // Mode 4 and 2/3 lead to the level select; mode 1 and the store lead to the shop. A player who
    // can pay for a weapon they lack mostly goes shopping first.
    const float r = rng_.value();
    if (r < 0.1f || (wantsToBuy() && r < 0.8f)) {
      want({{"StartScene", "Store", kAnyArg, 10}});
      return;
    }
    const int mode = r < 0.45f ? 4 : r < 0.65f ? 2 : r < 0.85f ? 3 : 1;
    want({{"StartScene", "Play", kAnyArg, 10}, {"StartScene", "Mode", mode, 5}});
    return;
  }
  note("\"" + sceneName_ +
       "\" has no main-menu buttons: the mode is written and the level select opened by the console");
  if (rng_.value() < 0.1f) {
    openByConsole(std::to_string(keys::kWeaponShopScene), "the store");
    return;
  }
  // One of the table's modes, each as likely.
  const std::vector<MissionMode>& modes = missionTable(w_).modes;
  const float r = rng_.value();
  const int mode =
      modes.empty()
          ? 0
          : modes[std::min(modes.size() - 1, static_cast<size_t>(r * static_cast<float>(modes.size())))]
                .value;
  exec({"setprefs", keys::kMode, std::to_string(mode)});
  openByConsole(std::to_string(keys::kLevelSelectScene), "a mode chosen");
}

void Driver::shopStep() {
  if (anyButtonOf(w_, "PurchaseSystem")) {
    if (followWants()) return;
    // A weapon the player lacks: bought here when the credit and the progress allow, or in the
    // showroom (cheaper) when only its price is paid, and now and then when both are; one after
    // another while the credit lasts.
    const int credit = pref(keys::kScore), level = pref(keys::kCurrentLevel);
    const Weapon* here = nullptr;
    bool showroom = false;
    for (const Weapon& weapon : ledger_.weapons()) {
      if (pref(weapon.flag.c_str()) != 0) continue;
      if (!here && weapon.inShop() && credit >= weapon.shopPrice && level >= weapon.shopLevel) here = &weapon;
      showroom = showroom || (weapon.showroomItem >= 0 && credit >= weapon.showroomPrice);
    }
    // Not straight back to the showroom it came from: what it could buy there is bought.
    if (buysThisVisit_ < static_cast<int>(ledger_.weapons().size()) && showroom && knowsShowroom_ &&
        cameFrom_ != keys::kShowroomScene && (!here || rng_.value() < 0.35f)) {
      want({{"SceneLink", "Open", kAnyArg, 3}});
      return;
    }
    if (buysThisVisit_ < static_cast<int>(ledger_.weapons().size()) && here) {
      ++buysThisVisit_;
      want({{"PurchaseSystem", here->shopView, here->shopViewArg < 0 ? kAnyArg : here->shopViewArg, 3},
            {"PurchaseSystem", "Buy", kAnyArg, 3, true}});
      return;
    }
    if (planned_) {
      // The purchases went through or were refused: on to the level select, or back home.
      want({{"PurchaseSystem", "OK", kAnyArg, 2},
            {"PurchaseSystem", "SSSniper", kAnyArg, 0.5},
            {"PurchaseSystem", "SASniper", kAnyArg, 0.5},
            {"PurchaseSystem", "SRL", kAnyArg, 0.5},
            {"PurchaseSystem", "Select", kAnyArg, 0.5},
            {"PurchaseSystem", "Back", kAnyArg, 2}});
      return;
    }
    if (rng_.value() < 0.2f)
      want({{"SceneLink", "Open", kAnyArg, 3}});
    else
      want({{"PurchaseSystem", "SSSniper", kAnyArg, 3}, {"PurchaseSystem", "Back", kAnyArg, 3}});
    return;
  }
  note("\"" + sceneName_ +
       "\" has no shop buttons: the level select is opened by the console, as choosing a weapon would");
  openByConsole(std::to_string(keys::kLevelSelectScene), "a weapon chosen");
}

void Driver::levelSelectStep() {
  const MissionMode* mode = missionTable(w_).modeOf(pref(keys::kMode));
  const int progress = mode ? pref(mode->progress.c_str()) : pref(keys::kCurrentLevel);
  const int newest = std::clamp(progress, 0, std::max(0, missionTable(w_).count() - 1));
  if (anyButtonOf(w_, "LevelManager")) {
    if (followWants()) return;
    if (planned_) {
      // The briefing did not come (a weapon is missing): to the store when the credit buys one, else
      // close the warning and choose again.
      if (pref(keys::kScore) >= cheapestInShop())
        want({{"LevelManager", "GunStore", kAnyArg, 1}, {"LevelManager", "Close", kAnyArg, 1}});
      else
        want({{"LevelManager", "Close", kAnyArg, 1}});
      planned_ = false;
      return;
    }
    // Credit to spend: back to the main menu and its store, as often as not.
    if (wantsToBuy() && rng_.value() < 0.5f) {
      want({{"LevelManager", "Back", kAnyArg, 3}});
      return;
    }
    // The missions the level select opened (it wrote "CurrentLevel" before its first frame); one in a
    // snap list is brought to the middle through the list's bar first.
    std::vector<int> open;
    for (Button* b : boundButtons(w_, "LevelManager", "LoadLevel"))
      for (const Binding& k : b->onClick)
        if (k.type == "LevelManager" && k.op == "LoadLevel" && k.arg <= pref(keys::kCurrentLevel))
          open.push_back(k.arg);
    std::sort(open.begin(), open.end());
    open.erase(std::unique(open.begin(), open.end()), open.end());
    if (open.empty()) {
      want({{"LevelManager", "Back", kAnyArg, 3}});
      return;
    }
    std::vector<int> armed;
    for (int n : open)
      if (const char* needs = missionNeeds(w_, n); !needs || pref(needs) == 1) armed.push_back(n);
    const std::vector<int>& from = armed.empty() || rng_.value() < 0.1f ? open : armed;
    const int n = rng_.value() < 0.7f ? from.back() : from[rng_.range(0, static_cast<int>(from.size()))];
    for (Button* b : boundButtons(w_, "LevelManager", "LoadLevel", n)) {
      if (pressable(w_, *b)) break;
      if (const auto spot = listSpot(w_, *b)) {
        swipe(spot->bar, spot->value);
        break;
      }
    }
    want({{"LevelManager", "LoadLevel", n, 3}, {"LevelManager", "LetsPlay", kAnyArg, 8}});
    return;
  }
  note("\"" + sceneName_ +
       "\" has no level buttons: the console does what the level select would (progress into "
       "CurrentLevel, the mission index, the mission scene)");
  const int n = rng_.value() < 0.7f ? newest : rng_.range(0, newest + 1);
  if (mode) exec({"setprefs", keys::kCurrentLevel, std::to_string(progress)});
  exec({"mission", std::to_string(n)});
  exec({"setprefs", keys::kSelectedLevel, std::to_string(n)});
  const MissionMode* played = missionTable(w_).playedMode(pref(keys::kMode));
  openByConsole(played ? played->scene : std::string(), "the mission chosen");
}

void Driver::showroomStep() {
  if (followWants()) return;
  // Its items 1 to 3 are the weapons the shop sells, cheaper: bought one after another while the
  // credit lasts.
  const int credit = pref(keys::kScore);
  for (const Weapon& weapon : ledger_.weapons())
    if (buysThisVisit_ < static_cast<int>(ledger_.weapons().size()) && weapon.showroomItem >= 0 &&
        pref(weapon.flag.c_str()) == 0 && credit >= weapon.showroomPrice) {
      ++buysThisVisit_;
      want({{"GunPurchaser", "SelectSniper", weapon.showroomItem, 3}, {"GunPurchaser", "Buyy", kAnyArg, 3}});
      return;
    }
  if (planned_) {
    want({{"GunPurchaser", "Next", kAnyArg, 2}, {"SceneLink", "Open", kAnyArg, 2}});
    return;
  }
  want({{"GunPurchaser", "SelectSniper", rng_.range(0, 7), 3}, {"GunPurchaser", "Next", kAnyArg, 3}});
}

// A swipe along a snap list's bar as the player drags it: down on the bar, along it, up (the list
// follows its bar only while the pointer is held).
void Driver::swipe(const std::string& barPath, float target) {
  SceneObject* o = w_.findAny(barPath);
  const ScrollBar* bar = o ? o->getComponent<ScrollBar>() : nullptr;
  UiModule* ui = w_.module<UiModule>();
  Rect r;
  if (!bar || !ui || !ui->screenRect(*o, &r)) return;
  const bool vertical = bar->direction == "bottomToTop" || bar->direction == "topToBottom";
  const float sign = bar->direction == "rightToLeft" || bar->direction == "bottomToTop" ? -1.0f : 1.0f;
  const float free = (vertical ? r.h : r.w) * (1 - std::clamp(bar->handleSize, 0.0f, 1.0f));
  const Vec2 from = r.center();
  Vec2 to = from;
  (vertical ? to.y : to.x) += sign * (target - bar->value) * free;
  to.x = std::clamp(to.x, 0.0f, static_cast<float>(ui->screenWidth() - 1));
  to.y = std::clamp(to.y, 0.0f, static_cast<float>(ui->screenHeight() - 1));
  auto at = [](Vec2 p) { return std::vector<std::string>{formatNumber(p.x, 1), formatNumber(p.y, 1)}; };
  std::vector<std::string> down{"pointer", "down"}, move{"pointer", "move"}, up{"pointer", "up"};
  for (auto* words : {&down, &move, &up}) {
    const auto p = at(words == &down ? from : to);
    words->insert(words->end(), p.begin(), p.end());
  }
  exec(down);
  frames(2);
  exec(move);
  frames(2);
  exec(up);
  frames(1);
}

// A panel over what the route wants (a monkey press opened it) is closed the way the player would.
bool Driver::closePanel() {
  // The level select's warning is its route's own business (to the store, or closed).
  static const char* const kClosers[][2] = {
      {"SettingsScreen", "Close"}, {"StartScene", "no"}, {"PurchaseSystem", "okNotification"}};
  for (const auto& c : kClosers)
    if (Button* b = buttonFor(w_, c[0], c[1])) return press(b);
  return false;
}

}  // namespace rl::soak

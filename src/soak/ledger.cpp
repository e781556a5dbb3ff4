// SPDX-License-Identifier: MIT
#include "soak/ledger.h"

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>

#include "enemies/path_end.h"
#include "mission/game_controller.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/prefs/prefs.h"
#include "state/keys.h"
#include "state/level_manager.h"
#include "state/mission_table.h"
#include "store/weapon_catalogue.h"

namespace rl::soak {

std::vector<Weapon> weaponsForSale(const WeaponCatalogue& c) {
  std::vector<Weapon> out;
  for (size_t i = 0; i < c.shop.size(); ++i) {
    const ShopWeapon& s = c.shop[i];
    if (s.flag.empty()) continue;
    Weapon w{s.flag,
             s.price,
             s.levelNeeded,
             s.view,
             c.showroomIndex(s.flag),
             0,
             ShopWeapon::takesStand(s.view) ? static_cast<int>(i) : -1};
    if (w.showroomItem >= 0) w.showroomPrice = c.showroom[static_cast<size_t>(w.showroomItem)].price;
    out.push_back(std::move(w));
  }
  for (size_t i = 0; i < c.showroom.size(); ++i) {
    const ShowroomWeapon& s = c.showroom[i];
    if (!s.flag.empty() && !c.shopRow(s.flag))
      out.push_back({s.flag, 0, 0, "", static_cast<int>(i), s.price});
  }
  return out;
}

const char* missionNeeds(World& w, int mission) {
  return LevelManager::briefing(missionTable(w), mission).needs;
}

namespace {

constexpr const char* kSingletons[] = {"AdsManager", "SoundManager"};

// Memory allowed above the warm-up's peak: allocators and caches settle, a leak keeps going.
constexpr long kMarginKb = 16 * 1024;
constexpr double kMarginShare = 0.10;

int pref(World& w, const char* key) {
  const Prefs* p = w.module<Prefs>();
  return p ? p->getInt(key) : 0;
}

bool fail(std::string* why, std::string m) {
  if (why) *why = std::move(m);
  return false;
}

}  // namespace

long residentKb() {
  std::ifstream f("/proc/self/statm");
  long pages = 0, resident = 0;
  if (!(f >> pages >> resident)) return 0;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void Ledger::begin(World& w) {
  credit_ = pref(w, keys::kScore);
  credit0_ = credit_;
  modes_ = missionTable(w).modes;
  progress_.assign(modes_.size(), 0);
  for (size_t m = 0; m < modes_.size(); ++m) progress_[m] = pref(w, modes_[m].progress.c_str());
  weapons_ = weaponsForSale(weaponCatalogue(w));
  bought_.assign(weapons_.size(), {});
  flags_.assign(weapons_.size(), 0);
  for (size_t f = 0; f < weapons_.size(); ++f) flags_[f] = pref(w, weapons_[f].flag.c_str());
}

void Ledger::newPlayer(World& w) {
  // The credit identity carries on: credit = start + banked - spent, with the start moved.
  credit_ = pref(w, keys::kScore);
  credit0_ = credit_ - banked_ + spent_;
  for (size_t m = 0; m < modes_.size(); ++m) progress_[m] = pref(w, modes_[m].progress.c_str());
  for (size_t f = 0; f < weapons_.size(); ++f) flags_[f] = pref(w, weapons_[f].flag.c_str());
}

void Ledger::setWarmup(int minMissions, int maxMissions, int levelsToSee) {
  minWarm_ = std::max(1, minMissions);
  maxWarm_ = std::max(minWarm_, maxMissions);
  levelsToSee_ = levelsToSee;
}

size_t Ledger::keptLimit() const {
  return 2 * keptTotal_ + 16;
}

long Ledger::rssLimitKb() const {
  return peakKb_ + std::max(kMarginKb, static_cast<long>(peakKb_ * kMarginShare));
}

bool Ledger::check(World& w, std::string* why) {
  // Points are taken in the frame the controller banks them, before anything else can move the credit.
  if (GameController* g = GameController::Instance(w).get()) {
    if (g != controller_.get()) {
      controller_ = g;
      controllerBanked_ = 0;
      bankedOpening_ = 0;
    }
    if (g->pointsBanked() != controllerBanked_) {
      if (g->pointsBanked() != controllerBanked_ + 1)
        return fail(why, "the mission banked its points " + std::to_string(g->pointsBanked()) + " times");
      controllerBanked_ = g->pointsBanked();
      banked_ += g->pointsSoFar();
      bankedOpening_ += g->pointsSoFar();
    }
  }
  const int creditNow = pref(w, keys::kScore);
  if (!checkFlags(w, creditNow, why)) return false;
  credit_ = creditNow;
  const int64_t expected = credit0_ + banked_ - spent_;
  if (creditNow < 0) return fail(why, "the credit is " + std::to_string(creditNow) + ", below 0");
  if (creditNow != expected)
    return fail(why, "the credit is " + std::to_string(creditNow) + ", expected " + std::to_string(expected) +
                         " (" + std::to_string(credit0_) + " at the start + " + std::to_string(banked_) +
                         " banked - " + std::to_string(spent_) + " spent)");
  if (!checkProgress(w, why)) return false;
  return checkSingletons(w, why);
}

bool Ledger::checkFlags(World& w, int creditNow, std::string* why) {
  for (size_t f = 0; f < weapons_.size(); ++f) {
    const Weapon& weapon = weapons_[f];
    const int now = pref(w, weapon.flag.c_str());
    if (now == flags_[f]) continue;
    const std::string key = weapon.flag;
    if (flags_[f] != 0 || now != 1)
      return fail(why, key + " went from " + std::to_string(flags_[f]) + " to " + std::to_string(now));
    const int64_t drop = static_cast<int64_t>(credit_) - creditNow;
    const bool shop = weapon.inShop() && drop == weapon.shopPrice;
    if (!shop && (weapon.showroomItem < 0 || drop != weapon.showroomPrice))
      return fail(why, key + " was set while the credit went from " + std::to_string(credit_) + " to " +
                           std::to_string(creditNow) + " (its price is " + std::to_string(weapon.shopPrice) +
                           " or " + std::to_string(weapon.showroomPrice) + ")");
    flags_[f] = now;
    spent_ += drop;
    credit_ = creditNow;
    ++purchases_;
    ++bought_[f][shop ? kShop : kShowroom];
  }
  return true;
}

bool Ledger::checkProgress(World& w, std::string* why) {
  for (size_t m = 0; m < modes_.size(); ++m) {
    const MissionMode& mode = modes_[m];
    const int now = pref(w, mode.progress.c_str());
    const int was = progress_[m];
    if (now == was) continue;
    const std::string& key = mode.progress;
    const std::string change = key + " went from " + std::to_string(was) + " to " + std::to_string(now);
    if (now != was + 1) return fail(why, change + ": progress grows by one");
    // A success may come while the pause window is up (a round in flight), so the success is the
    // controller's condition rather than its window.
    const GameController* g = GameController::Instance(w).get();
    const bool success = g && g->enemiesLeft() == 0 && !PathEnd::Failed(w) && g->outcomeSteps() > 0;
    if (!success || w.sceneName() != mode.scene)
      return fail(why, change + " outside a success in \"" + mode.scene + "\"");
    if (pref(w, keys::kMode) != mode.value)
      return fail(why, change + " while \"Mode\" is " + std::to_string(pref(w, keys::kMode)));
    if (g->levelIndex() != was)
      return fail(why, change + " after mission index " + std::to_string(g->levelIndex()) +
                           ", not the newest (" + std::to_string(was) + ")");
    progress_[m] = now;
  }
  return true;
}

bool Ledger::checkSingletons(World& w, std::string* why) {
  for (const char* name : kSingletons) {
    int n = 0;
    for (const SceneObject* o : w.rootObjects())
      if (o->name() == name && !o->removing()) ++n;
    if (n > 1) return fail(why, std::to_string(n) + " objects named \"" + name + "\"");
    if (n == 1) singletonsSeen_.insert(name);
    if (n == 0 && singletonsSeen_.count(name)) return fail(why, std::string("\"") + name + "\" is gone");
  }
  return true;
}

bool Ledger::sceneSettled(World& w, const std::string& key, std::string* why) {
  size_t inScene = 0, kept = 0;
  std::map<std::string, int> keptRoots;
  for (const SceneObject* o : w.allObjects()) {
    if (o->removing()) continue;
    if (!o->keptAcrossScenes()) {
      ++inScene;
      continue;
    }
    ++kept;
    if (!o->parent()) ++keptRoots[o->name()];
  }
  for (const auto& [name, n] : keptRoots)
    if (n > 1) return fail(why, std::to_string(n) + " objects named \"" + name + "\" are kept across scenes");
  // Survivors hold passing children (an ad on the screen), so growth is a leak only well past the
  // warm-up's most.
  if (warm_ && kept > keptLimit())
    return fail(why, std::to_string(kept) +
                         " objects kept across scenes after the warm-up, which kept at most " +
                         std::to_string(keptTotal_));
  if (!warm_) keptTotal_ = std::max(keptTotal_, kept);
  const auto [it, first] = sceneObjects_.emplace(key, inScene);
  if (!first && it->second != inScene)
    return fail(why, "\"" + key + "\" opened with " + std::to_string(inScene) + " objects, " +
                         std::to_string(it->second) + " the first time");
  // "Game Play#3 owning 100": the level is what the warm-up waits for.
  if (const size_t hash = key.find('#'); hash != std::string::npos)
    levelsSeen_.insert(key.substr(0, key.find(' ', hash)));
  return true;
}

bool Ledger::missionEnded(long rssKb, std::string* why) {
  ++missions_;
  if (!warm_) {
    peakKb_ = std::max(peakKb_, rssKb);
    const bool seenAll = static_cast<int>(levelsSeen_.size()) >= levelsToSee_;
    if ((missions_ >= minWarm_ && seenAll) || missions_ >= maxWarm_) {
      warm_ = true;
      warmAt_ = missions_;
    }
    return true;
  }
  if (memoryReportOnly_ || rssKb <= 0 || rssKb <= rssLimitKb()) return true;
  return fail(why, "resident memory " + std::to_string(rssKb / 1024) + " MB at mission " +
                       std::to_string(missions_) + ", the warm-up peaked at " +
                       std::to_string(peakKb_ / 1024) + " MB");
}

}  // namespace rl::soak

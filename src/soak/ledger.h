// SPDX-License-Identifier: MIT
#pragma once
// The invariants the soak holds the game to, kept as a ledger of what the game did:
//
// - the credit is never below 0 and equals the credit at the start plus every mission's banked points
//   minus every purchase (the points are taken from the mission controller in the frame it banks them);
// - a progress key only grows, by one, in a success of that mode's newest mission;
// - a purchase flag goes from 0 to 1 only together with a drop of the credit by one of its prices, and
//   never back;
// - at most one "AdsManager" and one "SoundManager", and exactly one once it exists;
// - a scene (a mission scene: a scene and level) opens with the same number of objects every time,
//   no two objects kept across scenes share a name, and after the warm-up the kept ones (with their
//   children) stay below twice the warm-up's most plus 16;
// - after the warm-up, resident memory stays within a margin of its peak during the warm-up.
//
// Each check returns false with a message when an invariant is broken; the ledger stays as it was.
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/core/ref.h"
#include "state/mission_table.h"

namespace rl {
class World;
class GameController;
struct WeaponCatalogue;
}  // namespace rl

namespace rl::soak {

// The weapons for sale: the purchase flag, the shop's price and the mission progress it asks for, the
// shop's view operation (with the stand's index as its argument when it is the generic one), and the
// showroom's item and (lower) price.
// Made from the weapons catalogue: each weapon with a purchase flag, with its shop row (shopView empty
// when the shop does not sell it) and its showroom row (showroomItem -1 when the showroom does not).
struct Weapon {
  std::string flag;
  int shopPrice = 0, shopLevel = 0;
  std::string shopView;
  bool inShop() const { return !shopView.empty(); }
  int showroomItem = -1, showroomPrice = 0;
  int shopViewArg = -1;  // the view operation's argument; -1: it takes none
};
std::vector<Weapon> weaponsForSale(const WeaponCatalogue& c);
// The purchase flag a mission's briefing asks for (null: none), as the level select reads it from the
// world's mission table.
const char* missionNeeds(World& w, int mission);
using Bought = std::vector<std::array<int, 2>>;  // by weapon (weaponsForSale's order), then place

enum Place { kShop, kShowroom, kPlaces };

class Ledger {
 public:
  // Reads the start state: credit, progress, flags.
  void begin(World& w);
  // A new player takes over with the saved progress started over (every key back to 0): the flags and
  // the progress may go back this once; what was banked and bought stays counted.
  void newPlayer(World& w);

  // After every frame and every command: the prefs invariants and the singletons.
  bool check(World& w, std::string* why);
  // The first frame of a scene has run: object counts. `key` names the scene, for a mission scene
  // "<scene>#<level>", and anything after a space that may change what it holds.
  bool sceneSettled(World& w, const std::string& key, std::string* why);
  // A mission scene was left; rssKb is the resident size now (0: unknown).
  bool missionEnded(long rssKb, std::string* why);

  // The warm-up ends once every mission of both scenes has opened, or at this many missions.
  void setWarmup(int minMissions, int maxMissions, int levelsToSee);
  bool warmedUp() const { return warm_; }
  int warmupMission() const { return warmAt_; }
  // Memory is sampled but not held to the margin (the sanitizers keep memory of their own).
  void setMemoryReportOnly(bool on) { memoryReportOnly_ = on; }

  int purchases() const { return purchases_; }
  // Purchases by weapon (weapons()' order) and place, told apart by the price paid.
  const Bought& bought() const { return bought_; }
  // The weapons for sale, from the world's catalogue when begin ran.
  const std::vector<Weapon>& weapons() const { return weapons_; }
  int64_t banked() const { return banked_; }
  int64_t spent() const { return spent_; }
  int credit() const { return credit_; }
  long peakRssKb() const { return peakKb_; }
  long rssLimitKb() const;
  size_t keptLimit() const;
  // Points banked in the open mission scene so far.
  int64_t bankedThisOpening() const { return bankedOpening_; }

 private:
  bool checkFlags(World& w, int creditNow, std::string* why);
  bool checkProgress(World& w, std::string* why);
  bool checkSingletons(World& w, std::string* why);

  int64_t credit0_ = 0;  // the credit at the start, moved when a new player starts over
  int credit_ = 0;
  int64_t banked_ = 0, spent_ = 0, bankedOpening_ = 0;
  int purchases_ = 0;
  std::vector<Weapon> weapons_;
  Bought bought_;
  std::vector<MissionMode> modes_;  // the mission table's, when begin ran
  std::vector<int> progress_;       // by mode
  std::vector<int> flags_;
  Ref<GameController> controller_;
  int controllerBanked_ = 0;
  std::set<std::string> singletonsSeen_;

  std::map<std::string, size_t> sceneObjects_;
  size_t keptTotal_ = 0;
  std::set<std::string> levelsSeen_;
  int missions_ = 0, minWarm_ = 10, maxWarm_ = 100, levelsToSee_ = 22, warmAt_ = 0;
  bool warm_ = false, memoryReportOnly_ = false;
  long peakKb_ = 0;
};

// Resident memory of this process in kB (0 where it cannot be read).
long residentKb();

}  // namespace rl::soak

// SPDX-License-Identifier: MIT
#pragma once
// The soak: plays many missions headless as a player would, with a seeded random source, and holds
// the game to its invariants (soak/ledger.h) and to its table of transitions (soak/transitions.h)
// after every frame and every step. A broken invariant stops the run with its seed and last steps.
//
// Each step is a console command (press, key, wheel, slider, autoplay, open ...), run through the
// console's own table, so the last steps of a failed run read as a script. Screens that are still
// placeholders are crossed through the console instead of their buttons, and the log says so.
#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace rl {
class World;
struct AppOptions;
}  // namespace rl

namespace rl::soak {

// Faults the soak plants in the game to show that its checks fire. Only code can choose one (the
// tests); no option or command reaches it.
enum class Fault {
  None,
  ObjectLeftBehind,      // each mission leaves an object kept across scenes
  ProgressTwice,         // a success of the newest mission raises its progress key twice
  PurchaseWithoutPrice,  // a weapon flag is set without its price being taken
};

struct Options {
  int missions = 10;
  uint64_t seed = 1;
  int lastSteps = 30;  // steps shown when a run fails
  Fault fault = Fault::None;
  bool memoryReportOnly = false;  // sample resident memory without holding it to the margin
  // Once the player owns every weapon, about this many missions later (half to one and a half times,
  // by the seed) a new player takes over with the saved progress started over. 0: never.
  int newPlayerAfter = 10;
};

struct ModeFigures {
  int succeeded = 0, failed = 0, abandoned = 0, revived = 0;
};

struct Figures {
  ModeFigures base, city;
  int purchases = 0;
  std::vector<std::array<int, 2>> bought;  // by weapon (the flags below) and place
  std::vector<std::string> weapons;        // the purchase flags of the weapons for sale
  int players = 1;                         // the first one and every new player
  int monkey = 0;                          // monkey actions
  int consoleRoutes = 0;                   // steps that crossed a placeholder screen through the console
  long steps = 0;
  uint64_t frames = 0;
  // (missions played, resident kB) every sampleEvery missions and at the end.
  std::vector<std::pair<int, long>> rssKb;
  int sampleEvery = 10;
  int warmup = 0;  // the mission at which the warm-up ended (0: not yet)
  long rssLimitKb = 0;
  double seconds = 0;
};

struct Result {
  bool passed = false;
  int missions = 0;  // missions played to their end
  std::string failure;
  std::vector<std::string> lastSteps;
  std::vector<std::string> notes;  // routes taken through the console, once each
  Figures figures;
};

// Plays o.missions missions in a world set up as the game sets itself up (content, services, scene 0
// open). Progress lines go to `log`.
Result run(World& w, const Options& o, std::ostream& log);

// The figures of a run, or its failure with the seed and the last steps.
void printReport(const Result& r, const Options& o, std::ostream& out);

// `ridgeline --soak N [--seed S] [--prefs FILE]`: a world as the headless game makes it, on a fresh
// prefs file of its own unless --prefs names one. Returns 0 when the run passed, 1 when an invariant
// broke, 2 when the game could not start.
int runSoakMain(const AppOptions& o, std::ostream& out, std::ostream& err);

}  // namespace rl::soak

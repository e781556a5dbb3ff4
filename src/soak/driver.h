// SPDX-License-Identifier: MIT
#pragma once
// The soak's player: picks each step with its own seeded random source, runs it as a console command,
// steps the frames and asks the ledger and the transition table after each of them.
#include <chrono>
#include <cstdint>
#include <deque>
#include <iosfwd>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "mission/game_controller.h"
#include "platform/core/random.h"
#include "soak/ledger.h"
#include "soak/soak.h"
#include "soak/transitions.h"

namespace rl {
class Button;
class World;
}  // namespace rl

namespace rl::soak {

class Driver {
 public:
  Driver(World& w, const Options& o, std::ostream& log);
  Result run();

 private:
  // One button of a route still to press, waiting at most `patience` seconds for it to show.
  struct Want {
    std::string type, op;
    int arg = kAnyArg;
    double patience = 3;
    bool prefix = false;  // op names the start of the operation's name ("Buy" ...)
  };
  struct MissionRun {
    enum class Plan { Play, PauseResume, FailRevive, FailLeave, Abandon };
    Plan plan = Plan::Play;
    bool base = true;         // the figures' row: base, or city for any other mode
    std::string progressKey;  // the progress key of the mission scene's mode
    uint64_t startFrame = 0;
    int pauseAt = 0, pauseFor = 0, outcomeWait = 0, revives = 0, progressAtStart = 0;
    bool paused = false, failArranged = false, succeeded = false, failed = false;
    uint64_t outcomeFrame = 0, pauseFrame = 0;
    int revived = 0;  // times the failure gave way to play again
    GameController::State last = GameController::State::Playing;
  };

  // ---- running steps
  bool exec(std::vector<std::string> words);
  void remember(const std::string& line);
  void frames(int n);
  bool press(Button* b);
  void openByConsole(const std::string& scene, const std::string& why);
  void note(const std::string& route);
  bool fail(const std::string& why);

  // ---- watching
  void observe(bool afterFrame);
  void sceneChanged(bool reopened);
  void settle();
  void startMission();
  void missionLeft();
  void plant();
  void newPlayer();

  // ---- the routes
  void step();
  void answerAds();
  void closeAdByConsole(const Button& close);
  // A weapon the player lacks and the credit pays for: at the showroom's price (the lower) for a player
  // who knows the showroom, else at the shop's, with the progress it asks for.
  bool wantsToBuy() const;
  bool ownsEverything() const;
  bool newPlayerDue();
  void menuStep();
  void shopStep();
  void showroomStep();
  void swipe(const std::string& barPath, float target);
  void levelSelectStep();
  void missionStep();
  void monkeyStep();
  bool followWants();
  bool closePanel();
  void want(std::vector<Want> ws);
  void leaveOutcome(bool succeeded);
  bool pressOp(const char* op);  // a mission scene's button for GameController.op
  int chunk();
  int pref(const char* key) const;
  // The lowest shop price of a weapon for sale (the credit that buys something in the shop).
  int cheapestInShop() const;

  World& w_;
  Options o_;
  std::chrono::steady_clock::time_point start_;
  std::ostream& log_;
  Random rng_;
  Ledger ledger_;
  Result res_;
  std::deque<std::string> history_;
  int framesRun_ = 0;  // frames since the last step in the history
  std::set<std::string> noted_;
  bool failed_ = false;

  // the open scene as last seen
  int sceneIndex_ = -1;
  std::string sceneName_;
  int lastSerial_ = 0;
  std::string lastError_;  // the last command's error, empty when it ran  // the world's scene serial at the
                           // last step: a new one is a reopen
  const void* controller_ = nullptr;
  std::string handler_;  // the scene's main component type, "" when it has none of them
  bool settlePending_ = true;
  long sceneSteps_ = 0;
  uint64_t sceneFrame_ = 0;  // frame at which the open scene opened

  std::optional<Expected> pending_;
  uint64_t pendingUntil_ = 0;

  std::deque<Want> wants_;
  uint64_t wantSince_ = 0;
  bool planned_ = false;               // a route was planned in this visit of the scene
  bool planted_ = false;               // the fault was planted
  uint64_t adSince_ = 0, adWait_ = 0;  // an ad's close button: since when it shows, how long to wait
  bool inMission_ = false;
  MissionRun m_;
  bool resetting_ = false;     // a new player's keys are being written: the ledger waits for the last
  int allOwnedSince_ = -1;     // the mission count at which the player owned every weapon
  int newPlayerIn_ = 0;        // missions after that until a new player takes over
  std::string cameFrom_;       // the scene before the open one
  int buysThisVisit_ = 0;      // purchases tried in the open shop or showroom
  bool knowsShowroom_ = true;  // buys there; else shops in the weapon shop (and finds it now and then)
};

}  // namespace rl::soak

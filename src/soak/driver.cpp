// SPDX-License-Identifier: MIT
// The soak's player: running steps, watching the game after each, the scene changes and the run.
#include "soak/driver.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ostream>
#include <sstream>

#include "mission/autoplay.h"
#include "mission/game_controller.h"
#include "platform/core/commands.h"
#include "platform/core/object.h"
#include "platform/core/values.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/ui.h"
#include "soak/buttons.h"
#include "state/keys.h"
#include "state/mission_table.h"

namespace rl::soak {

namespace {

// Plays the game as a seeded player until the asked number of missions is done or something first
// goes wrong. run() repeats step(), which picks a route or a random action; actions go through
// exec() as console commands and time passes through frames(). Both call observe(), which asks the
// ledger, notices scene changes and compares them with pending_, the single transition awaited. A
// press or a console open sets pending_, sceneChanged() consumes it, and settle() checks the new
// scene a frame later and starts a mission there. Once fail() has set failed_, the loops stop.
constexpr float kMonkeyShare = 0.06f;  // of the steps
// A menu hands over within this many steps; past them the game is stuck.
constexpr long kMaxSceneSteps = 400;

// An empty word becomes a pair of quotes, so it still shows as an argument in the history; a word
// with a quote or backslash inside gets each of them escaped.
std::string quoted(const std::string& s) {
  if (!s.empty() && s.find_first_of(" \t\"\\") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') q += '\\';
    q += c;
  }
  return q + "\"";
}

bool isMissionScene(World& w, const std::string& name) {
  return missionTable(w).modeOfScene(name) != nullptr;
}

}  // namespace

Driver::Driver(World& w, const Options& o, std::ostream& log)
    : w_(w), o_(o), log_(log), rng_(o.seed ^ 0x5eedULL) {}

// Without a Prefs module every key reads 0: no weapon counts as owned and no credit as earned.
int Driver::pref(const char* key) const {
  const Prefs* p = w_.module<Prefs>();
  return p ? p->getInt(key) : 0;
}

// 10 to 60 frames, since range() on whole numbers leaves out its upper bound.
int Driver::chunk() {
  return rng_.range(10, 61);
}

// Frames run since the last entry go in first, as one entry, so the history keeps the true order:
// chunks of 20 and 15 frames followed by a press give "frames 35", then the press. The oldest
// entries drop off, but at least one line is kept.
void Driver::remember(const std::string& line) {
  if (framesRun_ > 0) {
    history_.push_back("frames " + std::to_string(framesRun_));
    framesRun_ = 0;
  }
  history_.push_back(line);
  while (history_.size() > static_cast<size_t>(std::max(1, o_.lastSteps))) history_.pop_front();
}

// The first reason is kept and later ones are dropped, as they may only follow from it. The result
// is false in both cases, so a caller can return it directly.
bool Driver::fail(const std::string& why) {
  if (failed_) return false;
  failed_ = true;
  res_.failure = why;
  return false;
}

// Each use is counted, but a route is listed and logged only the first time.
void Driver::note(const std::string& route) {
  ++res_.figures.consoleRoutes;
  if (noted_.insert(route).second) {
    res_.notes.push_back(route);
    log_ << "soak: " << route << "\n";
  }
}

// True only when the command succeeded and the check after it found nothing wrong. A malformed or
// unknown command ends the run; one that merely failed leaves its message in lastError_ and the
// run goes on.
bool Driver::exec(std::vector<std::string> words) {
  if (failed_ || words.empty()) return false;
  std::string line;
  for (const std::string& s : words) line += (line.empty() ? "" : " ") + quoted(s);
  remember(line);
  const Command* c = Commands::global().find(words[0]);
  if (!c) return fail("the soak asked for a command the console lacks: " + line);
  std::ostringstream out;
  // A command that runs frames itself does so through frames(), so those are counted and watched
  // like any others.
  CommandContext ctx{w_, std::vector<std::string>(words.begin() + 1, words.end()), out,
                     [this](int n) { frames(n); }};
  const CommandResult r = c->run(ctx);
  if (r.status == CommandResult::Status::Malformed)
    return fail("the console refused \"" + line + "\": " + r.message);
  lastError_ = r.status == CommandResult::Status::Failed ? r.message : std::string();
  if (!lastError_.empty()) remember("# error: " + lastError_);
  observe(false);
  return r.isOk() && !failed_;
}

// Watches after every single frame, not after the whole chunk, so a failure stops the game on the
// frame that showed it.
void Driver::frames(int n) {
  for (int i = 0; i < n && !failed_; ++i) {
    w_.step();
    ++res_.figures.frames;
    ++framesRun_;
    observe(true);
  }
}

bool Driver::press(Button* b) {
  // Cleared before the early returns, so that after a false result an empty lastError_ tells
  // closeAdByConsole() that no press was tried.
  lastError_.clear();
  if (!b) return false;
  const std::string path = pressPath(w_, *b);
  if (path.empty()) return false;
  const Bound bound = boundOp(*b);
  const bool ok = exec({"press", path});
  // The expectation is set after the command, so a scene change seen inside exec() itself would
  // count as unasked for. A transition already awaited is kept: a second press must not replace
  // it.
  if (ok && bound.rule && !failed_ && !pending_) {
    pending_ = resolve(w_, bound.rule->target, bound.component);
    if (!pending_) {
      fail(bound.type + "." + bound.op + " leads to a scene the catalogue lacks");
      return false;
    }
    pending_->because =
        bound.type + "." + bound.op + (bound.arg ? "(" + std::to_string(bound.arg) + ")" : "");
    pending_->delay = bound.rule->delay;
    // The rule's delay plus half a second, at 60 frames a second, and five frames more: a delay of
    // 2 s gives ceil(2.5 * 60) + 5 = 155 frames.
    pendingUntil_ = w_.frameCount() + static_cast<uint64_t>(std::ceil((bound.rule->delay + 0.5) * 60)) + 5;
  }
  return ok;
}

void Driver::openByConsole(const std::string& scene, const std::string& why) {
  const SceneEntry* s = w_.sceneByName(scene);
  // A name made of digits alone that matches no scene is taken as a scene index, which is how the
  // callers pass the keys:: scene constants.
  if (!s && !scene.empty() && scene.find_first_not_of("0123456789") == std::string::npos)
    s = w_.sceneByIndex(std::stoi(scene));
  if (!s) {
    fail("no scene \"" + scene + "\" in the catalogue");
    return;
  }
  Expected e;
  e.index = s->index;
  e.name = s->name;
  e.because = "the console route (" + why + ")";
  e.reload = s->index == sceneIndex_ && s->name == sceneName_;  // the open scene opens again
  // Set before the command runs, because exec() observes at once and may already see the new
  // scene.
  pending_ = e;
  pendingUntil_ = w_.frameCount() + 2;
  exec({"open", scene});
}

// ---------------------------------------------------------------- watching

void Driver::observe(bool afterFrame) {
  if (failed_) return;
  std::string why;
  // newPlayer() writes the keys back to 0 one at a time; the half-reset states in between would
  // not add up for the ledger.
  if (!resetting_ && !ledger_.check(w_, &why)) {
    fail(why);
    return;
  }
  if (w_.quitRequested() || w_.hasQuit()) {
    fail("the game quit");
    return;
  }
  const GameController* g = GameController::Instance(w_).get();
  const bool changed = w_.sceneIndex() != sceneIndex_ || w_.sceneName() != sceneName_;
  // A scene opened again keeps its index and name, so a new serial or another controller object
  // gives it away. The controller counts only if one was known before; its first appearance is no
  // reopening.
  const bool reopened =
      !changed && (w_.sceneSerial() != lastSerial_ || (g && g != controller_ && controller_));
  lastSerial_ = w_.sceneSerial();
  if (changed || reopened) {
    sceneChanged(reopened);
    return;
  }
  // Outcomes are gathered while the mission runs, because missionLeft() is called when its scene
  // is already gone. Going straight from Failed to Playing counts as a revival.
  if (inMission_ && g) {
    const GameController::State st = g->state();
    if (st == GameController::State::Succeeded) m_.succeeded = true;
    if (st == GameController::State::Failed) m_.failed = true;
    if (m_.last == GameController::State::Failed && st == GameController::State::Playing) ++m_.revived;
    m_.last = st;
  }
  // The rest counts frames, so it runs only after a stepped one and not after a command.
  if (!afterFrame) return;
  if (settlePending_ && w_.frameCount() > sceneFrame_) settle();
  // A full-screen ad holds the game, and the delay before a scene change with it: count frames of play.
  if (pending_ && w_.heldFrame()) ++pendingUntil_;
  if (pending_ && w_.frameCount() > pendingUntil_) {
    const std::vector<std::string>& errors = w_.sceneErrors();
    fail("after " + pending_->because + " the scene stayed \"" + sceneName_ + "\"; the table says \"" +
         pending_->name + "\"" + (pending_->reload ? " again" : "") +
         (errors.empty() ? "" : " (it did not load: " + errors.front() + ")"));
  }
}

// Also runs for a reopened scene, so a replayed mission is closed and counted like one left for a
// menu.
void Driver::sceneChanged(bool reopened) {
  const std::string from = sceneName_;
  cameFrom_ = from;
  sceneIndex_ = w_.sceneIndex();
  sceneName_ = w_.sceneName();
  controller_ = GameController::Instance(w_).get();
  // Must come before inMission_ is cleared and while m_ still holds the old mission;
  // startMission() overwrites it once the new scene settles.
  if (inMission_) missionLeft();
  inMission_ = false;
  settlePending_ = true;
  sceneFrame_ = w_.frameCount();
  sceneSteps_ = 0;
  wants_.clear();
  planned_ = false;
  buysThisVisit_ = 0;
  remember("# now in \"" + sceneName_ + "\"");
  if (failed_) return;
  if (!pending_) {
    fail("\"" + from + "\" gave way to \"" + sceneName_ + "\" with no transition asked for");
    return;
  }
  const Expected e = *pending_;
  pending_.reset();
  // A reload must show as a reopening of the same index. Any other transition must show as a real
  // change, with both index and name as the table has them.
  const bool ok = e.reload ? reopened && sceneIndex_ == e.index
                           : !reopened && sceneIndex_ == e.index && sceneName_ == e.name;
  if (!ok)
    fail("after " + e.because + " in \"" + from + "\", \"" + sceneName_ + "\" opened" +
         (reopened ? " again" : "") + "; the table says \"" + e.name + "\"" + (e.reload ? " again" : ""));
}

void Driver::settle() {
  settlePending_ = false;
  // The first component whose type is among the back key handlers names the scene's handler;
  // monkeyStep() looks up where the back key leads by it.
  handler_.clear();
  for (Component* c : w_.findComponents<Component>()) {
    for (int i = 0; i < kBackKeyHandlers && handler_.empty(); ++i)
      if (c->typeName() == backKeyHandler(i)) handler_ = c->typeName();
    if (!handler_.empty()) break;
  }
  // The key under which the ledger compares visits of a scene. Level index 3 in scene "X", with
  // the first of three weapons owned, gives "X#3 owning 100"; a player who owns nothing gets no
  // suffix.
  std::string key = sceneName_;
  const GameController* g = GameController::Instance(w_).get();
  if (isMissionScene(w_, sceneName_)) {
    if (!g) {
      fail("no mission controller in \"" + sceneName_ + "\"");
      return;
    }
    key += "#" + std::to_string(g->levelIndex());
    startMission();
  }
  // What the player owns may change what a scene holds (a gun in the rack, an item shown as bought).
  std::string owned;
  for (const Weapon& weapon : ledger_.weapons()) owned += pref(weapon.flag.c_str()) == 1 ? '1' : '0';
  if (owned.find('1') != std::string::npos) key += " owning " + owned;
  std::string why;
  if (!ledger_.sceneSettled(w_, key, &why)) fail(why);
}

void Driver::startMission() {
  using P = MissionRun::Plan;
  const GameController* g = GameController::Instance(w_).get();
  m_ = MissionRun{};
  inMission_ = true;
  const MissionMode* mode = missionTable(w_).modeOfScene(sceneName_);
  m_.base = !mode || mode->name == "base";
  m_.progressKey = mode ? mode->progress : "";
  m_.startFrame = w_.frameCount();
  m_.progressAtStart = mode ? pref(m_.progressKey.c_str()) : 0;
  // One draw picks the plan: 62% play, 12% pause and resume, 10% fail and revive, 8% fail and
  // leave, 8% abandon. A draw of 0.80 is past 0.74 and below 0.84, so it is FailRevive.
  const float r = rng_.value();
  m_.plan = r < 0.62f   ? P::Play
            : r < 0.74f ? P::PauseResume
            : r < 0.84f ? P::FailRevive
            : r < 0.92f ? P::FailLeave
                        : P::Abandon;
  m_.pauseAt = rng_.range(60, 1500);
  m_.pauseFor = rng_.range(10, 240);
  m_.outcomeWait = rng_.range(5, 120);
  // Indexed by the value of Plan, so the order must follow the enum.
  static const char* const kPlans[] = {"play", "pause and resume", "fail and revive", "fail and leave",
                                       "pause and leave"};
  remember("# mission " + std::to_string(res_.missions + 1) + ": index " +
           std::to_string(g ? g->levelIndex() : -1) + ", " + kPlans[static_cast<int>(m_.plan)]);
}

// Success outranks failure: a mission that failed, was revived and then won counts as succeeded,
// and its revival is added separately. With neither outcome seen it counts as abandoned.
void Driver::missionLeft() {
  ModeFigures& f = m_.base ? res_.figures.base : res_.figures.city;
  if (m_.succeeded)
    ++f.succeeded;
  else if (m_.failed)
    ++f.failed;
  else
    ++f.abandoned;
  f.revived += m_.revived;
  ++res_.missions;
  const long rss = residentKb();
  const int n = res_.missions;
  if (n % res_.figures.sampleEvery == 0) res_.figures.rssKb.emplace_back(n, rss);
  // Read before missionEnded(), which can end the warm-up, so that its end is logged once.
  const bool wasWarm = ledger_.warmedUp();
  std::string why;
  if (!ledger_.missionEnded(rss, &why)) fail(why);
  if (!wasWarm && ledger_.warmedUp()) {
    res_.figures.warmup = ledger_.warmupMission();
    log_ << "soak: warm-up over at mission " << n << ", resident memory peaked at "
         << ledger_.peakRssKb() / 1024 << " MB\n";
  }
  if (n % 50 == 0 || n == o_.missions) {
    const double minutes =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count() / 60;
    log_ << "soak: " << n << " missions, " << formatNumber(minutes > 0 ? n / minutes : 0, 1)
         << " a minute, credit " << ledger_.credit() << ", purchases " << ledger_.purchases() << ", players "
         << res_.figures.players << ", resident " << rss / 1024 << " MB\n"
         << std::flush;
  }
  if (o_.fault == Fault::ObjectLeftBehind && !failed_) {
    remember("# planted: an object left behind by the mission");
    SceneObject& o = w_.createObject("Left Behind");
    // Kept across scenes, the object outlives its mission, and one more piles up with each
    // mission.
    w_.keepAcrossScenes(&o);
  }
}

// ---------------------------------------------------------------- the routes

// A Close that cannot be pressed as a player would: the console's own command closes the network's
// ad instead ("admob interstitial" names the network and the kind).
void Driver::closeAdByConsole(const Button& close) {
  const SceneObject* ad = close.object().parent();
  const std::string name = ad ? ad->name() : std::string();
  // Split at the first space: the part before it is the network, all the rest goes to the command
  // as one word.
  const size_t space = name.find(' ');
  if (space == std::string::npos) {
    fail("an ad's close button under \"" + name + "\" cannot be pressed");
    return;
  }
  // No error: press never ran, as the button's path also names another object (the surface of an ad
  // closed in the same frame, still to go at the frame's end).
  const std::string why = lastError_.empty() ? "its path also names another object" : lastError_;
  note("the close button of \"" + name + "\" could not be pressed (" + why +
       "): closed with the console's adnet close");
  exec({"adnet", name.substr(0, space), name.substr(space + 1), "close"});
}

// Headless, the ad networks hold every load for a script to answer; the soak lets them answer on
// their own, with a fill, an error rate and a latency of the seed's choosing, so ads show, fail and
// stand in for each other as they would for a player. A world without the networks skips this.
void Driver::answerAds() {
  if (!Commands::global().find("adnet")) return;
  // A draw of 0.5 between 0.4 and 0.95 gives 0.675. The draws come from rng_, so the ads'
  // behaviour follows the seed.
  auto rate = [this](float lo, float hi) { return std::to_string(lo + (hi - lo) * rng_.value()); };
  exec({"adnet", "all", "all", "auto"});
  exec({"adnet", "all", "all", "fill", rate(0.4f, 0.95f)});
  exec({"adnet", "all", "all", "errors", rate(0.0f, 0.3f)});
  exec({"adnet", "all", "all", "latency", rate(0.2f, 3.0f)});
}

Result Driver::run() {
  start_ = std::chrono::steady_clock::now();
  // About twenty samples of resident memory over the run, at round mission counts.
  res_.figures.sampleEvery = std::max(10, (o_.missions / 20 + 9) / 10 * 10);
  ledger_.begin(w_);
  knowsShowroom_ = rng_.value() < 0.5f;
  ledger_.setMemoryReportOnly(o_.memoryReportOnly);
  // The scene already open is recorded before the first exec(), or observe() would take it for a
  // change nobody asked for. settlePending_ starts true, so it is still settled.
  sceneIndex_ = w_.sceneIndex();
  sceneName_ = w_.sceneName();
  lastSerial_ = w_.sceneSerial();
  sceneFrame_ = w_.frameCount();
  remember("# seed " + std::to_string(o_.seed) + ", in \"" + sceneName_ + "\"");
  answerAds();
  const long maxSteps = 4000L * o_.missions + 1000;
  while (!failed_ && res_.missions < o_.missions) {
    if (++res_.figures.steps > maxSteps) {
      fail("no headway: " + std::to_string(maxSteps) + " steps for " + std::to_string(res_.missions) +
           " missions");
      break;
    }
    step();
  }
  // An empty line flushes the frames not yet written to the history, and is then taken off again.
  if (framesRun_ > 0) remember("");
  if (!history_.empty() && history_.back().empty()) history_.pop_back();
  res_.passed = !failed_;
  res_.lastSteps.assign(history_.begin(), history_.end());
  res_.figures.purchases = ledger_.purchases();
  res_.figures.bought = ledger_.bought();
  res_.figures.weapons.clear();
  for (const Weapon& weapon : ledger_.weapons()) res_.figures.weapons.push_back(weapon.flag);
  res_.figures.rssLimitKb = ledger_.warmedUp() ? ledger_.rssLimitKb() : 0;
  // Adds a closing sample unless the last mission already fell on a sampling point.
  if (res_.missions > 0 && (res_.figures.rssKb.empty() || res_.figures.rssKb.back().first != res_.missions))
    res_.figures.rssKb.emplace_back(res_.missions, residentKb());
  return res_;
}

void Driver::step() {
  ++sceneSteps_;
  // A full-screen ad holds the game, a scene change it waits for too, until the ad is closed below.
  if ((pending_ || settlePending_) && !fullScreenAd(w_)) {
    frames(pending_ ? 5 : 1);
    return;
  }
  // Missions are exempt, as missionStep() has a limit of its own in frames.
  if (!inMission_ && sceneSteps_ > kMaxSceneSteps) {
    fail("no way out of \"" + sceneName_ + "\" in " + std::to_string(kMaxSceneSteps) + " steps");
    return;
  }
  if (rng_.value() < kMonkeyShare) {
    monkeyStep();
    return;
  }
  // An ad over the screen holds the routes; it is closed after a while, so a video is sometimes
  // watched to its end.
  if (fullScreenAd(w_)) {
    if (!adSince_) {
      adSince_ = w_.frameCount();
      adWait_ = static_cast<uint64_t>(rng_.range(30, 480));
    }
    // Moves the route's clock along, so the ad does not use up the patience of the button being
    // waited for.
    wantSince_ = w_.frameCount();
    Button* close = buttonFor(w_, "AdSurface", "Close");
    if (close && w_.frameCount() - adSince_ >= adWait_) {
      // Zero means no ad is being timed; the next one draws its own wait.
      adSince_ = 0;
      if (!press(close)) closeAdByConsole(*close);
      // A player's next press after an ad comes once the closing press's echo is swallowed; one in
      // that moment reaches nothing, and the route table would wait for it in vain.
      const InputModule* in = w_.module<InputModule>();
      for (int i = 0; in && in->swallowing() && i < 120 && !failed_; ++i) frames(1);
    } else {
      frames(chunk());
    }
    return;
  }
  adSince_ = 0;
  // Sets a weapon's flag as owned without taking credit, once, after the first mission.
  if (!inMission_ && o_.fault == Fault::PurchaseWithoutPrice && res_.missions > 0 && !planted_ &&
      !ledger_.weapons().empty()) {
    planted_ = true;
    remember("# planted: a purchase that forgets its price");
    exec({"setprefs", ledger_.weapons().front().flag, "1"});
    return;
  }
  if (!inMission_ && newPlayerDue()) {
    newPlayer();
    return;
  }
  if (inMission_)
    missionStep();
  else if (sceneIndex_ == keys::kMainMenuScene)
    menuStep();
  else if (sceneIndex_ == keys::kWeaponShopScene)
    shopStep();
  else if (sceneIndex_ == keys::kLevelSelectScene)
    levelSelectStep();
  else if (anyButtonOf(w_, "GunPurchaser"))
    showroomStep();
  else
    openByConsole(std::to_string(keys::kMainMenuScene),
                  "\"" + sceneName_ + "\" is no scene of the game's loop");
}

}  // namespace rl::soak

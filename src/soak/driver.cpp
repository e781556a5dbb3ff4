#include "soak/driver.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <sstream>

#include "mission/autoplay.h"
#include "mission/game_controller.h"
#include "platform/core/commands.h"
#include "platform/core/object.h"
#include "platform/core/values.h"
#include "platform/core/world.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/ui.h"
#include "soak/buttons.h"
#include "state/keys.h"

namespace rl::soak {

namespace {

constexpr float kMonkeyShare = 0.06f;  // of the steps
// A mission ends long before this (a 300 s limit, two revivals of 200 s, the windows), and a menu
// hands over within this many steps; past them the game is stuck.
constexpr uint64_t kMaxMissionFrames = 60 * 1000;
constexpr long kMaxSceneSteps = 400;
constexpr const char* kMonkeyKeys[] = {"Escape", "F",      "R",   "Q",     "LeftShift",
                                       "W",      "A",      "S",   "D",     "Space",
                                       "Digit1", "Digit2", "Tab", "Enter", "Backspace"};

std::string quoted(const std::string& s) {
  if (!s.empty() && s.find_first_of(" \t\"\\") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') q += '\\';
    q += c;
  }
  return q + "\"";
}

bool isMissionScene(const std::string& name) {
  return name == keys::kBaseMissionScene || name == keys::kCityMissionScene;
}

// The weapon a mission's briefing asks for (index 4 the advanced sniper, 5 to 10 the launcher).
const char* weaponFor(int mission) {
  if (mission == 4) return keys::kASniperPurchased;
  if (mission >= 5) return keys::kRocketLancherPurchased;
  return nullptr;
}

}  // namespace

Driver::Driver(World& w, const Options& o, std::ostream& log)
    : w_(w), o_(o), log_(log), rng_(o.seed ^ 0x5eedULL) {}

int Driver::pref(const char* key) const {
  const Prefs* p = w_.module<Prefs>();
  return p ? p->getInt(key) : 0;
}

int Driver::chunk() {
  return rng_.range(10, 61);
}

void Driver::remember(const std::string& line) {
  if (framesRun_ > 0) {
    history_.push_back("frames " + std::to_string(framesRun_));
    framesRun_ = 0;
  }
  history_.push_back(line);
  while (history_.size() > static_cast<size_t>(std::max(1, o_.lastSteps))) history_.pop_front();
}

bool Driver::fail(const std::string& why) {
  if (failed_) return false;
  failed_ = true;
  res_.failure = why;
  return false;
}

void Driver::note(const std::string& route) {
  ++res_.figures.consoleRoutes;
  if (noted_.insert(route).second) {
    res_.notes.push_back(route);
    log_ << "soak: " << route << "\n";
  }
}

bool Driver::exec(std::vector<std::string> words) {
  if (failed_ || words.empty()) return false;
  std::string line;
  for (const std::string& s : words) line += (line.empty() ? "" : " ") + quoted(s);
  remember(line);
  const Command* c = Commands::global().find(words[0]);
  if (!c) return fail("the soak asked for a command the console lacks: " + line);
  std::ostringstream out;
  CommandContext ctx{w_, std::vector<std::string>(words.begin() + 1, words.end()), out,
                     [this](int n) { frames(n); }};
  const CommandResult r = c->run(ctx);
  if (r.status == CommandResult::Status::Malformed)
    return fail("the console refused \"" + line + "\": " + r.message);
  if (r.status == CommandResult::Status::Failed) remember("# error: " + r.message);
  observe(false);
  return r.isOk() && !failed_;
}

void Driver::frames(int n) {
  for (int i = 0; i < n && !failed_; ++i) {
    w_.step();
    ++res_.figures.frames;
    ++framesRun_;
    observe(true);
  }
}

bool Driver::press(Button* b) {
  if (!b) return false;
  const std::string path = pressPath(w_, *b);
  if (path.empty()) return false;
  const Bound bound = boundOp(*b);
  const bool ok = exec({"press", path});
  if (ok && bound.rule && !failed_ && !pending_) {
    pending_ = resolve(w_, bound.rule->target);
    if (!pending_) {
      fail(bound.type + "." + bound.op + " leads to a scene the catalogue lacks");
      return false;
    }
    pending_->because =
        bound.type + "." + bound.op + (bound.arg ? "(" + std::to_string(bound.arg) + ")" : "");
    pending_->delay = bound.rule->delay;
    pendingUntil_ = w_.frameCount() + static_cast<uint64_t>(std::ceil((bound.rule->delay + 0.5) * 60)) + 5;
  }
  return ok;
}

void Driver::openByConsole(const std::string& scene, const std::string& why) {
  const SceneEntry* s = w_.sceneByName(scene);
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
  pending_ = e;
  pendingUntil_ = w_.frameCount() + 2;
  exec({"open", scene});
}

// ---------------------------------------------------------------- watching

void Driver::observe(bool afterFrame) {
  if (failed_) return;
  std::string why;
  if (!ledger_.check(w_, &why)) {
    fail(why);
    return;
  }
  if (w_.quitRequested() || w_.hasQuit()) {
    fail("the game quit");
    return;
  }
  const GameController* g = GameController::Instance.get();
  const bool changed = w_.sceneIndex() != sceneIndex_ || w_.sceneName() != sceneName_;
  const bool reopened = !changed && (w_.time() < lastTime_ || (g && g != controller_ && controller_));
  lastTime_ = w_.time();
  if (changed || reopened) {
    sceneChanged(reopened);
    return;
  }
  if (inMission_ && g) {
    if (g->state() == GameController::State::Succeeded) m_.succeeded = true;
    if (g->state() == GameController::State::Failed) m_.failed = true;
  }
  if (!afterFrame) return;
  if (settlePending_ && w_.frameCount() > sceneFrame_) settle();
  if (pending_ && w_.frameCount() > pendingUntil_)
    fail("after " + pending_->because + " the scene stayed \"" + sceneName_ + "\"; the table says \"" +
         pending_->name + "\"" + (pending_->reload ? " again" : ""));
}

void Driver::sceneChanged(bool reopened) {
  const std::string from = sceneName_;
  sceneIndex_ = w_.sceneIndex();
  sceneName_ = w_.sceneName();
  controller_ = GameController::Instance.get();
  if (inMission_) missionLeft();
  inMission_ = false;
  settlePending_ = true;
  sceneFrame_ = w_.frameCount();
  sceneSteps_ = 0;
  wants_.clear();
  planned_ = false;
  remember("# now in \"" + sceneName_ + "\"");
  if (failed_) return;
  if (!pending_) {
    fail("\"" + from + "\" gave way to \"" + sceneName_ + "\" with no transition asked for");
    return;
  }
  const Expected e = *pending_;
  pending_.reset();
  const bool ok = e.reload ? reopened && sceneIndex_ == e.index
                           : !reopened && sceneIndex_ == e.index && sceneName_ == e.name;
  if (!ok)
    fail("after " + e.because + " in \"" + from + "\", \"" + sceneName_ + "\" opened" +
         (reopened ? " again" : "") + "; the table says \"" + e.name + "\"" + (e.reload ? " again" : ""));
}

void Driver::settle() {
  settlePending_ = false;
  handler_.clear();
  for (Component* c : w_.findComponents<Component>()) {
    for (int i = 0; i < kBackKeyHandlers && handler_.empty(); ++i)
      if (c->typeName() == backKeyHandler(i)) handler_ = c->typeName();
    if (!handler_.empty()) break;
  }
  std::string key = sceneName_;
  const GameController* g = GameController::Instance.get();
  if (isMissionScene(sceneName_)) {
    if (!g) {
      fail("no mission controller in \"" + sceneName_ + "\"");
      return;
    }
    key += "#" + std::to_string(g->levelIndex());
    startMission();
  }
  std::string why;
  if (!ledger_.sceneSettled(w_, key, &why)) fail(why);
}

void Driver::startMission() {
  using P = MissionRun::Plan;
  const GameController* g = GameController::Instance.get();
  m_ = MissionRun{};
  inMission_ = true;
  m_.base = sceneName_ == keys::kBaseMissionScene;
  m_.startFrame = w_.frameCount();
  m_.progressAtStart = pref(m_.base ? keys::kBaseProgress : keys::kCityProgress);
  const float r = rng_.value();
  m_.plan = r < 0.62f   ? P::Play
            : r < 0.74f ? P::PauseResume
            : r < 0.84f ? P::FailRevive
            : r < 0.92f ? P::FailLeave
                        : P::Abandon;
  m_.pauseAt = rng_.range(60, 1500);
  m_.pauseFor = rng_.range(10, 240);
  m_.outcomeWait = rng_.range(5, 120);
  static const char* const kPlans[] = {"play", "pause and resume", "fail and revive", "fail and leave",
                                       "pause and leave"};
  remember("# mission " + std::to_string(res_.missions + 1) + ": index " +
           std::to_string(g ? g->levelIndex() : -1) + ", " + kPlans[static_cast<int>(m_.plan)]);
}

void Driver::missionLeft() {
  ModeFigures& f = m_.base ? res_.figures.base : res_.figures.city;
  if (m_.succeeded)
    ++f.succeeded;
  else if (m_.failed)
    ++f.failed;
  else
    ++f.abandoned;
  f.revived += m_.revives;
  ++res_.missions;
  const long rss = residentKb();
  const int n = res_.missions;
  if (n == 10 || n == 100 || n == 1000 || n == 10000) res_.figures.rssKb.emplace_back(n, rss);
  const bool wasWarm = ledger_.warmedUp();
  std::string why;
  if (!ledger_.missionEnded(rss, &why)) fail(why);
  if (!wasWarm && ledger_.warmedUp()) {
    res_.figures.warmup = ledger_.warmupMission();
    log_ << "soak: warm-up over at mission " << n << ", resident memory peaked at "
         << ledger_.peakRssKb() / 1024 << " MB\n";
  }
  if (n % 50 == 0 || n == o_.missions)
    log_ << "soak: " << n << " missions, credit " << ledger_.credit() << ", resident " << rss / 1024
         << " MB\n"
         << std::flush;
  if (o_.fault == Fault::ObjectLeftBehind && !failed_) {
    remember("# planted: an object left behind by the mission");
    SceneObject& o = w_.createObject("Left Behind");
    w_.keepAcrossScenes(&o);
  }
}

// ---------------------------------------------------------------- the routes

Result Driver::run() {
  ledger_.begin(w_);
  ledger_.setMemoryReportOnly(o_.memoryReportOnly);
  sceneIndex_ = w_.sceneIndex();
  sceneName_ = w_.sceneName();
  lastTime_ = w_.time();
  sceneFrame_ = w_.frameCount();
  remember("# seed " + std::to_string(o_.seed) + ", in \"" + sceneName_ + "\"");
  const long maxSteps = 4000L * o_.missions + 1000;
  while (!failed_ && res_.missions < o_.missions) {
    if (++res_.figures.steps > maxSteps) {
      fail("no headway: " + std::to_string(maxSteps) + " steps for " + std::to_string(res_.missions) +
           " missions");
      break;
    }
    step();
  }
  if (framesRun_ > 0) remember("");
  if (!history_.empty() && history_.back().empty()) history_.pop_back();
  res_.passed = !failed_;
  res_.lastSteps.assign(history_.begin(), history_.end());
  res_.figures.purchases = ledger_.purchases();
  res_.figures.rssLimitKb = ledger_.warmedUp() ? ledger_.rssLimitKb() : 0;
  if (res_.missions > 0 && (res_.figures.rssKb.empty() || res_.figures.rssKb.back().first != res_.missions))
    res_.figures.rssKb.emplace_back(res_.missions, residentKb());
  return res_;
}

void Driver::step() {
  ++sceneSteps_;
  if (pending_ || settlePending_) {
    frames(pending_ ? 5 : 1);
    return;
  }
  if (!inMission_ && sceneSteps_ > kMaxSceneSteps) {
    fail("no way out of \"" + sceneName_ + "\" in " + std::to_string(kMaxSceneSteps) + " steps");
    return;
  }
  if (rng_.value() < kMonkeyShare) {
    monkeyStep();
    return;
  }
  if (!inMission_ && o_.fault == Fault::PurchaseWithoutPrice && res_.missions > 0 && !planted_) {
    planted_ = true;
    remember("# planted: a purchase that forgets its price");
    exec({"setprefs", keys::kASniperPurchased, "1"});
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
  else
    openByConsole(std::to_string(keys::kMainMenuScene),
                  "\"" + sceneName_ + "\" is no scene of the game's loop");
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

// The arguments of the pressable buttons bound to type.op.
std::vector<int> Driver::pressableArgs(const std::string& type, const std::string& op) {
  std::vector<int> out;
  for (Button* b : pressableButtons(w_))
    for (const Binding& k : b->onClick)
      if (k.type == type && k.op == op) out.push_back(k.arg);
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

void Driver::menuStep() {
  if (anyButtonOf(w_, "StartScene")) {
    if (followWants()) return;
    // Mode 4 and 2/3 lead to the level select; mode 1 and the store lead to the shop.
    const float r = rng_.value();
    if (r < 0.1f) {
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
  const int mode = rng_.value() < 0.5f ? keys::kModeBase : keys::kModeCity;
  exec({"setprefs", keys::kMode, std::to_string(mode)});
  openByConsole(std::to_string(keys::kLevelSelectScene), "a mode chosen");
}

void Driver::shopStep() {
  if (anyButtonOf(w_, "PurchaseSystem")) {
    if (followWants()) return;
    if (planned_) {
      // The purchase went through or was refused: on to the level select, or back home.
      want({{"PurchaseSystem", "OK", kAnyArg, 2},
            {"PurchaseSystem", "S", kAnyArg, 2, true},
            {"PurchaseSystem", "Back", kAnyArg, 2}});
      return;
    }
    const int credit = pref(keys::kScore), level = pref(keys::kCurrentLevel);
    struct Offer {
      const char* flag;
      int price, level;
      const char* view;
    };
    static const Offer kOffers[] = {{keys::kRocketLancherPurchased, 10000, 0, "RLView"},
                                    {keys::kASniperPurchased, 2400, 1, "ASniperView"},
                                    {keys::kDragonSniperPurchased, 3000, 2, "DragonSniperView"}};
    for (const Offer& o : kOffers)
      if (pref(o.flag) == 0 && credit >= o.price && level >= o.level) {
        want({{"PurchaseSystem", o.view, kAnyArg, 3}, {"PurchaseSystem", "Buy", kAnyArg, 3, true}});
        return;
      }
    want({{"PurchaseSystem", "S", kAnyArg, 3, true}, {"PurchaseSystem", "Back", kAnyArg, 3}});
    return;
  }
  note("\"" + sceneName_ +
       "\" has no shop buttons: the level select is opened by the console, as choosing a weapon would");
  openByConsole(std::to_string(keys::kLevelSelectScene), "a weapon chosen");
}

void Driver::levelSelectStep() {
  const int mode = pref(keys::kMode);
  int progress = pref(keys::kCurrentLevel);
  if (mode == keys::kModeBase) progress = pref(keys::kBaseProgress);
  if (mode == keys::kModeCity) progress = pref(keys::kCityProgress);
  const int newest = std::clamp(progress, 0, 10);
  if (anyButtonOf(w_, "LevelManager")) {
    if (followWants()) return;
    if (planned_) {
      // The briefing did not come (a weapon is missing): to the store when it can sell, else close.
      want({{"LevelManager", "Close", kAnyArg, 1}, {"LevelManager", "GunStore", kAnyArg, 1}});
      planned_ = false;
      return;
    }
    const std::vector<int> open = pressableArgs("LevelManager", "LoadLevel");
    if (open.empty()) {
      want({{"LevelManager", "Back", kAnyArg, 3}});
      return;
    }
    std::vector<int> armed;
    for (int n : open)
      if (!weaponFor(n) || pref(weaponFor(n)) == 1) armed.push_back(n);
    const std::vector<int>& from = armed.empty() || rng_.value() < 0.1f ? open : armed;
    const int n = rng_.value() < 0.7f ? from.back() : from[rng_.range(0, static_cast<int>(from.size()))];
    want({{"LevelManager", "LoadLevel", n, 2}, {"LevelManager", "LetsPlay", kAnyArg, 8}});
    return;
  }
  note("\"" + sceneName_ +
       "\" has no level buttons: the console does what the level select would (progress into "
       "CurrentLevel, the mission index, the mission scene)");
  const int n = rng_.value() < 0.7f ? newest : rng_.range(0, newest + 1);
  if (mode == keys::kModeBase || mode == keys::kModeCity)
    exec({"setprefs", keys::kCurrentLevel, std::to_string(progress)});
  exec({"mission", std::to_string(n)});
  exec({"setprefs", keys::kSelectedLevel, std::to_string(n)});
  openByConsole(mode == keys::kModeBase ? keys::kBaseMissionScene : keys::kCityMissionScene,
                "the mission chosen");
}

void Driver::missionStep() {
  using P = MissionRun::Plan;
  using S = GameController::State;
  GameController* g = GameController::Instance.get();
  if (!g) {
    fail("no mission controller in \"" + sceneName_ + "\"");
    return;
  }
  const uint64_t now = w_.frameCount();
  if (now - m_.startFrame > kMaxMissionFrames) {
    fail("the mission did not end in " + std::to_string(kMaxMissionFrames) + " frames");
    return;
  }
  const Autoplay* bot = Autoplay::find(w_);
  const bool botOn = bot && bot->enabled();
  const S state = g->state();
  if (state != S::Paused) m_.pauseFrame = 0;
  switch (state) {
    case S::Playing:
      if ((m_.plan == P::FailRevive || m_.plan == P::FailLeave) && !m_.failArranged) {
        m_.failArranged = true;
        note("a deliberate failure: the bot stops and the console runs the clock down");
        exec({"autoplay", "off"});
        exec({"set", "GameController", "GameController.timerToClear", std::to_string(rng_.range(1, 5))});
        return;
      }
      if (m_.failArranged && m_.revives == 0) break;
      if (!botOn) {
        exec({"autoplay", "on"});
        return;
      }
      if ((m_.plan == P::PauseResume || m_.plan == P::Abandon) && !m_.paused &&
          now - m_.startFrame >= static_cast<uint64_t>(m_.pauseAt)) {
        m_.paused = true;
        if (pressOp("Paused")) return;
      }
      break;
    case S::Paused:
      if (!m_.pauseFrame) m_.pauseFrame = now;
      if (m_.plan == P::Abandon) {
        if (pressOp(rng_.value() < 0.5f ? "Home" : "Replay")) return;
      } else if (now - m_.pauseFrame >= static_cast<uint64_t>(m_.pauseFor)) {
        if (pressOp("Resume")) return;
      }
      break;
    case S::Failed:
    case S::Succeeded: {
      if (!m_.outcomeFrame) m_.outcomeFrame = now;
      if (state == S::Succeeded && o_.fault == Fault::ProgressTwice && !planted_) {
        const char* key = m_.base ? keys::kBaseProgress : keys::kCityProgress;
        if (pref(key) == m_.progressAtStart + 1) {
          planted_ = true;
          remember("# planted: the progress raised twice");
          exec({"setprefs", key, std::to_string(pref(key) + 1)});
          return;
        }
      }
      if (now - m_.outcomeFrame < static_cast<uint64_t>(m_.outcomeWait)) break;
      if (state == S::Failed && m_.revives < 1 &&
          (m_.plan == P::FailRevive || (m_.plan != P::FailLeave && rng_.value() < 0.3f))) {
        if (pressOp("reward")) {
          ++m_.revives;
          m_.outcomeFrame = 0;
          return;
        }
      }
      leaveOutcome(state == S::Succeeded);
      return;
    }
  }
  frames(chunk());
}

void Driver::leaveOutcome(bool succeeded) {
  struct Choice {
    const char* op;
    float weight;
  };
  static const Choice kWon[] = {{"Next", 0.55f}, {"Replay", 0.2f}, {"Home", 0.25f}};
  static const Choice kLost[] = {{"Replay", 0.4f}, {"Levels", 0.3f}, {"Home", 0.3f}};
  const auto& choices = succeeded ? kWon : kLost;
  float r = rng_.value();
  int first = 2;
  for (int i = 0; i < 3; ++i) {
    if (r < choices[i].weight) {
      first = i;
      break;
    }
    r -= choices[i].weight;
  }
  for (int i = 0; i < 3; ++i)
    if (pressOp(choices[(first + i) % 3].op)) return;
  frames(chunk());
}

bool Driver::pressOp(const char* op) {
  if (press(buttonFor(w_, "GameController", op))) return true;
  remember(std::string("# no GameController.") + op + " to press");
  return false;
}

void Driver::monkeyStep() {
  ++res_.figures.monkey;
  const float r = rng_.value();
  if (r < 0.3f) {
    const int n = static_cast<int>(std::size(kMonkeyKeys));
    const std::string key = kMonkeyKeys[rng_.range(0, n)];
    const Target* back = key == "Escape" ? backKeyTarget(handler_) : nullptr;
    std::optional<Expected> e;
    if (back) e = resolve(w_, *back);
    exec({"key", key});
    if (e && !pending_ && !failed_) {
      e->because = "the back key";
      pending_ = e;
      pendingUntil_ = w_.frameCount() + 5;
    }
    return;
  }
  if (r < 0.6f) {
    std::vector<Button*> buttons;
    for (Button* b : pressableButtons(w_)) {
      const Bound k = boundOp(*b);
      // The exit dialog's yes would end the run.
      if (!(k.type == "StartScene" && k.op == "yes")) buttons.push_back(b);
    }
    if (!buttons.empty()) {
      press(buttons[rng_.range(0, static_cast<int>(buttons.size()))]);
      return;
    }
  } else if (r < 0.8f) {
    const int steps = rng_.range(1, 4) * (rng_.value() < 0.5f ? -1 : 1);
    exec({"wheel", std::to_string(steps)});
    return;
  } else {
    std::vector<Slider*> sliders;
    for (Slider* s : w_.findComponents<Slider>())
      if (s->live() && s->interactable && w_.findAny(objectPath(&s->object())) == &s->object())
        sliders.push_back(s);
    if (!sliders.empty()) {
      const Slider* s = sliders[rng_.range(0, static_cast<int>(sliders.size()))];
      exec({"slider", objectPath(&s->object()), formatNumber(rng_.range(s->minValue, s->maxValue), 2)});
      return;
    }
  }
  frames(chunk());
}

}  // namespace rl::soak

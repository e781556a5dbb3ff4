// SPDX-License-Identifier: MIT
// The soak in a mission scene (the plans, the outcome windows) and its monkey input.
#include <iterator>

#include <string>
#include <vector>
#include "mission/autoplay.h"
#include "mission/game_controller.h"

#include "platform/core/commands.h"
#include "platform/core/object.h"
#include "platform/core/values.h"
#include "platform/core/world.h"
#include "platform/ui/ui.h"
#include "soak/buttons.h"
#include "soak/driver.h"
#include "state/keys.h"

namespace rl::soak {

namespace {

// A mission ends long before this (a 300 s limit, two revivals of 200 s, the windows); past it the
// game is stuck.
constexpr uint64_t kMaxMissionFrames = 60 * 1000;
// Drawn with equal chance, 1 in 15 each. Escape is the one key monkeyStep() treats apart, as it
// may lead to another scene.
constexpr const char* kMonkeyKeys[] = {"Escape", "F",      "R",   "Q",     "LeftShift",
                                       "W",      "A",      "S",   "D",     "Space",
                                       "Digit1", "Digit2", "Tab", "Enter", "Backspace"};

}  // namespace

// Each call either takes one action and returns, or breaks out of the switch and lets a chunk of
// frames pass. The plan drawn in startMission() decides which action a state calls for.
void Driver::missionStep() {
  using P = MissionRun::Plan;
  using S = GameController::State;
  GameController* g = GameController::Instance(w_).get();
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
  // Cleared outside a pause, so each pause is timed from its own start.
  if (state != S::Paused) m_.pauseFrame = 0;
  switch (state) {
    case S::Playing:
      if ((m_.plan == P::FailRevive || m_.plan == P::FailLeave) && !m_.failArranged) {
        m_.failArranged = true;
        note("a deliberate failure: the bot stops and the console runs the clock down");
        exec({"autoplay", "off"});
        // Leaves 1 to 4 on the timer, as range() leaves out the 5.
        exec({"set", "GameController", "GameController.timerToClear", std::to_string(rng_.range(1, 5))});
        return;
      }
      // Until the revival the bot stays off, so the failure can come; after it revives is 1 and
      // the check below turns the bot on again.
      if (m_.failArranged && m_.revives == 0) break;
      if (!botOn) {
        exec({"autoplay", "on"});
        return;
      }
      if ((m_.plan == P::PauseResume || m_.plan == P::Abandon) && !m_.paused &&
          now - m_.startFrame >= static_cast<uint64_t>(m_.pauseAt)) {
        // Set before the press, so the pause is tried once in a mission, whether or not the button
        // was there.
        m_.paused = true;
        if (pressOp("Paused")) return;
      }
      break;
    case S::Paused:
      if (!m_.pauseFrame) m_.pauseFrame = now;
      // Abandon leaves from the pause, by Home or Replay with equal chance. Under any other plan
      // the game resumes after pauseFor frames, even if a monkey press paused it.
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
        const char* key = m_.progressKey.c_str();
        // Waits until the game has raised the progress by its own one, then adds a second.
        if (pref(key) == m_.progressAtStart + 1) {
          planted_ = true;
          remember("# planted: the progress raised twice");
          exec({"setprefs", key, std::to_string(pref(key) + 1)});
          return;
        }
      }
      if (now - m_.outcomeFrame < static_cast<uint64_t>(m_.outcomeWait)) break;
      // One revival at most. FailRevive always tries it, FailLeave never, and other plans in 30%
      // of cases; with neither button to press, the mission is left as usual.
      if (state == S::Failed && m_.revives < 1 &&
          (m_.plan == P::FailRevive || (m_.plan != P::FailLeave && rng_.value() < 0.3f))) {
        // Straight away, or through a rewarded video first.
        if (press(buttonFor(w_, "GameController", "reward")) ||
            press(buttonFor(w_, "RewardedRevival", "Watch"))) {
          ++m_.revives;
          // The second outcome gets a waiting window of its own.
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
  // Both lists need three entries: the loops count to 3, and the choice between them needs arrays
  // of one type.
  const auto& choices = succeeded ? kWon : kLost;
  float r = rng_.value();
  // With credit to spend, home (to the store) mostly.
  if (wantsToBuy() && r < 0.6f && pressOp("Home")) return;
  // The last entry is the fallback if rounding carries r past all the weights. For a won mission,
  // 0.7 is past Next, 0.7 - 0.55 = 0.15 is below 0.2, so Replay is first; Home and Next follow if
  // it cannot be pressed.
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

// True may also mean that a panel in the way was closed instead; the operation is then still to be
// pressed, on a later step.
bool Driver::pressOp(const char* op) {
  if (press(buttonFor(w_, "GameController", op))) return true;
  if (closePanel()) return true;
  remember(std::string("# no GameController.") + op + " to press");
  return false;
}

// Shares of the draw: 30% a key, 30% a button, 20% the wheel, 20% a slider. With no button or
// slider to use, frames pass instead.
void Driver::monkeyStep() {
  ++res_.figures.monkey;
  const float r = rng_.value();
  if (r < 0.3f) {
    const int n = static_cast<int>(std::size(kMonkeyKeys));
    const std::string key = kMonkeyKeys[rng_.range(0, n)];
    // A full-screen ad takes the back key for itself.
    const Target* back = key == "Escape" && !fullScreenAd(w_) ? backKeyTarget(handler_) : nullptr;
    std::optional<Expected> e;
    // Worked out before the key is sent, while the scene the handler belongs to is still open.
    if (back) e = resolve(w_, *back);
    exec({"key", key});
    // A transition already awaited keeps its place, as in press().
    if (e && !pending_ && !failed_) {
      e->because = "the back key";
      pending_ = e;
      pendingUntil_ = w_.frameCount() + 5;
    } else {
      frames(1);  // the key lands in a frame of its own, not in the one of the next press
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
    // One to three steps either way, never zero.
    const int steps = rng_.range(1, 4) * (rng_.value() < 0.5f ? -1 : 1);
    exec({"wheel", std::to_string(steps)});
    return;
  } else {
    std::vector<Slider*> sliders;
    // The command finds a slider by its path, so one whose path leads to another object is left
    // out.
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

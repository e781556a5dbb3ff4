// SPDX-License-Identifier: MIT
// The named-clip player, the state machine and their registration.
#include <sstream>

#include "platform/anim/anim.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

namespace rl {

namespace {

std::string where(const Component& c, const char* type) {
  return std::string(type) + " on " + c.object().path();
}

}  // namespace

void AnimComponent::addStatesFromSettings(const std::vector<std::string>& states,
                                          const std::vector<ClipRef>& clips, const std::vector<int>& layers) {
  const char* type = dynamic_cast<const StateMachine*>(this) ? "StateMachine" : "ClipPlayer";
  if (clips.size() > states.size())
    world().log().warning(where(*this, type) + ": " + std::to_string(clips.size() - states.size()) +
                          " clip(s) without a state name are left out");
  if (layers.size() > states.size())
    world().log().warning(where(*this, type) + ": more layers than states; the extra ones are left out");
  for (size_t i = 0; i < states.size(); ++i) {
    const std::string& name = states[i];
    if (name.empty()) {
      world().log().warning(where(*this, type) + ": state " + std::to_string(i) + " has no name; left out");
      continue;
    }
    if (mixer_.hasState(name)) {
      world().log().warning(where(*this, type) + ": state \"" + name +
                            "\" is listed twice; the first is kept");
      continue;
    }
    if (i >= clips.size() || clips[i].empty()) {
      world().log().warning(where(*this, type) + ": state \"" + name + "\" has no clip; left out");
      continue;
    }
    std::vector<std::string> errors;
    auto clip = findClip(world(), clips[i].name, &errors);
    if (!clip) {
      std::string msg =
          where(*this, type) + ": state \"" + name + "\": clip \"" + clips[i].name + "\" can't be used";
      for (const auto& e : errors) msg += "\n  " + e;
      world().log().warning(msg);
      continue;
    }
    mixer_.addState(name, clip, i < layers.size() ? layers[i] : 0);
  }
}

// ---- ClipPlayer

bool ClipPlayer::addState(const std::string& name, std::shared_ptr<const AnimClip> clip, int layer) {
  if (!mixer_.addState(name, std::move(clip), layer)) return false;
  if (defaultState_.empty()) defaultState_ = name;
  return true;
}

void ClipPlayer::play() {
  if (!defaultState_.empty()) mixer_.play(defaultState_);
}

void ClipPlayer::setDefaultState(const std::string& name) {
  if (!mixer_.hasState(name)) {
    world().log().warning(where(*this, "ClipPlayer") + ": no state \"" + name + "\" to make the default");
    return;
  }
  defaultState_ = name;
}

std::string ClipPlayer::defaultClipName() const {
  const int i = mixer_.find(defaultState_);
  return i < 0 ? std::string() : mixer_.states()[i].clip->name;
}

void ClipPlayer::onCreate() {
  addStatesFromSettings(stateNames_, clipRefs_, layers_);
  if (!defaultState_.empty() && !mixer_.hasState(defaultState_)) {
    world().log().warning(where(*this, "ClipPlayer") + ": default state \"" + defaultState_ +
                          "\" is not one of its states");
    defaultState_.clear();
  }
  if (defaultState_.empty() && !mixer_.states().empty()) defaultState_ = mixer_.states().front().name;
  if (playOnStart) play();
}

void ClipPlayer::onUpdate() {
  mixer_.update(object(), world().deltaTime());
}

// ---- StateMachine

bool StateMachine::getBool(const std::string& name) const {
  auto it = params_.find(name);
  return it != params_.end() && it->second;
}

bool StateMachine::parseTransition(std::string_view line, const ClipMixer& states, Transition* out,
                                   std::string* why) {
  std::istringstream in{std::string(line)};
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  if (words.size() < 5 || words[1] != "->" || words[3] != "when") {
    *why = "expected \"<from> -> <to> when <condition> [and <condition>...]\"";
    return false;
  }
  Transition t;
  t.from = words[0];
  t.to = words[2];
  if (t.from != "any" && !states.hasState(t.from)) {
    *why = "no state \"" + t.from + "\" to go from";
    return false;
  }
  if (!states.hasState(t.to)) {
    *why = "no state \"" + t.to + "\" to go to";
    return false;
  }
  if (t.from == t.to) {
    *why = "goes from \"" + t.from + "\" to itself";
    return false;
  }
  for (size_t i = 4; i < words.size(); i += 2) {
    std::string c = words[i];
    bool value = true;
    if (c.front() == '!') {
      value = false;
      c.erase(0, 1);
    }
    if (c.empty() || c == "and" || c.front() == '!') {
      *why = "bad condition \"" + words[i] + "\" (a parameter name, or ! and a name)";
      return false;
    }
    t.conditions.emplace_back(c, value);
    if (i + 1 < words.size() && words[i + 1] != "and") {
      *why = "expected \"and\" between conditions, found \"" + words[i + 1] + "\"";
      return false;
    }
    if (i + 1 == words.size() - 1) {
      *why = "\"and\" with no condition after it";
      return false;
    }
  }
  *out = std::move(t);
  return true;
}

void StateMachine::onCreate() {
  addStatesFromSettings(stateNames_, clipRefs_, {});
  transitions_.clear();
  for (const auto& line : transitionLines_) {
    Transition t;
    std::string why;
    if (parseTransition(line, mixer_, &t, &why))
      transitions_.push_back(std::move(t));
    else
      world().log().warning(where(*this, "StateMachine") + ": transition \"" + line + "\": " + why +
                            "; left out");
  }
  current_.clear();
  if (!initialState_.empty() && mixer_.hasState(initialState_)) {
    current_ = initialState_;
  } else {
    if (!initialState_.empty())
      world().log().warning(where(*this, "StateMachine") + ": initial state \"" + initialState_ +
                            "\" is not one of its states");
    if (!mixer_.states().empty()) current_ = mixer_.states().front().name;
  }
  if (!current_.empty()) mixer_.play(current_);
}

void StateMachine::evaluate() {
  for (const auto& t : transitions_) {
    if (t.from != "any" && t.from != current_) continue;
    if (t.to == current_) continue;
    bool hold = true;
    for (const auto& [param, value] : t.conditions)
      if (getBool(param) != value) {
        hold = false;
        break;
      }
    if (!hold) continue;
    current_ = t.to;
    mixer_.crossFade(current_, fadeTime, FadeMode::StopAll);
    return;
  }
}

void StateMachine::onUpdate() {
  evaluate();
  mixer_.update(object(), world().deltaTime() * speed_, rootMotion_);
}

// ---- registration

void registerAnimComponents(Registry& r) {
  using Strings = std::vector<std::string>;
  using Clips = std::vector<ClipRef>;
  r.add<ClipPlayer>("ClipPlayer")
      .doc(
          "Plays named animation states over clips: play, cross-fade, stop, normalized time. The states "
          "are made from the settings when the component is created.")
      .property<Strings>(
          "states", [](const ClipPlayer& p) { return p.stateNames_; },
          [](ClipPlayer& p, Strings v) { p.stateNames_ = std::move(v); }, "names of the animation states")
      .property<Clips>(
          "clips", [](const ClipPlayer& p) { return p.clipRefs_; },
          [](ClipPlayer& p, Clips v) { p.clipRefs_ = std::move(v); },
          "the clip of each state, in the order of states")
      .property<std::vector<int>>(
          "layers", [](const ClipPlayer& p) { return p.layers_; },
          [](ClipPlayer& p, std::vector<int> v) { p.layers_ = std::move(v); },
          "the layer of each state (optional, 0 when missing); higher layers blend over lower ones")
      .property<std::string>(
          "defaultState", [](const ClipPlayer& p) { return p.defaultState_; },
          [](ClipPlayer& p, std::string v) {
            if (p.created())
              p.setDefaultState(v);
            else
              p.defaultState_ = std::move(v);
          },
          "the state whose clip is the default clip (empty: the first state)")
      .setting("playOnStart", &ClipPlayer::playOnStart, "play the default state when created")
      .setting("animateWhenNotVisible", &ClipPlayer::animateWhenNotVisible,
               "keep animating while the object is not seen (the headless world always animates)")
      .op("play", static_cast<void (ClipPlayer::*)()>(&ClipPlayer::play))
      .op("stop", static_cast<void (ClipPlayer::*)()>(&ClipPlayer::stop));

  r.add<StateMachine>("StateMachine")
      .doc(
          "Animation states switched by boolean parameters through transitions such as "
          "\"Hidden -> Shown when Start\" or \"any -> Dead when Dead\"; slides interface panels too.")
      .property<Strings>(
          "states", [](const StateMachine& m) { return m.stateNames_; },
          [](StateMachine& m, Strings v) { m.stateNames_ = std::move(v); }, "names of the states")
      .property<Clips>(
          "clips", [](const StateMachine& m) { return m.clipRefs_; },
          [](StateMachine& m, Clips v) { m.clipRefs_ = std::move(v); },
          "the clip of each state, in the order of states")
      .property<std::string>(
          "initialState", [](const StateMachine& m) { return m.initialState_; },
          [](StateMachine& m, std::string v) { m.initialState_ = std::move(v); },
          "the state it starts in (empty: the first state)")
      .property<Strings>(
          "transitions", [](const StateMachine& m) { return m.transitionLines_; },
          [](StateMachine& m, Strings v) { m.transitionLines_ = std::move(v); },
          "lines \"<from|any> -> <to> when <param|!param> [and ...]\", checked in order")
      .setting("fadeTime", &StateMachine::fadeTime, "seconds of cross-fade for every transition")
      .property<float>(
          "speed", [](const StateMachine& m) { return m.speed(); },
          [](StateMachine& m, float v) { m.setSpeed(v); },
          "playback speed of every state and fade (1 normal)")
      .property<bool>(
          "applyRootMotion", [](const StateMachine& m) { return m.rootMotion(); },
          [](StateMachine& m, bool v) { m.setRootMotion(v); },
          "the root track's movement moves the object instead of setting its local position");
}

}  // namespace rl

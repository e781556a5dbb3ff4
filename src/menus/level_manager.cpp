// SPDX-License-Identifier: MIT
// The level select's behaviour (the class and its state are in state/level_manager.h).
#include "state/level_manager.h"

#include <algorithm>

#include "ads/ad_manager.h"
#include "menus/level_swiper.h"
#include "platform/anim/anim.h"
#include "platform/audio/audio.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/ui.h"
#include "state/keys.h"
#include "state/mission_table.h"

namespace rl {

LevelManager::Briefing LevelManager::briefing(const MissionTable& table, int mission) {
  const Mission* m = table.at(mission);
  if (!m) return {};
  return {m->briefing.c_str(), m->needs.empty() ? nullptr : m->needs.c_str()};
}

int LevelManager::readPref(const char* key) const {
  const Prefs* p = world().module<Prefs>();
  return p ? p->getInt(key) : 0;
}

void LevelManager::click() {
  if (AudioSource* a = aSource.get()) a->playClipOnce();
}

void LevelManager::setStart(bool on) {
  if (StateMachine* a = anim.get()) a->setBool("Start", on);
}

void LevelManager::onCreate() {
  levelLoaded(world()) = 0;
  std::string missing;
  auto look = [&](const char* name) {
    SceneObject* o = world().find(name);
    if (!o) missing += (missing.empty() ? "" : ", ") + std::string(name);
    return o;
  };
  loading = look("Loading");
  if (SceneObject* l = loading.get()) l->setActive(false);
  aSource = object().getComponent<AudioSource>();
  if (SceneObject* t = look("TypeWriter")) anim = t->getComponent<StateMachine>();
  if (SceneObject* w = look("WarningPanel")) warnningAnim = w->getComponent<StateMachine>();
  look("Target");
  if (!missing.empty()) world().log().warning("LevelManager: no active " + missing + " in the scene");
}

void LevelManager::onStart() {
  world().setTimeScale(1);
  std::string missing;
  const MissionTable& table = missionTable(world());
  const int last = table.count();
  levels_.assign(static_cast<size_t>(std::max(0, last - kFirstButton + 1)), Ref<Button>());
  for (int n = kFirstButton; n <= last; ++n) {
    const std::string name = "Level" + std::to_string(n);
    SceneObject* o = world().find(name);
    Button* b = o ? o->getComponent<Button>() : nullptr;
    levels_[static_cast<size_t>(n - kFirstButton)] = b;
    // The last mission's button is the scene's choice; the others are expected.
    if (!b && n < last) missing += (missing.empty() ? "" : ", ") + name;
  }
  if (!missing.empty() && !warnedButtons_) {
    warnedButtons_ = true;
    world().log().warning("LevelManager: no mission button " + missing + " in the scene");
  }

  if (Prefs* p = world().module<Prefs>()) {
    if (const MissionMode* m = missionTable(world()).modeOf(p->getInt(keys::kMode)))
      p->setInt(keys::kCurrentLevel, p->getInt(m->progress));
  }
  const int current = readPref(keys::kCurrentLevel);
  for (int n = kFirstButton; n <= last; ++n) {
    Button* b = levels_[static_cast<size_t>(n - kFirstButton)].get();
    if (!b || !table.unlocks(current, n)) continue;
    b->interactable = true;
    if (SceneObject* lock = b->object().child(0)) lock->setActive(false);
  }
  // The list slides to the newest mission open, where the player goes on.
  if (LevelSwiper* list = world().findComponent<LevelSwiper>()) list->glideTo(table.newestUnlocked(current));
}

void LevelManager::onUpdate() {
  const InputModule* in = world().module<InputModule>();
  if (in && in->keyDown(Key::Escape)) world().openScene(world().sceneIndex() - 1);
}

void LevelManager::LoadLevel(int level) {
  levelLoaded(world()) = level;
  if (SceneObject* t = world().find("Target"))
    if (Label* l = t->getComponent<Label>()) l->text.clear();
  const Briefing b = briefing(missionTable(world()), level);
  if (!b.text) return;
  if (Prefs* p = world().module<Prefs>()) p->setInt(keys::kSelectedLevel, level);
  message(world()) = b.text;
  if (!b.needs || readPref(b.needs) == 1) {
    setStart(true);
    startRoutine(TypeText());
  } else if (StateMachine* w = warnningAnim.get()) {
    w->setBool("Come", true);
  }
}

Routine LevelManager::TypeText() {
  ++typing_;
  co_await wait(kTypeDelay);
  const std::string letters = message(world());
  for (char c : letters) {
    if (SceneObject* t = world().find("Target")) {
      if (Label* l = t->getComponent<Label>()) l->text += c;
      if (!sound.empty())
        if (AudioSource* a = t->getComponent<AudioSource>()) a->playOneShot(sound);
    }
    co_await nextFrame();
    co_await wait(letterPause);
  }
  --typing_;
}

Routine LevelManager::Load() {
  click();
  if (UiModule* ui = world().module<UiModule>()) ui->showActivity();
  co_await wait(kLoadDelay);
  if (const MissionMode* m = missionTable(world()).playedMode(readPref(keys::kMode)))
    world().openScene(m->scene);
  else
    world().log().warning("LevelManager: the mission table has no mode to play");
}

void LevelManager::LetsPlay() {
  if (SceneObject* l = loading.get()) l->setActive(true);
  click();
  setStart(false);
  startRoutine(Load());
  message(world()).clear();
  AdManager& ads = AdManager::Instance(world());
  ads.Admob_showInterstitial();
  ads.Admob_HideBanner();
}

void LevelManager::Menu() {
  click();
  setStart(false);
  world().openScene(keys::kMainMenuScene);
  AdManager::Instance(world()).Show_Vexo_Interstitial();
}

void LevelManager::TryOther() {
  click();
  stopAllRoutines();
  typing_ = 0;
  message(world()).clear();
  setStart(false);
  AdManager::Instance(world()).Admob_showInterstitial();
}

void LevelManager::GunStore() {
  click();
  setStart(false);
  world().openScene(keys::kWeaponShopScene);
  AdManager::Instance(world()).Admob_showInterstitial();
}

void LevelManager::Back() {
  AdManager::Instance(world()).Admob_showInterstitial();
  world().openScene(world().sceneIndex() - 2);
}

void LevelManager::Close() {
  click();
  if (StateMachine* w = warnningAnim.get()) w->setBool("Come", false);
}

std::string LevelManager::panel() const {
  if (const SceneObject* l = loading.get(); l && l->active()) return "loading";
  const bool start = anim && anim->getBool("Start");
  const bool come = warnningAnim && warnningAnim->getBool("Come");
  if (start && come) return "briefing and warning";
  if (start) return "briefing";
  if (come) return "warning";
  return "none";
}

}  // namespace rl

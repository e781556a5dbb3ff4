// The level select's behaviour (the class and its state are in state/level_manager.h).
#include "state/level_manager.h"

#include "ads/ad_manager.h"
#include "platform/anim/anim.h"
#include "platform/audio/audio.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/ui.h"
#include "state/keys.h"

namespace rl {

namespace {

constexpr char kMission0[] =
    "HELLO SNIPER, OUR INTELLIGENCE AGENT TOLD US THAT, SOME ENEMIES ARE TRYING TO CROSS THE BORDER, STOP "
    "THEM BEFORE THEY REACHED AT BASE CAMP...!";
constexpr char kMission1[] =
    "HELLO SNIPER, WE HAVE SEEN IN CCTV CAMERAS THAT MORE ENEMIES TRYING TO CROSS BORDER SPEEDLY,ELIMINATE "
    "THOSE...! ";
constexpr char kMission2[] =
    "HELLO SNIPER, NOW YOU ARE EQUIPPED WITH ADVANCE SNIPER GUN, OUR SPIES SEND US A MESSAGE THAT ALOT OF "
    "ENEMIES ARE PLANNING TO ENTER IN OUR BORDER, NOW THEY ARE MORE POWERFUL, GO AND DESTROY THEM...! ";
constexpr char kMission3[] =
    "HELLO SNIPER, NOW OUR SPIES AGAIN TOLD THAT, THEIR IS NUMBER OF ENEMIES ARE PLAINING TO CROSS OUR "
    "BORDER, GO AND DESTROY THEM...!";
constexpr char kMission4[] =
    "HELLO SNIPER,  NOW YOU ARE EQUIPPED WITH ROCKET LANCHER, NOW YOU ARE TRAINED, NOW WE WILL GIVE YOU "
    "MORE DIFFICULT TASK, OUR ENEMIES ARE PLAINING TO ENTER IN OUR BORDER, WITH A LARGE NUMBER OF TANKS AND "
    "ARMORED VECHILES, GO AND DESTROY THEM...! ";
constexpr char kMission5[] =
    "HELLO SNIPER, NOW WE WILL GIVE YOU MORE DIFFICULT TASK, THEIR ARE ALOT TANKS AND SOLIDIER TRYING TO "
    "CROSS THE BORDER, YOU FULLY EQUIPED ADVANCE WEAPONS, GO AND DESTROY THEM...! ";
constexpr char kMission6[] =
    "HELLO SNIPER, THEIR ALOT OF ATTACKER, TANKS, HELICOPTERS TO SHOT YOU, NOW YOUR MISSION IS TO ESCAPE";
constexpr char kMission7To10[] =
    "HELLO SNIPER, THEIR ALOT OF ADVERSARIES, EXPERT SNIPER FROM OTHER SIDE, HELICOPTERS TO SHOT YOU, NOW "
    "YOUR MISSION IS TO ESCAPE";

}  // namespace

LevelManager::Briefing LevelManager::briefing(int mission) {
  // Mission 4 needs the advanced sniper although its text names the launcher.
  switch (mission) {
    case 0:
      return {kMission0, nullptr};
    case 1:
      return {kMission1, nullptr};
    case 2:
      return {kMission2, nullptr};
    case 3:
      return {kMission3, nullptr};
    case 4:
      return {kMission4, keys::kASniperPurchased};
    case 5:
      return {kMission5, keys::kRocketLancherPurchased};
    case 6:
      return {kMission6, keys::kRocketLancherPurchased};
    case 7:
    case 8:
    case 9:
    case 10:
      return {kMission7To10, keys::kRocketLancherPurchased};
    default:
      return {};
  }
}

bool LevelManager::unlocks(int currentLevel, int buttonNumber) {
  if (buttonNumber < kFirstButton || buttonNumber > kLastButton) return false;
  // kMissions: every mission won; the player keeps them all rather than seeing them lock again.
  if (currentLevel < 1 || currentLevel > kMissions) return false;
  if (buttonNumber == kLastButton) return currentLevel >= 10;
  return buttonNumber <= currentLevel + 1;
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
  for (int n = kFirstButton; n <= kLastButton; ++n) {
    const std::string name = "Level" + std::to_string(n);
    SceneObject* o = world().find(name);
    Button* b = o ? o->getComponent<Button>() : nullptr;
    levels_[static_cast<size_t>(n - kFirstButton)] = b;
    // The eleventh mission's button is the scene's choice; the others are expected.
    if (!b && n < kLastButton) missing += (missing.empty() ? "" : ", ") + name;
  }
  if (!missing.empty() && !warnedButtons_) {
    warnedButtons_ = true;
    world().log().warning("LevelManager: no mission button " + missing + " in the scene");
  }

  if (Prefs* p = world().module<Prefs>()) {
    const int mode = p->getInt(keys::kMode);
    if (mode == keys::kModeBase) p->setInt(keys::kCurrentLevel, p->getInt(keys::kBaseProgress));
    if (mode == keys::kModeCity) p->setInt(keys::kCurrentLevel, p->getInt(keys::kCityProgress));
  }
  const int current = readPref(keys::kCurrentLevel);
  for (int n = kFirstButton; n <= kLastButton; ++n) {
    Button* b = levels_[static_cast<size_t>(n - kFirstButton)].get();
    if (!b || !unlocks(current, n)) continue;
    b->interactable = true;
    if (SceneObject* lock = b->object().child(0)) lock->setActive(false);
  }
}

void LevelManager::onUpdate() {
  const InputModule* in = world().module<InputModule>();
  if (in && in->keyDown(Key::Escape)) world().openScene(world().sceneIndex() - 1);
}

void LevelManager::LoadLevel(int level) {
  levelLoaded(world()) = level;
  if (SceneObject* t = world().find("Target"))
    if (Label* l = t->getComponent<Label>()) l->text.clear();
  const Briefing b = briefing(level);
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
  if (readPref(keys::kMode) == keys::kModeBase)
    world().openScene(keys::kBaseMissionScene);
  else
    world().openScene(keys::kCityMissionScene);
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

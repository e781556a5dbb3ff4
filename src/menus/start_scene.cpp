// SPDX-License-Identifier: MIT
#include "menus/start_scene.h"

#include "ads/ad_manager.h"
#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/device/device.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/ui.h"
#include "state/keys.h"
#include "state/mission_table.h"

namespace rl {

namespace {
struct RemoveAdsObject {
  Ref<SceneObject> removead;
};
}  // namespace

Ref<SceneObject>& StartScene::removead(World& w) {
  return w.state<RemoveAdsObject>().removead;
}

int StartScene::readPref(const char* key) const {
  const Prefs* p = world().module<Prefs>();
  return p ? p->getInt(key) : 0;
}

void StartScene::writePref(const char* key, int value) {
  if (Prefs* p = world().module<Prefs>()) p->setInt(key, value);
}

void StartScene::click() {
  if (AudioSource* a = aSource.get()) a->playClipOnce();
}

static void setActive(const Ref<SceneObject>& o, bool on) {
  if (SceneObject* s = o.get()) s->setActive(on);
}

void StartScene::onCreate() {
  std::string missing;
  auto need = [&](bool present, const char* name) {
    if (!present) missing += (missing.empty() ? "" : ", ") + std::string(name);
  };
  need(bool(exit), "exit");
  need(bool(Loading), "Loading");
  need(bool(panelbuttons), "panelbuttons");
  need(bool(ModePanel), "ModePanel");
  need(bool(coins), "coins");
  if (!missing.empty()) world().log().warning("StartScene: no object set for " + missing);

  aSource = object().getComponent<AudioSource>();
  setActive(exit, false);
  setActive(ModePanel, false);
  world().setTimeScale(1);
  // Tested and written in one step: another copy's first run may have given it, and its credit since.
  if (Prefs* p = world().module<Prefs>())
    p->setIntsIf(keys::kGiven, 0, {{keys::kGiven, 1}, {keys::kScore, 0}});
  if (Label* l = coins.get()) l->text = std::to_string(readPref(keys::kScore));
}

void StartScene::onStart() {
  const int started = readPref(keys::kGameStarted);
  world().log().info(kStartLogLine + std::to_string(started));
  if (started <= 0) {
    ranNum = world().random().range(0, 2);
    if (SceneObject* l = Loading.get()) {
      l->setActive(true);
      if (SceneObject* c = l->child(static_cast<size_t>(ranNum))) c->setActive(true);
    }
    callLater("SetPanelActive", kOpeningSeconds);
    setActive(panelbuttons, false);
  } else {
    setActive(Loading, false);
    setActive(panelbuttons, true);
  }
  callLater("callBanner", kOpeningSeconds);
}

void StartScene::onUpdate() {
  if (readPref(keys::kRemoveAD) == 1)
    if (SceneObject* r = removead(world()).get()) r->setActive(false);
}

void StartScene::onQuit() {
  writePref(keys::kGameStarted, 0);
}

void StartScene::SetPanelActive() {
  writePref(keys::kGameStarted, 1);
  setActive(Loading, false);
  setActive(panelbuttons, true);
}

void StartScene::callBanner() {
  AdManager::Instance(world()).Admob_ShowBanner();
}

void StartScene::Play() {
  setActive(panelbuttons, false);
  setActive(ModePanel, true);
  click();
}

void StartScene::Back() {
  setActive(ModePanel, false);
  setActive(panelbuttons, true);
}

void StartScene::Mode(int i) {
  // The scene change takes effect after this frame, so the mode is written before the next scene starts.
  // The mission table says which mode a choice picks; choice 1 goes by the store.
  if (const MissionMode* m = missionTable(world()).modeOfChoice(i)) {
    world().openScene(i == 1 ? keys::kWeaponShopScene : keys::kLevelSelectScene);
    writePref(keys::kMode, m->value);
  }
  AdManager::Instance(world()).Admob_showInterstitial();
}

void StartScene::Store() {
  click();
  world().openScene(keys::kWeaponShopScene);
  AdManager::Instance(world()).Admob_showInterstitial();
}

std::string StartScene::storePage() const {
  const DeviceModule* d = world().module<DeviceModule>();
  return StoreDetailsUrlPrefix + (d ? d->applicationId() : std::string());
}

void StartScene::Share() {
  click();
  if (DeviceModule* d = world().module<DeviceModule>()) d->share("", storePage());
}

void StartScene::openPage(const std::string& url) {
  DeviceModule* d = world().module<DeviceModule>();
  if (!d) return;
  // Without a browser the press would do nothing the player sees: the address goes on screen.
  World& w = world();
  d->openAddress(url, [&w](const std::string& u) {
    if (UiModule* ui = w.module<UiModule>()) ui->toast(kOpenFailedToast + printable(u), kToastSeconds);
  });
}

void StartScene::Rate() {
  click();
  openPage(storePage());
}

void StartScene::More() {
  click();
  openPage(StoreDeveloperUrl);
}

void StartScene::PrivacyPolicy() {
  openPage(PrivacyPolicyUrl);
}

void StartScene::Exit() {
  setActive(exit, true);
  setActive(panelbuttons, false);
  AdManager::Instance(world()).Show_Vexo_Interstitial();
}

void StartScene::yes() {
  click();
  if (DeviceModule* d = world().module<DeviceModule>())
    d->quit();
  else
    world().quit();
}

void StartScene::no() {
  click();
  setActive(exit, false);
  setActive(panelbuttons, true);
}

std::string StartScene::panel() const {
  auto shown = [](const Ref<SceneObject>& o) { return o && o->active(); };
  if (shown(exit)) return "exit";
  if (shown(ModePanel)) return "modes";
  if (shown(Loading)) return "opening";
  if (shown(panelbuttons)) return "buttons";
  return "none";
}

}  // namespace rl

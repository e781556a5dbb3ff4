// SPDX-License-Identifier: MIT
#include "soak/transitions.h"

#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/prefs/prefs.h"
#include "state/keys.h"
#include "state/mission_table.h"

namespace rl::soak {

namespace {

using K = Target::Kind;

constexpr TransitionRule kRules[] = {
    // main menu
    {"StartScene", "Store", kAnyArg, {K::Index, keys::kWeaponShopScene}, 0},
    {"StartScene", "Mode", 1, {K::Index, keys::kWeaponShopScene}, 0},
    {"StartScene", "Mode", 2, {K::Index, keys::kLevelSelectScene}, 0},
    {"StartScene", "Mode", 3, {K::Index, keys::kLevelSelectScene}, 0},
    {"StartScene", "Mode", 4, {K::Index, keys::kLevelSelectScene}, 0},
    {"StartScene", "yes", kAnyArg, {K::Quit, 0}, 0},
    // weapon shop
    {"PurchaseSystem", "SSSniper", kAnyArg, {K::Relative, 1}, 0},
    {"PurchaseSystem", "SASniper", kAnyArg, {K::Relative, 1}, 0},
    {"PurchaseSystem", "SRL", kAnyArg, {K::Relative, 1}, 0},
    {"PurchaseSystem", "Select", kAnyArg, {K::Relative, 1}, 0},
    {"PurchaseSystem", "OK", kAnyArg, {K::ModeScene, 0}, 0},
    {"PurchaseSystem", "Back", kAnyArg, {K::Index, keys::kMainMenuScene}, 0},
    // showroom
    {"GunPurchaser", "Next", kAnyArg, {K::Index, keys::kLevelSelectScene}, 0},
    // level select: the play button's routine waits a second before it opens the mission
    {"LevelManager", "LetsPlay", kAnyArg, {K::ModeScene, 0}, 1.0},
    {"LevelManager", "Menu", kAnyArg, {K::Index, keys::kMainMenuScene}, 0},
    {"LevelManager", "GunStore", kAnyArg, {K::Index, keys::kWeaponShopScene}, 0},
    {"LevelManager", "Back", kAnyArg, {K::Relative, -2}, 0},
    // mission scenes
    {"GameController", "Replay", kAnyArg, {K::Reload, 0}, 0},
    {"GameController", "Next", kAnyArg, {K::Index, keys::kLevelSelectScene}, 0},
    {"GameController", "Levels", kAnyArg, {K::Index, keys::kLevelSelectScene}, 0},
    {"GameController", "Home", kAnyArg, {K::Index, keys::kMainMenuScene}, 0},
    // called by name from scene data
    {"LoadingHandler", "LoadLevel", kAnyArg, {K::Index, keys::kWeaponShopScene}, 0},
    // a button's link to a scene by name (the shop and the showroom link each other)
    {"SceneLink", "Open", kAnyArg, {K::Setting, 0, "scene"}, 0},
};

struct BackKey {
  const char* handler;
  bool opens;
  Target target;
};
// The main menu and the mission scenes ignore the key.
constexpr BackKey kBackKeys[kBackKeyHandlers] = {
    {"StartScene", false, {}},
    {"PurchaseSystem", true, {K::Index, keys::kMainMenuScene}},
    {"LevelManager", true, {K::Relative, -1}},
    {"GameController", false, {}},
};

}  // namespace

const TransitionRule* transitionFor(std::string_view type, std::string_view op, int arg) {
  for (const TransitionRule& r : kRules)
    if (type == r.type && op == r.op && (r.arg == kAnyArg || r.arg == arg)) return &r;
  return nullptr;
}

const Target* backKeyTarget(std::string_view handler) {
  for (const BackKey& b : kBackKeys)
    if (handler == b.handler) return b.opens ? &b.target : nullptr;
  return nullptr;
}

std::string_view backKeyHandler(int i) {
  return i >= 0 && i < kBackKeyHandlers ? kBackKeys[i].handler : std::string_view();
}

std::optional<Expected> resolve(World& w, const Target& t, const Component* bound) {
  Expected e;
  const SceneEntry* s = nullptr;
  switch (t.kind) {
    case K::Index:
      s = w.sceneByIndex(t.value);
      break;
    case K::Relative:
      s = w.sceneByIndex(w.sceneIndex() + t.value);
      break;
    case K::ModeScene: {
      const Prefs* p = w.module<Prefs>();
      const MissionMode* m = missionTable(w).playedMode(p ? p->getInt(keys::kMode) : 0);
      s = m ? w.sceneByName(m->scene) : nullptr;
      break;
    }
    case K::Reload:
      e.reload = true;
      e.index = w.sceneIndex();
      e.name = w.sceneName();
      return e;
    case K::Quit:
      e.quit = true;
      return e;
    case K::Setting: {
      const ComponentType* type = bound ? Registry::global().typeOf(*bound) : nullptr;
      const SettingInfo* setting = type && t.setting ? type->setting(t.setting) : nullptr;
      const Json name = setting ? setting->get(*bound) : Json();
      if (name.is_string()) s = w.sceneByName(name.get<std::string>());
      break;
    }
  }
  if (!s) return std::nullopt;
  e.index = s->index;
  e.name = s->name;
  return e;
}

}  // namespace rl::soak

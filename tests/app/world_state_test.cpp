// SPDX-License-Identifier: MIT
// The game state that crosses scenes is the world's: two worlds in one process share none of it, a
// new world starts clean without any reset, and each fact's registered name reads its own world's.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ads/ad_manager.h"
#include "app/setup.h"
#include "enemies/level_failure_for_heli.h"
#include "enemies/path_end.h"
#include "enemies/status_game.h"
#include "menus/start_scene.h"
#include "mission/game_controller.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/ui/ui.h"
#include "state/level_manager.h"
#include "weapons/button_script_check.h"
#include "weapons/gun.h"
#include "weapons/hide_launcher.h"
#include "weapons/zoom_controller.h"

namespace rl::test {
namespace {

template <class T>
T& host(World& w, const char* name) {
  return w.createObject(name).addComponent<T>();
}

struct Fact {
  const char* name;
  void (*dirty)(World&);  // moves the fact away from its start value
  bool (*clean)(World&);  // whether it stands at its start value
};

const Fact kFacts[] = {
    // Those that make a component first: a component made later may set facts as it is created.
    {"Gun.ins", [](World& w) { Gun::ins(w) = &host<Gun>(w, "Gun"); }, [](World& w) { return !Gun::ins(w); }},
    {"ZoomController.slider", [](World& w) { ZoomController::slider(w) = &host<Slider>(w, "Zoom"); },
     [](World& w) { return !ZoomController::slider(w); }},
    {"GameController.Instance",
     [](World& w) { GameController::Instance(w) = &host<GameController>(w, "Controller"); },
     [](World& w) { return !GameController::Instance(w); }},
    {"ButtonScriptCheck.ins",
     [](World& w) { ButtonScriptCheck::ins(w) = &host<ButtonScriptCheck>(w, "Marker"); },
     [](World& w) { return !ButtonScriptCheck::ins(w); }},
    {"StartScene.removead", [](World& w) { StartScene::removead(w) = &w.createObject("RemoveAds"); },
     [](World& w) { return !StartScene::removead(w); }},
    {"Gun.Zooming", [](World& w) { Gun::Zooming(w) = true; }, [](World& w) { return !Gun::Zooming(w); }},
    {"ZoomController.value", [](World& w) { ZoomController::value(w) = 12; },
     [](World& w) { return ZoomController::value(w) == 0; }},
    {"ZoomController.getvaltochange", [](World& w) { ZoomController::recheckRequested(w) = true; },
     [](World& w) { return !ZoomController::recheckRequested(w); }},
    {"HideLancher.lancher", [](World& w) { HideLauncher::rocketShown(w) = false; },
     [](World& w) { return HideLauncher::rocketShown(w); }},
    {"StatusGame.solider", [](World& w) { StatusGame::soldierKills(w) = 3; },
     [](World& w) { return StatusGame::soldierKills(w) == 0; }},
    {"StatusGame.tank", [](World& w) { StatusGame::tankKills(w) = 2; },
     [](World& w) { return StatusGame::tankKills(w) == 0; }},
    {"StatusGame.heli", [](World& w) { StatusGame::heliKills(w) = 1; },
     [](World& w) { return StatusGame::heliKills(w) == 0; }},
    {"PathEnd.Failed", [](World& w) { PathEnd::Failed(w) = true; },
     [](World& w) { return !PathEnd::Failed(w); }},
    {"LevelManager.levelLoaded", [](World& w) { LevelManager::levelLoaded(w) = 7; },
     [](World& w) { return LevelManager::levelLoaded(w) == 0; }},
    {"LevelManager.message", [](World& w) { LevelManager::message(w) = "Clear the base"; },
     [](World& w) { return LevelManager::message(w).empty(); }},
    {"GameController.escape", [](World& w) { GameController::escape(w) = true; },
     [](World& w) { return !GameController::escape(w); }},
};

TEST(WorldState, TwoWorldsInOneProcessShareNoneOfTheGameState) {
  for (const Fact& f : kFacts) {
    SCOPED_TRACE(f.name);
    World a, b;
    ASSERT_TRUE(f.clean(a));
    f.dirty(a);
    ASSERT_FALSE(f.clean(a)) << "the change did not take";
    EXPECT_TRUE(f.clean(b)) << "the other world sees it";
    f.dirty(b);
    EXPECT_FALSE(f.clean(a));
  }
}

TEST(WorldState, ANewWorldStartsCleanWithoutAnyReset) {
  {
    World old;
    for (const Fact& f : kFacts) f.dirty(old);
    for (const Fact& f : kFacts) EXPECT_FALSE(f.clean(old)) << f.name;
  }
  World fresh;
  for (const Fact& f : kFacts) EXPECT_TRUE(f.clean(fresh)) << f.name;
}

// The ad manager is made on first use, once per world: each world's calls reach its own.
TEST(WorldState, EachWorldGetsItsOwnAdManager) {
  World a, b;
  AdManager& ma = AdManager::Instance(a);
  AdManager& mb = AdManager::Instance(b);
  EXPECT_NE(&ma, &mb);
  EXPECT_EQ(&ma.world(), &a);
  EXPECT_EQ(&mb.world(), &b);
  EXPECT_EQ(&AdManager::Instance(a), &ma) << "a second call makes no second manager";
}

// The names the console and the scenes use ("set Player Gun.Zooming true") write and read the fact
// of the world the component lives in.
struct NoRefs : RefResolver {
  SceneObject* object(const std::string&) const override { return nullptr; }
};

template <class T>
Component& make(World& w) {
  return host<T>(w, "Host");
}

TEST(WorldState, RegisteredNamesReachTheirOwnWorld) {
  ASSERT_EQ(registerEverything(), std::vector<std::string>{});
  struct Named {
    const char* type;
    const char* setting;
    Component& (*make)(World&);
    nlohmann::json value;  // not the start value
  };
  const Named kNamed[] = {
      {"Gun", "Zooming", make<Gun>, true},
      {"ZoomController", "value", make<ZoomController>, 12.0},
      {"ZoomController", "getvaltochange", make<ZoomController>, true},
      {"HideLancher", "lancher", make<HideLauncher>, false},
      {"StatusGame", "solider", make<StatusGame>, 3},
      {"StatusGame", "tank", make<StatusGame>, 2},
      {"StatusGame", "heli", make<StatusGame>, 1},
      {"LevelFailureforHeli", "Failed", make<LevelFailureForHeli>, true},
      {"LevelManager", "levelLoaded", make<LevelManager>, 7},
      {"LevelManager", "message", make<LevelManager>, "Clear the base"},
      {"GameController", "escape", make<GameController>, true},
  };
  const NoRefs noRefs;
  for (const Named& n : kNamed) {
    SCOPED_TRACE(std::string(n.type) + "." + n.setting);
    const ComponentType* t = Registry::global().find(n.type);
    ASSERT_NE(t, nullptr);
    const SettingInfo* s = t->setting(n.setting);
    ASSERT_NE(s, nullptr);
    World a, b;
    Component& ca = n.make(a);
    Component& cb = n.make(b);
    const nlohmann::json start = s->get(cb);
    ASSERT_NE(start, n.value);
    s->set(ca, n.value, noRefs);
    EXPECT_EQ(s->get(ca), n.value);
    EXPECT_EQ(s->get(cb), start) << "the other world sees it";
  }
}

}  // namespace
}  // namespace rl::test

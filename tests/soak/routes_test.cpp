// SPDX-License-Identifier: MIT
// The soak's routes through screens with buttons: it presses the game's own buttons where a screen has
// them (a main menu here), and a button that opens another scene than the table's stops the run.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "app/setup.h"
#include "mission/game_controller.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/prefs/prefs.h"
#include "platform/ui/ui.h"
#include "soak/soak.h"
#include "soak/transitions.h"
#include "state/keys.h"
#include "state/mission_table.h"
#include "support/support.h"

namespace rl::soak {
namespace {

const std::string kGameContent = std::string(RL_SOURCE_DIR) + "/content";

// A main menu's two steps: Play shows the mode panel, a mode button writes "Mode" and opens its scene.
class MenuStandIn : public Component {
 public:
  bool shopOnly = false;  // every mode button opens the weapon shop, not the level select

  void Play() {
    if (SceneObject* p = world().findAny("Canvas/ModePanel")) p->setActive(true);
  }
  // By number: 1 opens the weapon shop in base mode, 2 and 3 the level select in city mode, and 4
  // the level select in base mode. With shopOnly set, the saved mode stays the same and only the
  // scene changes.
  void Mode(int i) {
    const int scene = shopOnly || i == 1 ? keys::kWeaponShopScene : keys::kLevelSelectScene;
    world().openScene(scene);
    if (Prefs* p = world().module<Prefs>())
      p->setInt(keys::kMode, i == 1 || i == 4 ? keys::kModeBase : keys::kModeCity);
  }
};

class Routes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(registerEverything(), std::vector<std::string>{});
    // The stand-in takes the main menu's type name for the test; TearDown gives it back.
    Registry::global()
        .add<MenuStandIn>("StartScene")
        .op("Play", &MenuStandIn::Play)
        .op("Mode", &MenuStandIn::Mode);
    w = std::make_unique<World>();
    test::installModules(*w, test::kInput | test::kUi, Prefs::inMemory());
    test::FakeScenes& scenes = test::installFakeScenes(*w);
    // Runs each time the main menu opens, not now, so it reads shopOnly as the test has set it by
    // then.
    scenes.scenes["Main Menu"] = [this](World& w) { menu(w); };
    // The shop and the level select are one plain object each, with no button to press; only the
    // menu and the missions have any.
    scenes.scenes["Weapon Shop"] = [](World& w) { w.createObject("Shelf"); };
    scenes.scenes["Level Select"] = [](World& w) { w.createObject("Map"); };
    scenes.scenes["Game Play"] = [](World& w) { mission(w); };
    scenes.scenes["City"] = [](World& w) { mission(w); };
    // The indices matter: play opens index 0, and the scene numbers in keys that Mode opens must
    // match this list.
    w->setCatalogue({{0, "Main Menu", "m"},
                     {1, "Weapon Shop", "s"},
                     {2, "Level Select", "l"},
                     {3, "Game Play", "g"},
                     {4, "City", "c"}});
    // The modes and their scenes are the game's mission table's.
    ASSERT_EQ(installMissionTable(*w, kGameContent), std::vector<std::string>{});
  }

  // The registry outlives the fixture, so without this a later test in the same process would get
  // MenuStandIn as its StartScene.
  void TearDown() override { registerEverything(); }

  static SceneObject& widget(World& w, const char* name, SceneObject* parent, Vec2 at) {
    SceneObject& o = w.createObject(name, parent);
    o.setLocalPosition({at.x, at.y, 0});
    o.addComponent<UiRect>().size = {200, 56};
    return o;
  }
  // The last field is true only for a non-zero arg, so Play and the success buttons are bound
  // without a number and Mode carries 1 to 4. An op that needs the number 0 cannot be bound
  // through this helper.
  static void bind(SceneObject& button, SceneObject& target, const char* type, const char* op, int arg = 0) {
    button.addComponent<Button>().onClick.push_back({Ref<SceneObject>(&target), type, op, arg, arg != 0});
  }
  void menu(World& w) {
    SceneObject& menuObj = w.createObject("Menu");
    MenuStandIn& m = menuObj.addComponent<MenuStandIn>();
    m.shopOnly = shopOnly;
    SceneObject& canvas = w.createObject("Canvas");
    canvas.addComponent<Canvas>();
    bind(widget(w, "Play", &canvas, {0, 200}), menuObj, "StartScene", "Play");
    SceneObject& panel = w.createObject("ModePanel", &canvas);
    // The buttons sit at y = -130, -60, 10 and 80. The step of 70 is more than the widget height
    // of 56, so no two overlap, and Play at 200 stays clear of them.
    for (int i = 1; i <= 4; ++i) {
      const std::string name = "Mode" + std::to_string(i);
      bind(widget(w, name.c_str(), &panel, {0, -200.0f + 70 * i}), menuObj, "StartScene", "Mode", i);
    }
    // Closed once its buttons are built, so the way to a mode button leads through Play.
    panel.setActive(false);
  }
  // A mission with no enemy succeeds at once; its success window leads on.
  static void mission(World& w) {
    SceneObject& level = w.createObject("Level 1");
    level.setActive(false);
    SceneObject& ctrl = w.createObject("GameController");
    ctrl.addComponent<GameController>().levels = {Ref<SceneObject>(&level)};
    SceneObject& canvas = w.createObject("Canvas");
    canvas.addComponent<Canvas>();
    SceneObject& success = w.createObject("Success", &canvas);
    // The first letter picks the height: Next at -70, Replay at 0, Home at 70, again further apart
    // than a button is high.
    for (const char* op : {"Next", "Replay", "Home"})
      bind(widget(w, op, &success,
                  {0, op[0] == 'N'   ? -70.0f
                      : op[0] == 'R' ? 0.0f
                                     : 70.0f}),
           ctrl, "GameController", op);
  }

  Result play(int missions, uint64_t seed) {
    // EXPECT and not ASSERT, because GoogleTest's fatal assertions only compile in functions that
    // return void.
    EXPECT_EQ(w->openSceneNow(*w->sceneByIndex(0)), std::vector<std::string>{});
    Options o;
    o.missions = missions;
    o.seed = seed;
    o.lastSteps = 100000;  // the whole run
    std::ostringstream log;
    return run(*w, o, log);
  }

  std::unique_ptr<World> w;
  bool shopOnly = false;
};

TEST_F(Routes, TheMenuIsPlayedThroughItsButtons) {
  const Result r = play(6, 3);
  ASSERT_TRUE(r.passed) << r.failure << "\n" << ::testing::PrintToString(r.lastSteps);
  EXPECT_EQ(r.missions, 6);
  for (const std::string& n : r.notes) EXPECT_EQ(n.find("main-menu"), std::string::npos) << n;
  int presses = 0;
  // rfind from position 0 tests for a prefix. The count covers the whole run only because play
  // asks for far more last steps than a short run takes.
  for (const std::string& s : r.lastSteps) presses += s.rfind("press Canvas/ModePanel/Mode", 0) == 0;
  EXPECT_GT(presses, 0) << ::testing::PrintToString(r.lastSteps);
}

TEST_F(Routes, AButtonThatOpensAnotherSceneThanTheTableStopsTheRun) {
  shopOnly = true;
  // Mode 1 leads to the shop by the table as well, so the run stops only once it presses 2, 3 or
  // 4; twenty missions leave room for that.
  const Result r = play(20, 3);
  ASSERT_FALSE(r.passed);
  // The prefix ends at the bracket because the seed decides which mode number is pressed first.
  EXPECT_EQ(r.failure.rfind("after StartScene.Mode(", 0), 0u) << r.failure;
  EXPECT_NE(r.failure.find("in \"Main Menu\", \"Weapon Shop\" opened; the table says \"Level Select\""),
            std::string::npos)
      << r.failure;
}

// A component naming a scene, as a link button's target does.
class LinkStandIn : public Component {
 public:
  std::string scene;
};

TEST(Transitions, TargetsResolveAgainstTheOpenSceneAndThePrefs) {
  World w;
  installPrefs(w, Prefs::inMemory());
  test::FakeScenes& scenes = test::installFakeScenes(w);
  for (const char* n : {"Main Menu", "Weapon Shop", "Level Select", "Game Play", "City"})
    scenes.scenes[n] = [](World&) {};
  w.setCatalogue({{0, "Main Menu", "m"},
                  {1, "Weapon Shop", "s"},
                  {2, "Level Select", "l"},
                  {3, "Game Play", "g"},
                  {4, "City", "c"}});
  ASSERT_EQ(installMissionTable(w, kGameContent), std::vector<std::string>{});
  // The open scene matters below: Replay has no scene of its own and resolves to a reload of this
  // one.
  ASSERT_EQ(w.openSceneNow(*w.sceneByIndex(2)), std::vector<std::string>{});
  Prefs& p = *w.module<Prefs>();
  // Folds the outcomes into one string: "no rule" when the table has no entry, "none" when an
  // entry's target does not resolve, and "again" before the name when the open scene is reloaded.
  auto name = [&](const TransitionRule* r, const Component* bound = nullptr) -> std::string {
    if (!r) return "no rule";
    const auto e = resolve(w, r->target, bound);
    return !e ? "none" : e->reload ? "again " + e->name : e->name;
  };
  EXPECT_EQ(name(transitionFor("LevelManager", "Back", 0)), "Main Menu");
  // Checked for null before the next line dereferences it. The back key and the Back button of the
  // same screen lead to different scenes.
  ASSERT_TRUE(backKeyTarget("LevelManager"));
  EXPECT_EQ(resolve(w, *backKeyTarget("LevelManager"))->name, "Weapon Shop");
  EXPECT_EQ(backKeyTarget("StartScene"), nullptr);
  EXPECT_EQ(backKeyTarget("GameController"), nullptr);
  p.setInt(keys::kMode, keys::kModeBase);
  EXPECT_EQ(name(transitionFor("LevelManager", "LetsPlay", 0)), "Game Play");
  EXPECT_DOUBLE_EQ(transitionFor("LevelManager", "LetsPlay", 0)->delay, 1.0);
  // Any mode but the base one plays the city.
  p.setInt(keys::kMode, 0);
  EXPECT_EQ(name(transitionFor("PurchaseSystem", "OK", 0)), "City");
  EXPECT_EQ(name(transitionFor("StartScene", "Mode", 1)), "Weapon Shop");
  EXPECT_EQ(name(transitionFor("StartScene", "Mode", 3)), "Level Select");
  // The mode rules cover the menu's four buttons, and 5 lies past them.
  EXPECT_EQ(name(transitionFor("StartScene", "Mode", 5)), "no rule");
  EXPECT_EQ(name(transitionFor("GameController", "Replay", 0)), "again Level Select");
  EXPECT_EQ(name(transitionFor("GameController", "Paused", 0)), "no rule");

  // The stand-in takes the link's type name for the test, and gives it back.
  Registry::global().add<LinkStandIn>("SceneLink").setting("scene", &LinkStandIn::scene);
  LinkStandIn& l = w.createObject("Link").addComponent<LinkStandIn>();
  l.scene = "City";
  // The rule holds no scene name itself; it is read from the bound component, so l has to be
  // passed along.
  EXPECT_EQ(name(transitionFor("SceneLink", "Open", 0), &l), "City");
  // The rule still exists, but the name is not in the catalogue, so the result is "none" and not
  // "no rule".
  l.scene = "Nowhere";
  EXPECT_EQ(name(transitionFor("SceneLink", "Open", 0), &l), "none");
  registerEverything();
}

}  // namespace
}  // namespace rl::soak

// SPDX-License-Identifier: MIT
// The main menu: first run, the opening panel of each run, the banner, the buttons and their scenes
// and ads, the exit dialog and the quit hook; and the one music across the menus.
#include <algorithm>

#include "menus_fixture.h"
#include "state/mission_table.h"

namespace rl {
namespace {

using test::MenuScenes;

class MainMenu : public MenuScenes {
 protected:
  void openMenu() {
    open(keys::kMainMenuScene);
    menu = w.findComponent<StartScene>();
    ASSERT_NE(menu, nullptr);
  }
  StartScene* menu = nullptr;
};

TEST_F(MainMenu, FirstLaunchShowsTheOpeningPanelForSixSecondsThenTheButtons) {
  w.setTimeScale(0.1f);
  openMenu();
  EXPECT_FLOAT_EQ(w.timeScale(), 1);
  EXPECT_EQ(prefs().getInt(keys::kGiven), 1);
  EXPECT_EQ(text("Canvas/Credit/Coins"), "0");
  EXPECT_TRUE(log->contains("Qorv Player Pref Val On start 0"));
  EXPECT_EQ(menu->panel(), "opening");
  const int shownChild = menu->openingChoice();
  ASSERT_TRUE(shownChild == 0 || shownChild == 1);
  EXPECT_TRUE(find("Canvas/Loading")->child(static_cast<size_t>(shownChild))->activeSelf());
  EXPECT_FALSE(find("Canvas/Loading")->child(static_cast<size_t>(1 - shownChild))->activeSelf());
  EXPECT_FALSE(shown("Canvas/MainButtons"));

  seconds(5.9);
  EXPECT_EQ(menu->panel(), "opening");
  EXPECT_EQ(prefs().getInt(keys::kGameStarted), 0);
  EXPECT_TRUE(takeAds().empty()) << "no banner before 6 s";
  seconds(0.2);
  EXPECT_EQ(menu->panel(), "buttons");
  EXPECT_EQ(prefs().getInt(keys::kGameStarted), 1);
  EXPECT_EQ(takeAds().front(), "Admob_SHOWBAnner");
}

TEST_F(MainMenu, ALaterVisitInTheRunSkipsThePanelButStillCallsTheBanner) {
  openMenu();
  seconds(6.1);
  takeAds();
  press("Canvas/MainButtons/Column/Play");
  press("Canvas/ModePanel/Mode4");
  frames(2);
  ASSERT_EQ(w.sceneIndex(), keys::kLevelSelectScene);
  press("Canvas/MenuButton");
  frames(2);
  menu = w.findComponent<StartScene>();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->panel(), "buttons");
  EXPECT_TRUE(log->contains("Qorv Player Pref Val On start 1"));
  takeAds();
  seconds(6.1);
  EXPECT_EQ(takeAds().front(), "Admob_SHOWBAnner");
  // Quitting writes GameStarted 0, so the next launch shows the panel again.
  w.quit();
  EXPECT_EQ(prefs().getInt(keys::kGameStarted), 0);
}

TEST_F(MainMenu, TheCreditIsSetUpOnceAndReadWhenTheMenuOpens) {
  prefs().setInt(keys::kGiven, 1);
  prefs().setInt(keys::kScore, 4200);
  openMenu();
  EXPECT_EQ(prefs().getInt(keys::kScore), 4200) << "not the first run";
  EXPECT_EQ(text("Canvas/Credit/Coins"), "4200");
  prefs().setInt(keys::kScore, 10);
  frames(3);
  EXPECT_EQ(text("Canvas/Credit/Coins"), "4200") << "not refreshed while open";
}

TEST_F(MainMenu, ModeButtonsWriteTheModeAndOpenTheirScene) {
  struct Case {
    int arg;
    int mode;   // written; 0 unchanged
    int scene;  // opened; main menu: none
  };
  const Case cases[] = {
      {0, 0, keys::kMainMenuScene},
      {1, keys::kModeBase, keys::kWeaponShopScene},
      {2, keys::kModeCity, keys::kLevelSelectScene},
      {3, keys::kModeCity, keys::kLevelSelectScene},
      {4, keys::kModeBase, keys::kLevelSelectScene},
      {5, 0, keys::kMainMenuScene},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("Mode(" + std::to_string(c.arg) + ")");
    prefs().setInt(keys::kMode, 0);
    openMenu();
    takeAds();
    menu->Mode(c.arg);
    EXPECT_EQ(prefs().getInt(keys::kMode), c.mode);
    EXPECT_EQ(takeAds(), std::vector<std::string>{"Admob_showInterstitial"});
    frames(1);
    EXPECT_EQ(w.sceneIndex(), c.scene);
  }
}

TEST_F(MainMenu, PanelsAndTheExitDialog) {
  prefs().setInt(keys::kGameStarted, 1);
  openMenu();
  EXPECT_EQ(menu->panel(), "buttons");
  press("Canvas/MainButtons/Column/Play");
  EXPECT_EQ(menu->panel(), "modes");
  frames(30);
  press("Canvas/ModePanel/Back");
  EXPECT_EQ(menu->panel(), "buttons");
  takeAds();
  frames(30);
  press("Canvas/MainButtons/Column/Exit");
  EXPECT_EQ(menu->panel(), "exit");
  EXPECT_EQ(takeAds(), std::vector<std::string>{"Show_Vexo_Interstitial"});
  frames(30);
  press("Canvas/ExitDialog/Box/No");
  EXPECT_EQ(menu->panel(), "buttons");
  EXPECT_FALSE(w.quitRequested());
  frames(30);
  press("Canvas/MainButtons/Column/Exit");
  frames(30);
  press("Canvas/ExitDialog/Box/Yes");
  frames(1);
  EXPECT_TRUE(w.hasQuit());
  EXPECT_EQ(prefs().getInt(keys::kGameStarted), 0);
}

TEST_F(MainMenu, StoreShareRateMoreAndPrivacyOpenTheGamesOwnPages) {
  prefs().setInt(keys::kGameStarted, 1);
  openMenu();
  DeviceModule& device = *w.module<DeviceModule>();
  const std::string page = menu->StoreDetailsUrlPrefix + device.applicationId();
  w.module<AudioModule>()->takePlayed();
  for (const char* b : {"Share", "Rate", "More", "Privacy"})
    press((std::string("Canvas/MainButtons/Column/") + b).c_str());
  EXPECT_EQ(device.takeOpened(),
            (std::vector<std::string>{page, menu->StoreDeveloperUrl, menu->PrivacyPolicyUrl}));
  const auto shared = device.takeShared();
  ASSERT_EQ(shared.size(), 1u);
  EXPECT_EQ(shared[0].title, "");
  EXPECT_EQ(shared[0].url, page);
  int clicks = 0;
  for (auto& p : w.module<AudioModule>()->takePlayed()) clicks += p.clip == "click";
  EXPECT_EQ(clicks, 3) << "share, rate and more click; the privacy policy does not";
  takeAds();
  press("Canvas/MainButtons/Column/Store");
  EXPECT_EQ(takeAds(), std::vector<std::string>{"Admob_showInterstitial"});
  frames(1);
  EXPECT_EQ(w.sceneIndex(), keys::kWeaponShopScene);
}

// Rate, more games and the privacy policy with no browser to open: the address comes up in a toast,
// whether the opener cannot start or starts and fails.
class MainMenuWithoutBrowser : public MainMenu, public ::testing::WithParamInterface<const char*> {
 protected:
  MainMenuWithoutBrowser() { opener = GetParam(); }
  std::vector<std::string> toasts() {
    std::vector<std::string> out;
    for (const DrawItem& i : w.module<UiModule>()->drawList().items)
      if (i.kind == DrawKind::Text && i.background.a > 0) out.push_back(i.text);
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_P(MainMenuWithoutBrowser, EachPageThatCannotOpenShowsItsAddress) {
  prefs().setInt(keys::kGameStarted, 1);
  openMenu();
  DeviceModule& device = *w.module<DeviceModule>();
  EXPECT_TRUE(toasts().empty());
  for (const char* b : {"Rate", "More", "Privacy"})
    press((std::string("Canvas/MainButtons/Column/") + b).c_str());
  device.reapChildren(true);
  frames(1);
  const std::string say = StartScene::kOpenFailedToast;
  std::vector<std::string> want{say + menu->storePage(), say + menu->StoreDeveloperUrl,
                                say + menu->PrivacyPolicyUrl};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(toasts(), want);
}

INSTANTIATE_TEST_SUITE_P(Openers, MainMenuWithoutBrowser, ::testing::Values("/nonexistent/opener", "false"),
                         [](const auto& info) {
                           return info.index == 0 ? "CannotStart" : "ExitsWithAnError";
                         });

TEST_F(MainMenu, RemoveAdHidesTheRemoveAdsObject) {
  struct Case {
    const char* key;
    int value;
    bool hidden;
  };
  const Case cases[] = {
      {keys::kRemoveAD, 1, true}, {keys::kRemoveAD, 2, false}, {keys::kRemoveAds, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.value));
    prefs().setInt(keys::kRemoveAD, 0);
    prefs().setInt(keys::kRemoveAds, 0);
    openMenu();
    ASSERT_EQ(StartScene::removead(w).get(), find("Canvas/RemoveAds"));
    EXPECT_TRUE(shown("Canvas/RemoveAds"));
    prefs().setInt(c.key, c.value);
    frames(1);
    EXPECT_EQ(!shown("Canvas/RemoveAds"), c.hidden);
  }
}

TEST_F(MainMenu, OneMusicPlaysAcrossTheMenus) {
  auto musicSources = [&] {
    int n = 0;
    for (const AudioSource* s : w.module<AudioModule>()->allActiveSources()) n += s->clip.name == "music";
    return n;
  };
  openMenu();
  SceneObject* music = w.find(MusicController::kMusicObject);
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(music->keptAcrossScenes());
  EXPECT_EQ(musicSources(), 1);
  seconds(6.1);
  const Ref<SceneObject> first(music);
  for (int scene : {keys::kLevelSelectScene, keys::kMainMenuScene, keys::kLevelSelectScene}) {
    SCOPED_TRACE(scene);
    w.openScene(scene);
    frames(2);
    EXPECT_EQ(musicSources(), 1);
    EXPECT_EQ(w.find(MusicController::kMusicObject), first.get()) << "the first music goes on";
  }
}

TEST_F(MainMenu, TheLoadingHandlerCalledByNameOpensTheWeaponShop) {
  prefs().setInt(keys::kGameStarted, 1);
  openMenu();
  SceneObject& o = w.createObject("Loader");
  LoadingHandler& handler = o.addComponent<LoadingHandler>();
  handler.callLater("LoadLevel", 0.5);
  seconds(0.4);
  EXPECT_EQ(w.sceneIndex(), keys::kMainMenuScene);
  seconds(0.2);
  EXPECT_EQ(w.sceneIndex(), keys::kWeaponShopScene);
}

TEST(MainMenuWithoutItsObjects, NamesWhatIsMissingOnceAndKeepsWorking) {
  ASSERT_TRUE(registerEverything().empty());
  World w;
  auto log = std::make_shared<MemoryLogSink>();
  w.log().addSink(log);
  test::installModules(w, test::kInput | test::kUi | test::kAudio, Prefs::inMemory());
  test::FakeScenes& scenes = test::installFakeScenes(w);
  // The modes the menu's choices pick are the mission table's.
  ASSERT_TRUE(installMissionTable(w, std::string(RL_SOURCE_DIR) + "/content").empty());
  StartScene* menu = nullptr;
  scenes.scenes["Main Menu"] = [&](World& world) {
    SceneObject& o = world.createObject("Menu");
    menu = &o.addComponent<StartScene>();
    menu->ModePanel = &world.createObject("ModePanel");
  };
  scenes.scenes["Level Select"] = [](World&) {};
  w.setCatalogue({{0, "Main Menu", "m"}, {1, "Weapon Shop", "s"}, {2, "Level Select", "l"}});
  ASSERT_TRUE(w.openSceneNow(*w.sceneByIndex(0)).empty());
  for (int i = 0; i < 400; ++i) w.step();
  EXPECT_EQ(w.module<Prefs>()->getInt(keys::kGameStarted), 1);
  menu->Play();
  EXPECT_EQ(menu->panel(), "modes");
  menu->Exit();
  menu->no();
  menu->Mode(2);
  w.step();
  EXPECT_EQ(w.sceneIndex(), keys::kLevelSelectScene);
  int named = 0;
  for (const LogLine& l : log->lines())
    named += l.text == "StartScene: no object set for exit, Loading, panelbuttons, coins";
  EXPECT_EQ(named, 1);
}

TEST(MainMenuOpening, EitherAlternativeShowsAndOnlyThatOne) {
  ASSERT_TRUE(registerEverything().empty());
  int seen[2] = {0, 0};
  for (uint64_t seed = 1; seed <= 24; ++seed) {
    WorldConfig cfg;
    cfg.seed = seed;
    World w(cfg);
    test::installModules(w, test::kUi, Prefs::inMemory());
    test::FakeScenes& scenes = test::installFakeScenes(w);
    StartScene* menu = nullptr;
    SceneObject* alternatives[2] = {};
    scenes.scenes["Main Menu"] = [&](World& world) {
      SceneObject& loading = world.createObject("Loading");
      for (SceneObject*& a : alternatives) {
        a = &world.createObject("Alternative", &loading);
        a->setActive(false);
      }
      world.createObject("Bar", &loading);
      menu = &world.createObject("Menu").addComponent<StartScene>();
      menu->Loading = &loading;
    };
    w.setCatalogue({{0, "Main Menu", "m"}});
    ASSERT_TRUE(w.openSceneNow(*w.sceneByIndex(0)).empty());
    w.step();
    const int shown = menu->openingChoice();
    ASSERT_TRUE(shown == 0 || shown == 1);
    EXPECT_TRUE(alternatives[shown]->activeSelf());
    EXPECT_FALSE(alternatives[1 - shown]->activeSelf());
    ++seen[shown];
  }
  EXPECT_GT(seen[0], 0);
  EXPECT_GT(seen[1], 0);
}

}  // namespace
}  // namespace rl

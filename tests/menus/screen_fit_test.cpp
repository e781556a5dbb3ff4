// SPDX-License-Identifier: MIT
// The menu, store and mission screens at the window sizes players use, in every shipped language:
// what is shown lies on the screen, a panel that waits out of view lies wholly off it, no ad covers a
// control, and every label's words fit its box in the interface font.
#include <map>
#include <string>
#include <vector>

#include "menus_fixture.h"
#include "mission/game_controller.h"
#include "platform/adnet/sim.h"
#include "platform/kit/kit.h"
#include "platform/ui/font.h"
#include "state/mission_table.h"

namespace rl {
namespace {

struct Size {
  int w, h;
};
// 16:9 at three sizes, 4:3, 21:9 and 32:9.
const Size kSizes[] = {{1280, 720}, {800, 600}, {1920, 1080}, {2560, 1080}, {3840, 1080}};

std::string sizeName(const Size& s) {
  return std::to_string(s.w) + "x" + std::to_string(s.h);
}

class ScreenFit : public test::MenuScenes, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    test::MenuScenes::SetUp();
    std::string why;
    ASSERT_TRUE(w.module<UiModule>()->setLanguage(GetParam(), &why)) << why;
    ASSERT_TRUE(font.load(interfaceFontFile(GetParam()), &why)) << why;
  }
  void setSize(const Size& s) {
    size = s;
    w.module<UiModule>()->setScreenSize(s.w, s.h);
  }
  Rect rectOf(const char* path) {
    SceneObject* o = find(path);
    Rect r{-1, -1, 0, 0};
    EXPECT_TRUE(o && w.module<UiModule>()->screenRect(*o, &r)) << path << " is not laid out";
    return r;
  }
  bool inside(const Rect& r) const {
    const float e = 0.5f;
    return r.w > 0 && r.h > 0 && r.x >= -e && r.y >= -e && r.right() <= size.w + e &&
           r.bottom() <= size.h + e;
  }
  bool outside(const Rect& r) const {
    return r.right() <= 0 || r.x >= size.w || r.bottom() <= 0 || r.y >= size.h;
  }
  // Every active button at or below the object, and the object itself, lies on the screen.
  void expectButtonsOnScreen(const char* path) {
    std::vector<SceneObject*> open{find(path)};
    ASSERT_NE(open.front(), nullptr) << path;
    int buttons = 0;
    while (!open.empty()) {
      SceneObject* o = open.back();
      open.pop_back();
      if (!o->active()) continue;
      if (o->getComponent<Button>()) {
        ++buttons;
        Rect r{};
        ASSERT_TRUE(w.module<UiModule>()->screenRect(*o, &r));
        EXPECT_TRUE(inside(r)) << objectPath(o) << " at " << sizeName(size) << ": " << r.x << "," << r.y
                               << " " << r.w << "x" << r.h;
      }
      for (SceneObject* c : o->children()) open.push_back(c);
    }
    EXPECT_GT(buttons, 0) << path;
    EXPECT_TRUE(inside(rectOf(path))) << path << " at " << sizeName(size);
    expectTextsFit();
  }
  // Every label and text area drawn now shows its words inside its box, in glyphs the font has (a
  // toast's box grows around its words).
  void expectTextsFit() {
    std::map<uint64_t, const SceneObject*> byId;
    for (const SceneObject* o : w.allObjects()) byId[o->id()] = o;
    for (const DrawItem& d : w.module<UiModule>()->drawList().items) {
      if (d.kind != DrawKind::Text || d.background.a > 0) continue;
      const std::string where = (byId.count(d.objectId) ? objectPath(byId[d.objectId]) : "a text area") +
                                " at " + sizeName(size) + " in " + GetParam();
      std::string why;
      EXPECT_TRUE(font.fits(d, &why)) << where << ": " << why;
      EXPECT_TRUE(font.covers(d.text, &why)) << where << ": no glyph for " << why;
    }
  }
  void expectOffScreen(const char* path) {
    const Rect r = rectOf(path);
    EXPECT_TRUE(outside(r)) << path << " peeks in at " << sizeName(size) << ": " << r.x << "," << r.y << " "
                            << r.w << "x" << r.h;
  }

  Size size{1280, 720};
  FontMetrics font;
};

TEST_P(ScreenFit, MainMenuPanelsFitEverySize) {
  prefs().setInt(keys::kGameStarted, 1);
  for (const Size& s : kSizes) {
    SCOPED_TRACE(sizeName(s));
    setSize(s);
    open(0);
    seconds(0.5);
    expectButtonsOnScreen("Canvas/MainButtons");
    EXPECT_TRUE(inside(rectOf("Canvas/Credit")));
    press("Canvas/MainButtons/Column/Play");
    seconds(0.5);
    expectButtonsOnScreen("Canvas/ModePanel");
    press("Canvas/ModePanel/Back");
    press("Canvas/MainButtons/Column/Exit");
    seconds(0.5);
    expectButtonsOnScreen("Canvas/ExitDialog/Box");
  }
}

TEST_P(ScreenFit, LevelSelectPanelsComeInOnScreenAndWaitOffIt) {
  prefs().setInt(keys::kMode, keys::kModeBase);
  prefs().setInt(keys::kBaseProgress, 6);
  for (const Size& s : kSizes) {
    SCOPED_TRACE(sizeName(s));
    setSize(s);
    open(2);
    seconds(1);
    for (const char* b : {"Canvas/MenuButton", "Canvas/StoreButton", "Canvas/BackButton"})
      EXPECT_TRUE(inside(rectOf(b))) << b;
    expectTextsFit();
    expectOffScreen("Canvas/TypeWriter");
    expectOffScreen("Canvas/WarningPanel");
    LevelManager* lm = find("LevelSelect")->getComponent<LevelManager>();
    lm->LoadLevel(0);
    seconds(1);
    expectButtonsOnScreen("Canvas/TypeWriter");
    lm->TryOther();
    lm->LoadLevel(4);  // needs the advanced sniper, not owned
    seconds(1);
    expectButtonsOnScreen("Canvas/WarningPanel");
    expectOffScreen("Canvas/TypeWriter");
    // A mission without its weapon chosen while a briefing is in: both panels are in, apart.
    lm->LoadLevel(0);
    lm->LoadLevel(4);
    seconds(1);
    const Rect warning = rectOf("Canvas/WarningPanel"), briefing = rectOf("Canvas/TypeWriter");
    EXPECT_TRUE(inside(warning) && inside(briefing));
    EXPECT_LE(warning.bottom(), briefing.y) << "the warning covers the briefing";
    lm->TryOther();
    lm->Close();
    seconds(1);
    expectOffScreen("Canvas/WarningPanel");
    // Play: the loading overlay's words stand clear of the activity indicator's dots.
    lm->LoadLevel(0);
    lm->LetsPlay();
    std::vector<Rect> dots;
    for (const DrawItem& d : w.module<UiModule>()->drawList().items)
      if (d.kind == DrawKind::Image && d.shape == ImageShape::Circle) dots.push_back(d.rect);
    ASSERT_FALSE(dots.empty()) << "no activity indicator";
    for (const char* words : {"Canvas/Loading/Heading", "Canvas/Loading/Note"}) {
      const Rect r = rectOf(words);
      for (const Rect& d : dots)
        EXPECT_TRUE(d.right() <= r.x || d.x >= r.right() || d.bottom() <= r.y || d.y >= r.bottom())
            << words << " under the activity indicator";
    }
  }
}

TEST_P(ScreenFit, StoreScreensFitAndTheShopWarningWaitsOffScreen) {
  prefs().setInt(keys::kScore, 100);
  for (const Size& s : kSizes) {
    SCOPED_TRACE(sizeName(s));
    setSize(s);
    open(keys::kWeaponShopScene);
    seconds(1);
    expectOffScreen("Canvas/WarningPanel");
    for (const char* b :
         {"Tab Sniper", "Tab Rocket Launcher", "Canvas/Back", "ShowroomLink", "SelectSSniper"})
      EXPECT_TRUE(inside(rectOf(b))) << b;
    expectTextsFit();
    press("Tab Rocket Launcher");
    press("BuyRL");  // not enough credit: the warning comes up
    seconds(1);
    expectButtonsOnScreen("Canvas/WarningPanel");
    press("WarningOK");
    seconds(1);
    expectOffScreen("Canvas/WarningPanel");
    press("ShowroomLink");
    frames(2);
    seconds(0.5);
    EXPECT_TRUE(inside(rectOf("Canvas/Info")));
    for (const char* b : {"Pick 0", "Pick 6", "Canvas/Next", "ShopLink"}) EXPECT_TRUE(inside(rectOf(b))) << b;
    expectTextsFit();
  }
}

// The mission scenes with the ad networks: the Fb rectangle that the pause and outcome windows show
// in the bottom-right corner.
class MissionScreenFit : public ScreenFit {
 protected:
  void configure(Services& s) override { s.adnet = true; }
  void SetUp() override {
    ScreenFit::SetUp();
    ads = w.module<adnet::AdNetworks>();
    adnet::SimSettings held = ads->settings();
    for (auto& row : held.loads)
      for (auto& l : row) l.answers = false;  // loads wait for the test
    ads->setSettings(held);
  }
  void openMission(const char* scene) {
    const SceneEntry* e = w.sceneByName(scene);
    ASSERT_NE(e, nullptr);
    auto errors = w.openSceneNow(*e);
    for (auto& err : errors) ADD_FAILURE() << err;
    frames(2);
  }
  // The rectangle the window asked for comes; true when it is on the screen.
  bool rectangleIn() {
    std::string why;
    if (!ads->answer(adnet::Network::Fb, "rect", true, {}, &why)) return false;
    frames(1);
    return !adRects().empty();
  }
  std::vector<Rect> adRects() {
    std::vector<Rect> out;
    if (SceneObject* overlay = w.find("Ad Overlay"))
      for (SceneObject* ad : overlay->children()) {
        Rect r;
        if (ad->active() && w.module<UiModule>()->screenRect(*ad, &r)) out.push_back(r);
      }
    return out;
  }
  // Every control the player can reach (or could, but for an ad over it) lies clear of every ad.
  void expectNoAdOverAControl(const std::string& where) {
    SCOPED_TRACE(where + " at " + sizeName(size));
    UiModule& ui = *w.module<UiModule>();
    const std::vector<Rect> adsOn = adRects();
    ASSERT_FALSE(adsOn.empty()) << "no ad on the screen";
    SceneObject* overlay = w.find("Ad Overlay");
    int controls = 0;
    for (SceneObject* o : w.allObjects()) {
      if (!o->active() || (overlay && o->isDescendantOf(overlay))) continue;
      const Button* b = o->getComponent<Button>();
      const Slider* sl = o->getComponent<Slider>();
      const bool control = (b && b->live() && b->interactable) || (sl && sl->live() && sl->interactable);
      Rect r;
      if (!control || !ui.screenRect(*o, &r) || r.w <= 0 || r.h <= 0) continue;
      // Behind another panel of the game (the settings over the pause window) it is no control now.
      SceneObject* top = ui.widgetAt(r.center());
      const bool underAd = top && overlay && top->isDescendantOf(overlay);
      if (!top || !(underAd || top == o || top->isDescendantOf(o))) continue;
      ++controls;
      for (const Rect& a : adsOn)
        EXPECT_TRUE(r.right() <= a.x || a.right() <= r.x || r.bottom() <= a.y || a.bottom() <= r.y)
            << objectPath(o) << " " << r.x << "," << r.y << " " << r.w << "x" << r.h << " under the ad at "
            << a.x << "," << a.y << " " << a.w << "x" << a.h;
    }
    EXPECT_GT(controls, 0);
    expectTextsFit();
  }
  adnet::AdNetworks* ads = nullptr;
};

TEST_P(MissionScreenFit, NoAdCoversAControlOfThePauseAndOutcomeWindows) {
  for (const char* scene : {keys::kBaseMissionScene, keys::kCityMissionScene})
    for (const Size& s : kSizes) {
      SCOPED_TRACE(std::string(scene) + " " + sizeName(s));
      setSize(s);
      openMission(scene);
      press("PauseButton");
      ASSERT_TRUE(rectangleIn());
      expectNoAdOverAControl("the pause window");
      press("Canvas/Pause/Settings");
      seconds(0.5);
      expectNoAdOverAControl("the settings over the pause window");
      press("Canvas/SettingsPanel/Window/Back");
      press("Canvas/Pause/Resume");
      find("GameController")->getComponent<GameController>()->timerToClear = 0.5f;
      seconds(1);
      ASSERT_TRUE(shown("Canvas/Failed"));
      ASSERT_TRUE(rectangleIn());
      expectNoAdOverAControl("the failure window");

      openMission(scene);
      for (SceneObject* e : w.findAllWithTag("Enemy")) w.remove(e);
      frames(2);
      ASSERT_TRUE(shown("Canvas/Success"));
      ASSERT_TRUE(rectangleIn());
      expectNoAdOverAControl("the success window");
    }
}

// The mission's readouts lie on the screen at every size, clear of every control and of the radar.
TEST_P(MissionScreenFit, HudReadoutsLieOnTheScreenClearOfTheControlsAndTheRadar) {
  auto apart = [](const Rect& a, const Rect& b) {
    return a.right() <= b.x || b.right() <= a.x || a.bottom() <= b.y || b.bottom() <= a.y;
  };
  for (const char* scene : {keys::kBaseMissionScene, keys::kCityMissionScene})
    for (const Size& s : kSizes) {
      SCOPED_TRACE(std::string(scene) + " " + sizeName(s));
      setSize(s);
      openMission(scene);
      UiModule& ui = *w.module<UiModule>();
      std::vector<std::pair<SceneObject*, Rect>> controls;
      for (SceneObject* o : w.allObjects()) {
        const Button* b = o->getComponent<Button>();
        const Slider* sl = o->getComponent<Slider>();
        Rect r;
        if (o->active() && ((b && b->live()) || (sl && sl->live())) && ui.screenRect(*o, &r) && r.w > 0)
          controls.emplace_back(o, r);
      }
      ASSERT_FALSE(controls.empty());
      const float k = ui.canvasScale(nullptr);
      const Vec4 area = find("FPSCamera")->getComponent<Radar>()->area;
      const Rect radar{area.x * k, area.y * k, area.z * k, area.w * k};
      for (const char* part : {"Canvas/Hud/Status/Ammo", "Canvas/Hud/Status/Enemies",
                               "Canvas/Hud/Status/Zoom", "Canvas/Hud/Status/Crosshair"}) {
        const Rect r = rectOf(part);
        EXPECT_TRUE(inside(r)) << part << " " << r.x << "," << r.y << " " << r.w << "x" << r.h;
        EXPECT_TRUE(apart(r, radar)) << part << " under the radar";
        for (const auto& [o, c] : controls) EXPECT_TRUE(apart(r, c)) << part << " over " << objectPath(o);
      }
    }
}

// Every mission's briefing, typed in whole, fits the briefing panel.
TEST_P(ScreenFit, EveryBriefingFitsItsPanel) {
  prefs().setInt(keys::kMode, keys::kModeBase);
  prefs().setInt(keys::kBaseProgress, 11);
  for (const char* weapon : {"ASniperPurchased", "RocketLancherPurchased"}) prefs().setInt(weapon, 1);
  open(2);
  LevelManager* lm = find("LevelSelect")->getComponent<LevelManager>();
  lm->letterPause = 0;
  const MissionTable& missions = missionTable(w);
  for (int m = 0; m < missions.count(); ++m) {
    SCOPED_TRACE("mission " + std::to_string(m + 1));
    lm->LoadLevel(m);
    const std::string whole = missions.at(m)->briefing;
    for (int i = 0; i < 2000 && text("Target") != whole; ++i) frames(1);
    ASSERT_EQ(text("Target"), whole) << "the briefing is not typed in";
    expectTextsFit();
    lm->Close();
    seconds(1);
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, ScreenFit, ::testing::Values("en", "de"));
INSTANTIATE_TEST_SUITE_P(Languages, MissionScreenFit, ::testing::Values("en", "de"));

}  // namespace
}  // namespace rl

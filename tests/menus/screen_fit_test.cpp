// The menu and store screens at the window sizes players use: what is shown lies on the screen, and a
// panel that waits out of view lies wholly off it.
#include <string>
#include <vector>

#include "menus_fixture.h"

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

class ScreenFit : public test::MenuScenes {
 protected:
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
  }
  void expectOffScreen(const char* path) {
    const Rect r = rectOf(path);
    EXPECT_TRUE(outside(r)) << path << " peeks in at " << sizeName(size) << ": " << r.x << "," << r.y << " "
                            << r.w << "x" << r.h;
  }

  Size size{1280, 720};
};

TEST_F(ScreenFit, MainMenuPanelsFitEverySize) {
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

TEST_F(ScreenFit, LevelSelectPanelsComeInOnScreenAndWaitOffIt) {
  prefs().setInt(keys::kMode, keys::kModeBase);
  prefs().setInt(keys::kBaseProgress, 6);
  for (const Size& s : kSizes) {
    SCOPED_TRACE(sizeName(s));
    setSize(s);
    open(2);
    seconds(1);
    for (const char* b : {"Canvas/MenuButton", "Canvas/StoreButton", "Canvas/BackButton"})
      EXPECT_TRUE(inside(rectOf(b))) << b;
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

TEST_F(ScreenFit, StoreScreensFitAndTheShopWarningWaitsOffScreen) {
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
  }
}

}  // namespace
}  // namespace rl

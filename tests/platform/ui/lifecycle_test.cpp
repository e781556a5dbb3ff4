// SPDX-License-Identifier: MIT
// Widgets and canvases that come and go, and what a scene change clears.
#include "ui_fixture.h"

namespace rl::test {
namespace {

// Scenes of one empty object each: enough to close the open scene.
class EmptyScenes : public SceneBuilder {
 public:
  std::vector<std::string> check(World&, const SceneEntry&) override { return {}; }
  void build(World& w, const SceneEntry& s) override { w.createObject(s.name); }
  SceneObject* instantiate(World&, const std::string&, Vec3, Quat, std::string* error) override {
    *error = "no templates";
    return nullptr;
  }
  bool hasTemplate(const std::string&) const override { return false; }
};

TEST(UiLifecycle, RemovedCanvasLeavesNothingBehind) {
  UiWorld u;
  u.widget("Panel", nullptr, {100, 100}).addComponent<Image>();
  u.button("Play", nullptr, {50, 50});
  u.world.step();
  u.press({640, 360});
  u.world.remove(&u.canvasObj);
  u.world.step();
  EXPECT_TRUE(u.ui.drawList().items.empty());
  u.release({640, 360});
  EXPECT_TRUE(UiRecorder::calls().empty());
  EXPECT_EQ(u.ui.widgetAt({640, 360}), nullptr);
}

TEST(UiLifecycle, CanvasComesBackWhenReactivated) {
  UiWorld u;
  auto& panel = u.widget("Panel", nullptr, {100, 100});
  panel.addComponent<Image>();
  u.canvasObj.setActive(false);
  EXPECT_TRUE(u.ui.drawList().items.empty());
  u.canvasObj.setActive(true);
  EXPECT_EQ(u.ui.widgetAt({640, 360}), &panel);
}

TEST(UiLifecycle, SceneChangeHidesTheActivityIndicatorAndForgetsTextAreas) {
  UiWorld u;
  u.world.setSceneBuilder(std::make_unique<EmptyScenes>());
  u.world.setCatalogue({{0, "Menu", "menu.json"}, {1, "Game Play", "game.json"}});
  u.world.createObject("Help").addComponent<AreaDrawer>();
  u.world.step();
  u.ui.showActivity();
  u.ui.toast("Loading", 10);
  ASSERT_TRUE(u.world.openSceneNow(u.world.catalogue()[1]).empty());
  EXPECT_FALSE(u.ui.activityShown());
  const auto& items = u.ui.drawList().items;
  ASSERT_EQ(items.size(), 1u) << "only the toast outlives the scene";
  EXPECT_EQ(items[0].text, "Loading");
}

TEST(UiLifecycle, CanvasBuiltBeforeTheModuleIsFound) {
  registerUiComponents(Registry::global());
  World w;
  SceneObject& canvas = w.createObject("Canvas");
  canvas.addComponent<Canvas>();
  SceneObject& panel = w.createObject("Panel", &canvas);
  panel.addComponent<Image>();
  installInput(w);
  UiModule& ui = installUi(w);
  EXPECT_EQ(ui.widgetAt({10, 10}), &panel);
}

}  // namespace
}  // namespace rl::test

// SPDX-License-Identifier: MIT
#pragma once
// A world with input and the interface module, a canvas, helpers to place widgets and to drive the
// pointer frame by frame, and a component whose operations write what was called.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/ui/ui.h"
#include "support/support.h"

namespace rl::test {

// Writes its operations into calls(), in order.
class UiRecorder : public Component {
 public:
  static std::vector<std::string>& calls() {
    static std::vector<std::string> c;
    return c;
  }
  void A() { calls().push_back(object().name() + ".A"); }
  void B() { calls().push_back(object().name() + ".B"); }
  void N(int n) { calls().push_back(object().name() + ".N" + std::to_string(n)); }
};

// Calls the text area in the hook it is told to.
class AreaDrawer : public Component {
 public:
  std::string text = "help";
  Rect area{20, 20, 300, 170};
  bool fromInterface = true;
  std::vector<bool> accepted;
  void onUpdate() override {
    if (!fromInterface) accepted.push_back(ui().textArea(area, text));
  }
  void onInterface() override {
    if (fromInterface) accepted.push_back(ui().textArea(area, text));
  }

 private:
  UiModule& ui() { return *world().module<UiModule>(); }
};

struct UiWorld {
  World world;
  InputModule& input;
  UiModule& ui;
  SceneObject& canvasObj;
  Canvas& canvas;

  UiWorld()
      : input((installModules(world, kInput | kUi), *world.module<InputModule>())),
        ui(*world.module<UiModule>()),
        canvasObj(world.createObject("Canvas")),
        canvas(canvasObj.addComponent<Canvas>()) {
    registerUiComponents(Registry::global());
    Registry::global()
        .add<UiRecorder>("UiRecorder")
        .op("A", &UiRecorder::A)
        .op("B", &UiRecorder::B)
        .op("N", &UiRecorder::N);
    UiRecorder::calls().clear();
  }

  // A widget with a UiRect: size in canvas units, placed by anchors (both at `anchor`), pivot and position.
  SceneObject& widget(const std::string& name, SceneObject* parent, Vec2 size, Vec2 pos = {0, 0},
                      Vec2 anchor = {0.5f, 0.5f}, Vec2 pivot = {0.5f, 0.5f}) {
    SceneObject& o = world.createObject(name, parent ? parent : &canvasObj);
    auto& r = o.addComponent<UiRect>();
    r.anchorMin = r.anchorMax = anchor;
    r.pivot = pivot;
    r.size = size;
    o.setLocalPosition({pos.x, pos.y, 0});
    return o;
  }

  Button& button(const std::string& name, SceneObject* parent, Vec2 size, Vec2 pos = {0, 0}) {
    auto& b = widget(name, parent, size, pos).addComponent<Button>();
    b.onClick.push_back(bind(b.object(), "A"));
    b.object().addComponent<UiRecorder>();
    return b;
  }

  static Binding bind(SceneObject& target, const std::string& op, std::optional<int> arg = {}) {
    Binding b;
    b.target = &target;
    b.type = "UiRecorder";
    b.op = op;
    b.arg = arg.value_or(0);
    b.hasArg = arg.has_value();
    return b;
  }

  Rect rectOf(const SceneObject& o) {
    Rect r;
    EXPECT_TRUE(ui.screenRect(o, &r)) << o.name() << " is not laid out";
    return r;
  }

  // Pointer moves and button changes take effect in the next frame.
  void moveTo(Vec2 p) { input.pointerMove(p.x, p.y); }
  void press(Vec2 p) {
    moveTo(p);
    input.pointerButton(true);
    world.step();
  }
  void dragTo(Vec2 p) {
    moveTo(p);
    world.step();
  }
  void release(Vec2 p) {
    moveTo(p);
    input.pointerButton(false);
    world.step();
  }
  void tap(Vec2 p) {
    press(p);
    release(p);
  }

  // The draw items of one object, in draw order.
  std::vector<DrawItem> itemsOf(const SceneObject& o) {
    std::vector<DrawItem> out;
    for (const DrawItem& d : ui.drawList().items)
      if (d.objectId == o.id()) out.push_back(d);
    return out;
  }
};

inline void expectRectNear(const Rect& a, const Rect& b, const std::string& what = {}) {
  constexpr float kTol = 1e-3f;
  EXPECT_NEAR(a.x, b.x, kTol) << what;
  EXPECT_NEAR(a.y, b.y, kTol) << what;
  EXPECT_NEAR(a.w, b.w, kTol) << what;
  EXPECT_NEAR(a.h, b.h, kTol) << what;
}

}  // namespace rl::test

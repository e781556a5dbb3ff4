// SPDX-License-Identifier: MIT
#pragma once
// The game's own menu scenes, opened as the game opens them, with headless devices: addresses are
// logged (unless a test names an opener), nothing is started, sounds are recorded.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ads/ad_manager.h"
#include "menus/menus.h"
#include "platform/anim/anim.h"
#include "platform/audio/audio.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/device/device.h"
#include "platform/input/input.h"
#include "platform/prefs/prefs.h"
#include "platform/scenefile/scenefile.h"
#include "platform/ui/ui.h"
#include "state/keys.h"
#include "support/support.h"

namespace rl::test {

class MenuScenes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(registerEverything().empty());
    w.log().addSink(log);
    Services s;
    s.prefs = Prefs::inMemory();
    s.deviceOptions.headless = opener.empty();
    s.deviceOptions.openProgram = opener;
    configure(s);
    installServices(w, std::move(s));
    auto errors = installContent(w, std::string(RL_SOURCE_DIR) + "/content");
    ASSERT_TRUE(errors.empty()) << errors.front();
  }
  // The menus need no physics, navigation or paths; a fixture for other scenes asks for more.
  virtual void configure(Services& s) { s.physics = s.nav = s.paths = false; }

  // Set before SetUp: addresses go to this program instead of being logged.
  std::string opener;

  // Opens a catalogue scene now and runs its first frame.
  void open(int index) {
    const SceneEntry* e = w.sceneByIndex(index);
    ASSERT_NE(e, nullptr);
    auto errors = w.openSceneNow(*e);
    for (auto& err : errors) ADD_FAILURE() << err;
    w.step();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) w.step();
  }
  void seconds(double s) { frames(static_cast<int>(std::ceil(s / w.config().frameTime - 1e-9))); }

  Prefs& prefs() { return *w.module<Prefs>(); }
  SceneObject* find(const char* path) const { return w.findAny(path); }
  // Presses a button as the player does; fails the test when it cannot be pressed.
  void press(const char* path) {
    SceneObject* o = find(path);
    ASSERT_NE(o, nullptr) << path;
    Button* b = o->getComponent<Button>();
    ASSERT_NE(b, nullptr) << path;
    std::string why;
    ASSERT_TRUE(w.module<UiModule>()->click(*b, &why)) << path << ": " << why;
  }
  // The ad calls so far, oldest first, and forgets them.
  std::vector<std::string> takeAds() {
    SceneObject* o = w.find(AdManager::kObjectName);
    AdManager* m = o ? o->getComponent<AdManager>() : nullptr;
    if (!m) return {};
    std::vector<std::string> out(m->calls().begin(), m->calls().end());
    m->clearCalls();
    return out;
  }
  std::string text(const char* path) const {
    SceneObject* o = find(path);
    Label* l = o ? o->getComponent<Label>() : nullptr;
    return l ? l->text : "<no label>";
  }
  bool shown(const char* path) const {
    SceneObject* o = find(path);
    return o && o->active();
  }
  int warnings(const std::string& containing) const {
    int n = 0;
    for (const LogLine& l : log->lines())
      if (l.level == LogLevel::Warning && l.text.find(containing) != std::string::npos) ++n;
    return n;
  }

  std::shared_ptr<MemoryLogSink> log = std::make_shared<MemoryLogSink>();
  World w;
};

}  // namespace rl::test

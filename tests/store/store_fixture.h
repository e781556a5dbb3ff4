// SPDX-License-Identifier: MIT
#pragma once
// The store's scenes from the game's own content, opened the way the game opens them, over an
// in-memory prefs store the test fills first.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>

#include "platform/audio/audio.h"
#include "platform/core/json_read.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/prefs/prefs.h"
#include "platform/scenefile/scenefile.h"
#include "platform/ui/ui.h"
#include "state/keys.h"
#include "store/store.h"
#include "store/weapon_catalogue.h"
#include "support/support.h"

namespace rl::test {

// Gives each test a world of its own and the helpers to drive it. SetUp installs the modules with
// an in-memory prefs store and then the content folder; the helpers work on that world and store.
// A test writes the prefs it needs, opens a scene, which also runs one frame, and then steps,
// presses and reads objects by name. Prefs written after open come too late for that first frame.
class StoreScenes : public ::testing::Test {
 protected:
  static constexpr double kDt = 0.05;

  StoreScenes() : w(config()) {}
  // Static because it runs in the initialiser of w, before the fixture is fully built.
  static WorldConfig config() {
    WorldConfig c;
    c.frameTime = kDt;
    return c;
  }
  // A failed assertion here returns at once, and GoogleTest then skips the test body, so no test
  // body runs with prefs still null.
  void SetUp() override {
    ASSERT_TRUE(registerEverything().empty());
    installModules(w, kInput | kPhysics | kUi | kAudio | kAnim | kDevice | kPaths | kNav, Prefs::inMemory());
    auto errors = installContent(w, std::string(RL_SOURCE_DIR) + "/content");
    ASSERT_TRUE(errors.empty()) << errors.front();
    prefs = w.module<Prefs>();
  }

  void setPrefs(std::initializer_list<std::pair<const char*, int>> values) {
    for (const auto& [k, v] : values) prefs->setInt(k, v);
  }
  // Opens the scene now and runs its first frame.
  void open(const char* name) {
    const SceneEntry* s = w.sceneByName(name);
    ASSERT_NE(s, nullptr) << name;
    auto errors = w.openSceneNow(*s);
    for (auto& e : errors) ADD_FAILURE() << e;
    ASSERT_TRUE(errors.empty());
    w.step();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) w.step();
  }
  bool shown(const char* name) const {
    SceneObject* o = w.findAny(name);
    EXPECT_NE(o, nullptr) << name;
    return o && o->activeSelf();
  }
  std::string text(const char* name) const {
    SceneObject* o = w.findAny(name);
    // A missing object leaves l null too, so the one check below reports both a missing object and
    // one without a label.
    Label* l = o ? o->getComponentInChildren<Label>(true) : nullptr;
    EXPECT_NE(l, nullptr) << name;
    return l ? l->text : "";
  }
  // Clicks a button as the player would: shown, not covered, its bindings run.
  void press(const char* name) {
    SceneObject* o = w.findAny(name);
    ASSERT_NE(o, nullptr) << name;
    Button* b = o->getComponent<Button>();
    ASSERT_NE(b, nullptr) << name;
    std::string why;
    ASSERT_TRUE(w.module<UiModule>()->click(*b, &why)) << name << ": " << why;
  }
  int pref(const char* key) const { return prefs->getInt(key); }

  // The game's weapons catalogue, changed by edit, installed over the world's.
  template <class Edit>
  void installEditedCatalogue(Edit edit) {
    std::ifstream in(std::string(RL_SOURCE_DIR) + "/content/weapons.json");
    Json j = Json::parse(std::string(std::istreambuf_iterator<char>(in), {}));
    edit(j);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("rl_edited_catalogue_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the file is fully written
    // before the install reads it.
    std::ofstream(dir / "weapons.json") << j.dump(1);
    const auto errors = installWeaponCatalogue(w, dir.string());
    // Removed before the check, since a failed ASSERT returns from here and would leave the folder
    // behind.
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(errors.empty()) << errors.front();
  }

  World w;
  Prefs* prefs = nullptr;
};

}  // namespace rl::test

// SPDX-License-Identifier: MIT
#pragma once
// What every fixture needs and should not build for itself: a scene builder over code instead of
// files that creates its objects as one batch, as the scene-file builder does; and the modules in the
// game's order.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/setup.h"
#include "platform/core/world.h"

namespace rl::test {

// Scenes and templates made by functions. A scene is built inside the world's creation batch; a
// template copy is made inside a batch of its own, placed first, so creation hooks run only once every
// component of the copy is in place and its position is set, as with files.
class FakeScenes : public SceneBuilder {
 public:
  using MakeScene = std::function<void(World&)>;
  using MakeCopy = std::function<void(SceneObject&)>;
  std::map<std::string, MakeScene> scenes;
  std::map<std::string, MakeCopy> templates;
  std::map<std::string, std::vector<std::string>> errors;  // scenes whose check fails with these
  bool anyTemplate = false;                                // unknown template names make empty objects
  std::vector<std::string> spawned;                        // template names, in the order copies were made

  std::vector<std::string> check(World&, const SceneEntry& s) override {
    if (auto it = errors.find(s.name); it != errors.end()) return it->second;
    if (!scenes.count(s.name)) return {s.file + ": /: no such scene"};
    return {};
  }
  void build(World& w, const SceneEntry& s) override {
    if (auto it = scenes.find(s.name); it != scenes.end()) it->second(w);
  }
  SceneObject* instantiate(World& w, const std::string& name, Vec3 pos, Quat rot,
                           std::string* error) override {
    auto it = templates.find(name);
    if (it == templates.end() && !anyTemplate) {
      if (error) *error = "no template " + name;
      return nullptr;
    }
    w.beginBatch();
    SceneObject& o = w.createObject(name);
    o.setPositionAndRotation(pos, rot);
    if (it != templates.end() && it->second) it->second(o);
    w.endBatch();
    spawned.push_back(name);
    return &o;
  }
  bool hasTemplate(const std::string& name) const override {
    return anyTemplate || templates.count(name) > 0;
  }
};

// Installs a FakeScenes into the world and returns it.
inline FakeScenes& installFakeScenes(World& w) {
  auto b = std::make_unique<FakeScenes>();
  FakeScenes& ref = *b;
  w.setSceneBuilder(std::move(b));
  return ref;
}

// Modules by name, for installModules.
enum ModuleFlag : unsigned {
  kInput = 1,
  kPhysics = 2,
  kUi = 4,
  kAudio = 8,
  kAnim = 16,
  kDevice = 32,
  kPaths = 64,
  kNav = 128,
  kAdnet = 256,
};

// Only the named modules (and prefs when given), always in the game's order.
inline void installModules(World& w, unsigned modules, std::unique_ptr<Prefs> prefs = nullptr) {
  Services s;
  s.prefs = std::move(prefs);
  s.input = modules & kInput;
  s.physics = modules & kPhysics;
  s.ui = modules & kUi;
  s.audio = modules & kAudio;
  s.anim = modules & kAnim;
  s.paths = modules & kPaths;
  s.nav = modules & kNav;
  s.device = modules & kDevice;
  s.adnet = modules & kAdnet;
  installServices(w, std::move(s));
}

}  // namespace rl::test

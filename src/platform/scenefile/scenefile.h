// SPDX-License-Identifier: MIT
#pragma once
// Scenes and templates from JSON content files: the scene catalogue, validation of every file up
// front (each error as "file: /json/pointer: what is wrong"), and building objects into the world.
// docs/scene-format.md describes the format.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/values.h"
#include "platform/core/world.h"

namespace rl {

class Commands;

// Loads contentDir/catalogue.json and checks that every scene file it lists exists and parses.
// On success installs the catalogue, a scene builder for contentDir and the content folder in the
// world. On failure the world is left as it was. Returns every error; empty on success.
std::vector<std::string> installContent(World& w, const std::string& contentDir);

// Reads contentDir/catalogue.json into *out (build index = position in the list) without touching a
// world. Returns every error; *out is only filled when there are none.
std::vector<std::string> loadCatalogue(const std::string& contentDir, std::vector<SceneEntry>* out);

std::unique_ptr<SceneBuilder> makeSceneBuilder(const std::string& contentDir);

// A resource name (template, clip, sound) that stays inside its content folder: not empty, no '/',
// no '\\', no "..", no leading '.'.
bool isSafeResourceName(std::string_view name);

// The scene builder over a content folder. Template validation is cached per name (templates do not
// change while the game runs; forget() drops the cache, e.g. after editing content).
class SceneFileBuilder : public SceneBuilder {
 public:
  explicit SceneFileBuilder(std::string contentDir);
  ~SceneFileBuilder() override;

  std::vector<std::string> check(World& w, const SceneEntry& scene) override;
  void build(World& w, const SceneEntry& scene) override;
  SceneObject* instantiate(World& w, const std::string& templateName, Vec3 pos, Quat rot,
                           std::string* error) override;
  // The name is safe, content/templates/<name>.json exists and it validates.
  bool hasTemplate(const std::string& name) const override;

  // Every error of one template and of the templates it names; empty when it is sound.
  std::vector<std::string> checkTemplate(const std::string& name) const;
  void forget();

  const std::string& contentDir() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Errors of one template: through the world's builder when it is a SceneFileBuilder (its cache),
// otherwise with a fresh builder over the world's content folder.
std::vector<std::string> checkTemplate(World& w, const std::string& name);

struct Folder;
// The scene-file folder: "validate scene <name>" and "validate template <name>".
const Folder& sceneFileFolder();

// Resolves object paths ("Player/FPSCamera") at run time, inactive objects included (the console's
// "set" uses it).
class WorldResolver : public RefResolver {
 public:
  explicit WorldResolver(const World& w) : w_(w) {}
  SceneObject* object(const std::string& path) const override;

 private:
  const World& w_;
};

}  // namespace rl

// SPDX-License-Identifier: MIT
// The scene catalogue: catalogue.json, its checks, and installing content in a world.
#include "platform/scenefile/loader.h"

namespace rl {

using namespace scenefile;
namespace fs = std::filesystem;

namespace {

const char* kFile = "catalogue.json";

void readCatalogue(const std::string& contentDir, std::vector<std::string>& errors,
                   std::vector<SceneEntry>& scenes) {
  const std::string file = kFile;
  auto err = [&](const std::string& ptr, const std::string& what) {
    errors.push_back(fileError(file, ptr, what));
  };
  JsonError why;
  auto j = parseFile(fs::path(contentDir) / file, &why);
  if (!j) {
    err(why.pointer, why.what);
    return;
  }
  if (!j->is_object()) {
    err("", "expected an object with \"scenes\"");
    return;
  }
  for (auto& [k, v] : j->items())
    if (k != "scenes") err(at("", k), "unknown key " + inQuotes(k));
  if (!j->contains("scenes") || !(*j)["scenes"].is_array()) {
    err(j->contains("scenes") ? "/scenes" : "",
        j->contains("scenes") ? "expected an array" : "missing \"scenes\"");
    return;
  }
  std::map<std::string, std::string> firstAt;  // name -> pointer of its first entry
  const Json& list = (*j)["scenes"];
  if (list.size() > kMaxScenes) {
    err("/scenes", "more than " + std::to_string(kMaxScenes) + " scenes");
    return;
  }
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string ptr = at("/scenes", i);
    const Json& e = list[i];
    if (!e.is_object()) {
      err(ptr, "expected an object with \"name\" and \"file\"");
      continue;
    }
    for (auto& [k, v] : e.items())
      if (k != "name" && k != "file") err(at(ptr, k), "unknown key " + inQuotes(k));
    SceneEntry s;
    s.index = static_cast<int>(i);
    bool ok = true;
    if (!e.contains("name") || !e["name"].is_string() || e["name"].get<std::string>().empty()) {
      err(e.contains("name") ? at(ptr, "name") : ptr,
          e.contains("name") ? "expected a non-empty string" : "missing \"name\"");
      ok = false;
    } else {
      s.name = e["name"].get<std::string>();
      if (auto [it, fresh] = firstAt.try_emplace(s.name, ptr); !fresh)
        err(at(ptr, "name"), "duplicate scene name " + inQuotes(s.name) + " (first at " + it->second + ")");
    }
    if (!e.contains("file") || !e["file"].is_string()) {
      err(e.contains("file") ? at(ptr, "file") : ptr,
          e.contains("file") ? "expected string" : "missing \"file\"");
      ok = false;
    } else {
      s.file = e["file"].get<std::string>();
      if (!isSafeRelativePath(s.file)) {
        err(at(ptr, "file"),
            "unsafe path " + inQuotes(s.file) + ": must be relative, inside the content folder");
        ok = false;
      } else if (std::error_code ec; !fs::is_regular_file(fs::path(contentDir) / s.file, ec)) {
        err(at(ptr, "file"), "no scene file " + inQuotes(s.file));
        ok = false;
      }
    }
    if (!ok) continue;
    // The file must parse, and a name it gives must agree with the catalogue's.
    if (auto sj = parseFile(fs::path(contentDir) / s.file, &why); !sj) {
      errors.push_back(fileError(s.file, why.pointer, why.what));
    } else {
      if (sj->is_object() && sj->contains("name")) {
        const Json& n = (*sj)["name"];
        if (!n.is_string())
          errors.push_back(fileError(s.file, "/name", "expected string"));
        else if (n.get<std::string>() != s.name)
          errors.push_back(fileError(s.file, "/name",
                                     "scene is named " + inQuotes(n.get<std::string>()) + " here but " +
                                         inQuotes(s.name) + " in the catalogue"));
      }
    }
    scenes.push_back(std::move(s));
  }
}

}  // namespace

std::vector<std::string> loadCatalogue(const std::string& contentDir, std::vector<SceneEntry>* out) {
  std::vector<std::string> errors;
  std::vector<SceneEntry> scenes;
  try {
    readCatalogue(contentDir, errors, scenes);
  } catch (const std::exception& e) {
    errors.push_back(fileError(kFile, "", std::string("cannot load: ") + e.what()));
  }
  if (errors.empty() && out) *out = std::move(scenes);
  return errors;
}

std::vector<std::string> installContent(World& w, const std::string& contentDir) {
  std::vector<SceneEntry> scenes;
  auto errors = loadCatalogue(contentDir, &scenes);
  if (!errors.empty()) return errors;
  w.setContentDir(contentDir);
  w.setCatalogue(std::move(scenes));
  w.setSceneBuilder(makeSceneBuilder(contentDir));
  return {};
}

}  // namespace rl

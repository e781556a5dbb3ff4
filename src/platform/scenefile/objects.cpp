// SPDX-License-Identifier: MIT
// Reading the structure of a scene or template file: objects, components, settings and overrides.
#include "platform/scenefile/loader.h"

#include <algorithm>

namespace rl {

using namespace scenefile;

int SceneFileBuilder::Impl::parseObject(FileCtx& ctx, const Json& j, int parent) {
  static const std::set<std::string> kKeys{"name",  "tag",        "active",   "position", "rotation",
                                           "scale", "components", "children", "template", "overrides"};
  // This object's pointer; it only changes while the children below are read.
  const std::string& ptr = ctx.ptr.str();
  if (!j.is_object()) {
    ctx.err(ptr, "expected an object");
    return -1;
  }
  const int depth = parent >= 0 ? ctx.tree.nodes[parent].depth + 1 : 0;
  if (depth >= kMaxObjectDepth) {
    ctx.err(ptr, "objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
    return -1;
  }
  for (auto& [k, v] : j.items())
    if (!kKeys.count(k)) ctx.err(at(ptr, k), "unknown key " + inQuotes(k));

  int idx = -1;
  bool copied = false;  // the template's tree is in place, so overrides can be checked
  const bool instance = j.contains("template");
  if (instance) {
    const Json& t = j["template"];
    std::string name;
    if (!t.is_string()) {
      ctx.err(at(ptr, "template"), "expected string");
    } else if (name = t.get<std::string>(); !isSafeResourceName(name)) {
      ctx.err(at(ptr, "template"), "bad template name " + inQuotes(name) + ": " + kBadName);
    } else if (!templateExists(name)) {
      ctx.err(at(ptr, "template"), "no template " + inQuotes(name) + " (" + templateFile(name) + ")");
    } else if (templates.count(name) && templates[name].loading) {
      std::string cycle;
      auto from = std::find(chain.begin(), chain.end(), name);
      for (auto it = from; it != chain.end(); ++it) cycle += *it + " -> ";
      ctx.err(at(ptr, "template"), "template cycle: " + cycle + name);
    } else if (chain.size() >= kMaxTemplateDepth) {
      std::string nest;
      for (auto& c : chain) nest += c + " -> ";
      ctx.err(at(ptr, "template"), "templates nested deeper than " + std::to_string(kMaxTemplateDepth) +
                                       " levels: " + nest + name);
    } else {
      ctx.dep(name);
      TemplateInfo& info = structure(name);
      if (!info.usable) {
      } else if (depth + info.tree.height() >= kMaxObjectDepth) {
        ctx.err(at(ptr, "template"), "the copy of " + inQuotes(name) + " nests objects deeper than " +
                                         std::to_string(kMaxObjectDepth) + " levels here");
      } else if (ctx.tree.nodes.size() + info.tree.nodes.size() > kMaxObjects) {
        if (!ctx.tooMany)
          ctx.err(at(ptr, "template"), "the copy of " + inQuotes(name) + " makes more than " +
                                           std::to_string(kMaxObjects) + " objects");
        ctx.tooMany = true;
      } else {
        idx = ctx.tree.graft(info.tree, parent);
        copied = true;
      }
    }
    if (idx < 0) {
      Node n;
      n.name = name;
      idx = ctx.tree.add(std::move(n), parent);
    }
  } else {
    if (ctx.tree.nodes.size() >= kMaxObjects) {
      if (!ctx.tooMany) ctx.err(ptr, "more than " + std::to_string(kMaxObjects) + " objects");
      ctx.tooMany = true;
      return -1;
    }
    idx = ctx.tree.add(Node{}, parent);
    if (!j.contains("name")) ctx.err(ptr, "missing \"name\"");
  }

  auto node = [&]() -> Node& { return ctx.tree.nodes[idx]; };
  if (j.contains("name")) {
    const Json& v = j["name"];
    if (!v.is_string()) {
      ctx.err(at(ptr, "name"), "expected string");
    } else {
      const std::string s = v.get<std::string>();
      if (s.empty())
        ctx.err(at(ptr, "name"), "name must not be empty");
      else if (s.find('/') != std::string::npos)
        ctx.err(at(ptr, "name"), "name " + inQuotes(s) + " must not contain '/'");
      node().name = s;
    }
  }
  if (j.contains("tag")) {
    if (j["tag"].is_string())
      node().tag = j["tag"].get<std::string>();
    else
      ctx.err(at(ptr, "tag"), "expected string");
  }
  if (j.contains("active")) {
    if (j["active"].is_boolean())
      node().active = j["active"].get<bool>();
    else
      ctx.err(at(ptr, "active"), "expected bool");
  }
  for (const char* key : {"position", "rotation", "scale"}) {
    if (!j.contains(key)) continue;
    if (auto bad = threeFloats(j[key])) {
      ctx.err(at(ptr, key), *bad);
      continue;
    }
    const Vec3 v = vec3Of(j[key]);
    if (key[0] == 'p')
      node().pos = v;
    else if (key[0] == 'r')
      node().rot = v;
    else
      node().scale = v;
  }
  if (j.contains("components")) {
    const Json& cs = j["components"];
    if (!cs.is_array()) {
      ctx.err(at(ptr, "components"), "expected an array");
    } else {
      for (size_t i = 0; i < cs.size(); ++i)
        if (auto c = parseComponent(ctx, cs[i], at(at(ptr, "components"), i)))
          node().comps.push_back(std::move(*c));
    }
  }
  if (j.contains("children")) {
    const Json& ch = j["children"];
    if (!ch.is_array()) {
      ctx.err(at(ptr, "children"), "expected an array");
    } else {
      auto level = ctx.ptr.push("children");
      for (size_t i = 0; i < ch.size(); ++i) {
        auto element = ctx.ptr.push(i);
        parseObject(ctx, ch[i], idx);
      }
    }
  }
  if (j.contains("overrides")) {
    if (!instance)
      ctx.err(at(ptr, "overrides"), "\"overrides\" needs \"template\"");
    else if (copied)
      parseOverrides(ctx, j["overrides"], at(ptr, "overrides"), idx);
  }
  return idx;
}

// One setting value: known to the type and of the right shape.
bool SceneFileBuilder::Impl::readSetting(FileCtx& ctx, const ComponentType& t, const std::string& key,
                                         const Json& v, const std::string& ptr, Comp& into) {
  if (key == "enabled") {
    if (!v.is_boolean()) {
      ctx.err(ptr, "expected bool");
      return false;
    }
    into.enabled = v.get<bool>();
    return true;
  }
  const SettingInfo* s = t.setting(key);
  if (!s) {
    ctx.err(ptr, "unknown setting " + inQuotes(key) + " of " + t.name);
    return false;
  }
  if (auto bad = checkShape(s->type, v)) {
    ctx.err(ptr, *bad);
    return false;
  }
  into.put(Value{key, v, ctx.file, ptr, ctx.scope, false});
  return true;
}

std::optional<Comp> SceneFileBuilder::Impl::parseComponent(FileCtx& ctx, const Json& j,
                                                           const std::string& ptr) {
  if (!j.is_object()) {
    ctx.err(ptr, "expected an object");
    return std::nullopt;
  }
  if (!j.contains("type")) {
    ctx.err(ptr, "missing \"type\"");
    return std::nullopt;
  }
  if (!j["type"].is_string()) {
    ctx.err(at(ptr, "type"), "expected string");
    return std::nullopt;
  }
  const std::string type = j["type"].get<std::string>();
  const ComponentType* t = Registry::global().find(type);
  if (!t || !t->make) {
    ctx.err(at(ptr, "type"), "unknown component type " + inQuotes(type));
    return std::nullopt;
  }
  Comp c;
  c.type = t;
  for (auto& [k, v] : j.items())
    if (k != "type") readSetting(ctx, *t, k, v, at(ptr, k), c);
  return c;
}

void SceneFileBuilder::Impl::parseOverrides(FileCtx& ctx, const Json& j, const std::string& ptr, int inst) {
  if (!j.is_object()) {
    ctx.err(ptr, "expected an object");
    return;
  }
  for (auto& [path, byType] : j.items()) {
    const std::string p1 = at(ptr, path);
    const int target = ctx.tree.below(inst, path);
    if (target < 0) {
      ctx.err(p1, "no object " + inQuotes(path) + " in the template copy");
      continue;
    }
    if (!byType.is_object()) {
      ctx.err(p1, "expected an object");
      continue;
    }
    for (auto& [typeName, settings] : byType.items()) {
      const std::string p2 = at(p1, typeName);
      const ComponentType* t = Registry::global().find(typeName);
      if (!t) {
        ctx.err(p2, "unknown component type " + inQuotes(typeName));
        continue;
      }
      Node& n = ctx.tree.nodes[target];
      Comp* c = nullptr;
      for (auto& e : n.comps)
        if (e.type == t) {
          c = &e;
          break;
        }
      if (!c) {
        ctx.err(p2, "no " + typeName + " component on " +
                        (path.empty() ? std::string("the copy's root") : inQuotes(path)));
        continue;
      }
      if (!settings.is_object()) {
        ctx.err(p2, "expected an object");
        continue;
      }
      for (auto& [k, v] : settings.items()) readSetting(ctx, *t, k, v, at(p2, k), *c);
    }
  }
}

std::vector<std::string> SceneFileBuilder::Impl::checkScene(World& w, const SceneEntry& scene, Tree& tree) {
  std::vector<std::string> errors;
  if (!w.catalogue().empty()) {
    const bool listed = std::any_of(w.catalogue().begin(), w.catalogue().end(), [&](const SceneEntry& e) {
      return e.name == scene.name && e.file == scene.file;
    });
    if (!listed) {
      errors.push_back("catalogue.json: : no scene " + inQuotes(scene.name) + " (" + scene.file +
                       ") in the catalogue");
      return errors;
    }
  }
  if (!isSafeRelativePath(scene.file)) {
    errors.push_back(scene.file + ": : unsafe path: must be relative, inside the content folder");
    return errors;
  }
  FileCtx ctx{scene.file, -1, tree};
  JsonError why;
  if (auto j = parseFile(full(scene.file), &why))
    ctx.guarded([&] { readScene(ctx, *j, scene.name); });
  else
    ctx.err(why.pointer, why.what);
  checkRefs(ctx);
  errors = ctx.errors();
  std::set<std::string> seen;
  collectErrors(ctx.deps, seen, errors);
  // The same template error reached by two paths is one error.
  std::vector<std::string> unique;
  std::set<std::string> have;
  for (auto& e : errors)
    if (have.insert(e).second) unique.push_back(e);
  return unique;
}

void SceneFileBuilder::Impl::readScene(FileCtx& ctx, const Json& j, const std::string& catalogueName) {
  if (!j.is_object()) {
    ctx.err("", "expected an object with \"objects\"");
    return;
  }
  for (auto& [k, v] : j.items())
    if (k != "name" && k != "objects") ctx.err(at("", k), "unknown key " + inQuotes(k));
  if (j.contains("name")) {
    if (!j["name"].is_string())
      ctx.err("/name", "expected string");
    else if (j["name"].get<std::string>() != catalogueName)
      ctx.err("/name", "scene is named " + inQuotes(j["name"].get<std::string>()) + " here but " +
                           inQuotes(catalogueName) + " in the catalogue");
  }
  if (!j.contains("objects")) {
    ctx.err("", "missing \"objects\"");
    return;
  }
  const Json& objs = j["objects"];
  if (!objs.is_array()) {
    ctx.err("/objects", "expected an array");
    return;
  }
  auto level = ctx.ptr.push("objects");
  for (size_t i = 0; i < objs.size(); ++i) {
    auto element = ctx.ptr.push(i);
    parseObject(ctx, objs[i], -1);
  }
}

}  // namespace rl

#include "platform/scenefile/scenefile.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "platform/core/registry.h"

namespace rl {

namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- small helpers

std::string escapeKey(std::string_view key) {
  std::string out;
  for (char c : key) {
    if (c == '~')
      out += "~0";
    else if (c == '/')
      out += "~1";
    else
      out += c;
  }
  return out;
}

std::string at(const std::string& ptr, std::string_view key) {
  return ptr + "/" + escapeKey(key);
}
std::string at(const std::string& ptr, size_t index) {
  return ptr + "/" + std::to_string(index);
}

std::string inQuotes(std::string_view s) {
  return "\"" + std::string(s) + "\"";
}

std::optional<std::string> readFile(const fs::path& p) {
  std::error_code ec;
  if (!fs::is_regular_file(p, ec)) return std::nullopt;
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Parses a file; on failure *why says what is wrong with the whole document.
std::optional<Json> parseFile(const fs::path& full, std::string* why) {
  auto text = readFile(full);
  if (!text) {
    *why = "cannot read file";
    return std::nullopt;
  }
  try {
    return Json::parse(*text);
  } catch (const Json::parse_error& e) {
    // "[json.exception.parse_error.101] parse error at line 3, column 5: syntax error ..."
    std::string what = e.what();
    const size_t line = what.find("at line ");
    *why = "JSON syntax error " + (line == std::string::npos ? what : what.substr(line));
    return std::nullopt;
  }
}

// A readable name for the C++ type a component reference wants.
std::string cppTypeName(const char* mangled) {
  if (!mangled) return "component";
  int status = 0;
  char* d = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = (status == 0 && d) ? d : mangled;
  std::free(d);
  if (name.find('<') == std::string::npos)
    if (const size_t colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
  return name;
}

bool threeNumbers(const Json& j) {
  if (!j.is_array() || j.size() != 3) return false;
  return std::all_of(j.begin(), j.end(), [](const Json& e) { return e.is_number(); });
}

Vec3 vec3Of(const Json& j) {
  return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

// A relative file path inside the content folder.
bool isSafeRelativePath(std::string_view p) {
  if (p.empty() || p.front() == '/' || p.find('\\') != std::string_view::npos ||
      p.find(':') != std::string_view::npos)
    return false;
  size_t start = 0;
  while (start <= p.size()) {
    const size_t slash = p.find('/', start);
    const std::string_view part =
        p.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part.empty() || part.front() == '.') return false;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

const char* kBadName = "names may not be empty, contain '/', '\\' or \"..\", or start with '.'";

// ---------------------------------------------------------------- the expanded tree

// A setting as written, where it was written, and the object its paths start from.
struct Value {
  std::string setting;
  Json json;
  std::string file;
  std::string ptr;
  int scope = -1;        // node index of the template root its paths are below; -1: the scene's roots
  bool checked = false;  // references already checked where it was written (a template's own file)
};

struct Comp {
  const ComponentType* type = nullptr;
  bool enabled = true;
  std::vector<Value> values;  // a later value of the same setting replaces the earlier one

  void put(Value v) {
    for (auto& e : values)
      if (e.setting == v.setting) {
        e = std::move(v);
        return;
      }
    values.push_back(std::move(v));
  }
};

struct Node {
  std::string name;
  std::string tag = "Untagged";
  bool active = true;
  Vec3 pos{0}, rot{0}, scale{1};
  std::vector<Comp> comps;
  std::vector<int> children;
  int parent = -1;
};

struct Tree {
  std::vector<Node> nodes;
  std::vector<int> roots;

  int add(Node n, int parent) {
    const int idx = static_cast<int>(nodes.size());
    n.parent = parent;
    nodes.push_back(std::move(n));
    if (parent >= 0)
      nodes[parent].children.push_back(idx);
    else
      roots.push_back(idx);
    return idx;
  }

  // Copies a template's tree (root at 0) under parent; returns the copy's root.
  int graft(const Tree& src, int parent) {
    const int offset = static_cast<int>(nodes.size());
    for (const Node& s : src.nodes) {
      Node n = s;
      for (int& c : n.children) c += offset;
      n.parent = s.parent < 0 ? parent : s.parent + offset;
      for (auto& comp : n.comps)
        for (auto& v : comp.values) {
          v.checked = true;
          if (v.scope >= 0) v.scope += offset;
        }
      nodes.push_back(std::move(n));
    }
    if (parent >= 0)
      nodes[parent].children.push_back(offset);
    else
      roots.push_back(offset);
    return offset;
  }

  int childNamed(int node, std::string_view name) const {
    for (int c : nodes[node].children)
      if (nodes[c].name == name) return c;
    return -1;
  }

  // A path below `from` ("" is `from` itself).
  int below(int from, std::string_view path) const {
    int cur = from;
    while (!path.empty() && cur >= 0) {
      const size_t slash = path.find('/');
      cur = childNamed(cur, path.substr(0, slash));
      if (slash == std::string_view::npos) break;
      path.remove_prefix(slash + 1);
    }
    return cur;
  }

  // A reference path in a scope: below the template root, or from a root object of the scene.
  int resolve(int scope, std::string_view path) const {
    if (scope >= 0) return below(scope, path);
    if (path.empty()) return -1;
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (int r : roots)
      if (nodes[r].name == first)
        return slash == std::string_view::npos ? r : below(r, path.substr(slash + 1));
    return -1;
  }

  std::string pathOf(int node) const {
    std::string p = nodes[node].name;
    for (int q = nodes[node].parent; q >= 0; q = nodes[q].parent) p = nodes[q].name + "/" + p;
    return p;
  }
};

const Comp* compOfExactType(const Node& n, const ComponentType* t) {
  for (auto& c : n.comps)
    if (c.type == t) return &c;
  return nullptr;
}

// ---------------------------------------------------------------- reading one file

struct TemplateInfo;

// Pointer order: segment by segment, array indices as numbers, so errors read top to bottom.
bool pointerLess(std::string_view a, std::string_view b) {
  auto next = [](std::string_view& p) {
    p.remove_prefix(1);
    const size_t slash = p.find('/');
    const std::string_view seg = p.substr(0, slash);
    p.remove_prefix(slash == std::string_view::npos ? p.size() : slash);
    return seg;
  };
  auto number = [](std::string_view s) {
    return !s.empty() && s.size() < 10 &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  while (!a.empty() && !b.empty()) {
    const std::string_view x = next(a), y = next(b);
    if (x == y) continue;
    if (number(x) && number(y)) return std::stoul(std::string(x)) < std::stoul(std::string(y));
    return x < y;
  }
  return a.empty() && !b.empty();
}

struct FileCtx {
  std::string file;  // relative to the content folder
  int scope;         // 0 in a template file (its root), -1 in a scene
  Tree& tree;
  std::vector<std::pair<std::string, std::string>> found;  // pointer, message
  std::vector<std::string> deps;                           // templates named, structurally or by settings

  void err(const std::string& ptr, const std::string& what) { found.emplace_back(ptr, what); }
  // The errors in pointer order, each as "file: pointer: what".
  std::vector<std::string> errors() {
    std::stable_sort(found.begin(), found.end(),
                     [](auto& x, auto& y) { return pointerLess(x.first, y.first); });
    std::vector<std::string> out;
    for (auto& [ptr, what] : found) out.push_back(file + ": " + ptr + ": " + what);
    return out;
  }
  void dep(const std::string& name) {
    if (std::find(deps.begin(), deps.end(), name) == deps.end()) deps.push_back(name);
  }
};

struct TemplateInfo {
  bool loading = false;      // its structure is being read (a cycle if named again now)
  bool found = false;        // the file exists
  bool usable = false;       // the tree has a root
  bool refsChecked = false;  // its references have been checked
  Tree tree;
  std::vector<std::pair<std::string, std::string>> pending;  // its structure's errors, until refs are checked
  std::vector<std::string> errors;                           // its own, in pointer order
  std::vector<std::string> deps;
};

}  // namespace

struct SceneFileBuilder::Impl {
  std::string contentDir;
  std::map<std::string, TemplateInfo> templates;
  std::vector<std::string> chain;  // templates whose structure is being read, outermost first

  // The last scene that passed check, ready to build.
  std::string preparedFile;
  std::optional<Tree> prepared;

  fs::path full(const std::string& rel) const { return fs::path(contentDir) / rel; }
  static std::string templateFile(const std::string& name) { return "templates/" + name + ".json"; }
  bool templateExists(const std::string& name) const {
    std::error_code ec;
    return isSafeResourceName(name) && fs::is_regular_file(full(templateFile(name)), ec);
  }
  bool resourceExists(const std::string& rel) const {
    std::error_code ec;
    return fs::is_regular_file(full(rel), ec);
  }

  // ---- structure: objects, components, settings' shapes, template copies and overrides.

  TemplateInfo& structure(const std::string& name) {
    auto [it, fresh] = templates.try_emplace(name);
    TemplateInfo& info = it->second;
    if (!fresh) return info;
    info.found = templateExists(name);
    if (!info.found) return info;
    info.loading = true;
    chain.push_back(name);
    FileCtx ctx{templateFile(name), 0, info.tree, {}, {}};
    std::string why;
    if (auto j = parseFile(full(ctx.file), &why))
      parseObject(ctx, *j, "", -1);
    else
      ctx.err("", why);
    info.usable = !info.tree.nodes.empty();
    info.pending = std::move(ctx.found);
    info.deps = std::move(ctx.deps);
    chain.pop_back();
    info.loading = false;
    return info;
  }

  // Structure, then references, then every template it names.
  void validate(const std::string& name) {
    TemplateInfo& info = structure(name);
    if (info.refsChecked) return;
    info.refsChecked = true;
    if (!info.found) return;
    FileCtx ctx{templateFile(name), 0, info.tree, std::move(info.pending), {}};
    checkRefs(ctx);
    info.errors = ctx.errors();
    for (auto& d : ctx.deps)
      if (std::find(info.deps.begin(), info.deps.end(), d) == info.deps.end()) info.deps.push_back(d);
    const auto deps = info.deps;  // validate() may add to the map, never to this entry
    for (auto& d : deps) validate(d);
  }

  void collectErrors(const std::vector<std::string>& deps, std::set<std::string>& seen,
                     std::vector<std::string>& out) {
    for (auto& d : deps) {
      if (!seen.insert(d).second) continue;
      validate(d);
      TemplateInfo& info = templates[d];
      out.insert(out.end(), info.errors.begin(), info.errors.end());
      collectErrors(info.deps, seen, out);
    }
  }

  std::vector<std::string> templateErrors(const std::string& name) {
    std::vector<std::string> out;
    if (!isSafeResourceName(name)) return {inQuotes(name) + ": bad template name: " + kBadName};
    if (!templateExists(name)) return {"no template " + inQuotes(name) + " (" + templateFile(name) + ")"};
    std::set<std::string> seen;
    collectErrors({name}, seen, out);
    return out;
  }

  int parseObject(FileCtx& ctx, const Json& j, const std::string& ptr, int parent) {
    static const std::set<std::string> kKeys{"name",  "tag",        "active",   "position", "rotation",
                                             "scale", "components", "children", "template", "overrides"};
    if (!j.is_object()) {
      ctx.err(ptr, "expected an object");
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
      } else {
        ctx.dep(name);
        TemplateInfo& info = structure(name);
        if (info.usable) {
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
      if (!threeNumbers(j[key])) {
        ctx.err(at(ptr, key), "expected 3 numbers");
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
        for (size_t i = 0; i < ch.size(); ++i) parseObject(ctx, ch[i], at(at(ptr, "children"), i), idx);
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
  bool readSetting(FileCtx& ctx, const ComponentType& t, const std::string& key, const Json& v,
                   const std::string& ptr, Comp& into) {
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

  std::optional<Comp> parseComponent(FileCtx& ctx, const Json& j, const std::string& ptr) {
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

  void parseOverrides(FileCtx& ctx, const Json& j, const std::string& ptr, int inst) {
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

  // ---- references: object and component paths, bindings, template / clip / sound names.

  // Values not yet checked were all written in ctx's file; those of template copies were checked in
  // their own file. Names of templates met here are only noted: they are validated afterwards.
  void checkRefs(FileCtx& ctx) {
    for (auto& n : ctx.tree.nodes)
      for (auto& c : n.comps)
        for (auto& v : c.values)
          if (const SettingInfo* s = c.type->setting(v.setting); s && !v.checked)
            checkValue(ctx, s->type, v.json, v.ptr, v.scope);
  }

  std::string noObject(const std::string& path, int scope) const {
    return "no object " + inQuotes(path) + (scope >= 0 ? " below the template root" : " in the scene");
  }

  void checkValue(FileCtx& ctx, const ValueType& t, const Json& j, const std::string& ptr, int scope) {
    if (t.array) {
      ValueType one = t;
      one.array = false;
      for (size_t i = 0; i < j.size(); ++i) checkValue(ctx, one, j[i], at(ptr, i), scope);
      return;
    }
    auto name = [&]() { return j.is_string() ? j.get<std::string>() : std::string(); };
    switch (t.kind) {
      case ValueKind::Object:
      case ValueKind::Component: {
        if (!j.is_string()) return;
        const std::string path = name();
        if (path.empty() && scope < 0) return;  // no reference
        const int target = ctx.tree.resolve(scope, path);
        if (target < 0) {
          ctx.err(ptr, noObject(path, scope));
          return;
        }
        if (t.kind == ValueKind::Component && t.accepts) {
          bool ok = false;
          for (auto& c : ctx.tree.nodes[target].comps)
            if (t.accepts(c.type->prototype())) ok = true;
          if (!ok)
            ctx.err(ptr, (path.empty() ? std::string("the template root") : inQuotes(path)) +
                             " has no component of type " + cppTypeName(t.refTypeName));
        }
        return;
      }
      case ValueKind::Template: {
        const std::string n = name();
        if (n.empty()) return;
        if (!isSafeResourceName(n)) {
          ctx.err(ptr, "bad template name " + inQuotes(n) + ": " + kBadName);
        } else if (!templateExists(n)) {
          ctx.err(ptr, "no template " + inQuotes(n) + " (" + templateFile(n) + ")");
        } else {
          ctx.dep(n);
        }
        return;
      }
      case ValueKind::Clip: {
        const std::string n = name();
        if (n.empty()) return;
        if (!isSafeResourceName(n))
          ctx.err(ptr, "bad clip name " + inQuotes(n) + ": " + kBadName);
        else if (!resourceExists("clips/" + n + ".json"))
          ctx.err(ptr, "no clip " + inQuotes(n) + " (clips/" + n + ".json)");
        return;
      }
      case ValueKind::Sound: {
        const std::string n = name();
        if (n.empty()) return;
        if (!isSafeResourceName(n))
          ctx.err(ptr, "bad sound name " + inQuotes(n) + ": " + kBadName);
        else if (!resourceExists("sounds/" + n + ".json") && !resourceExists("sounds/" + n + ".wav"))
          ctx.err(ptr, "no sound " + inQuotes(n) + " (sounds/" + n + ".json or .wav)");
        return;
      }
      case ValueKind::Binding:
        checkBinding(ctx, j, ptr, scope);
        return;
      default:
        return;
    }
  }

  void checkBinding(FileCtx& ctx, const Json& j, const std::string& ptr, int scope) {
    const std::string path = j["target"].get<std::string>();
    int target = -1;
    if (path.empty() && scope < 0) {
      ctx.err(at(ptr, "target"), "binding has no target");
    } else if (target = ctx.tree.resolve(scope, path); target < 0) {
      ctx.err(at(ptr, "target"), noObject(path, scope));
    }
    const std::string typeName = j["type"].get<std::string>();
    const ComponentType* t = Registry::global().find(typeName);
    if (!t) {
      ctx.err(at(ptr, "type"), "unknown component type " + inQuotes(typeName));
      return;
    }
    if (target >= 0 && !compOfExactType(ctx.tree.nodes[target], t))
      ctx.err(at(ptr, "type"), (path.empty() ? std::string("the template root") : inQuotes(path)) +
                                   " has no " + typeName + " component");
    const std::string opName = j["op"].get<std::string>();
    const OperationInfo* op = t->operation(opName);
    if (!op) {
      ctx.err(at(ptr, "op"), "unknown operation " + inQuotes(opName) + " of " + typeName);
      return;
    }
    if (op->takesInt && !j.contains("arg"))
      ctx.err(ptr, typeName + "." + opName + " takes an int \"arg\"");
    else if (!op->takesInt && j.contains("arg"))
      ctx.err(at(ptr, "arg"), typeName + "." + opName + " takes no \"arg\"");
    else if (j.contains("arg") && !isInt32(j["arg"]))
      ctx.err(at(ptr, "arg"), "integer out of 32-bit range");
  }

  // ---- scenes

  std::vector<std::string> checkScene(World& w, const SceneEntry& scene, Tree& tree) {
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
    FileCtx ctx{scene.file, -1, tree, {}, {}};
    std::string why;
    if (auto j = parseFile(full(scene.file), &why))
      readScene(ctx, *j, scene.name);
    else
      ctx.err("", why);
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

  void readScene(FileCtx& ctx, const Json& j, const std::string& catalogueName) {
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
    for (size_t i = 0; i < objs.size(); ++i) parseObject(ctx, objs[i], at("/objects", i), -1);
  }

  // ---- building

  // Reference paths become "#<node>" so the resolver maps them to the objects just made.
  static Json token(int node) { return node >= 0 ? Json("#" + std::to_string(node)) : Json(nullptr); }

  static Json rewrite(const Tree& tree, const ValueType& t, const Json& j, int scope) {
    if (t.array) {
      ValueType one = t;
      one.array = false;
      Json a = Json::array();
      for (auto& e : j) a.push_back(rewrite(tree, one, e, scope));
      return a;
    }
    switch (t.kind) {
      case ValueKind::Object:
      case ValueKind::Component:
        if (!j.is_string()) return j;
        return token(tree.resolve(scope, j.get<std::string>()));
      case ValueKind::Binding: {
        Json b = j;
        const int n = tree.resolve(scope, j["target"].get<std::string>());
        b["target"] = n >= 0 ? token(n) : Json("");
        return b;
      }
      default:
        return j;
    }
  }

  class NodeResolver : public RefResolver {
   public:
    explicit NodeResolver(const std::vector<SceneObject*>& objs) : objs_(objs) {}
    SceneObject* object(const std::string& path) const override {
      if (path.size() < 2 || path[0] != '#') return nullptr;
      const size_t i = std::strtoul(path.c_str() + 1, nullptr, 10);
      return i < objs_.size() ? objs_[i] : nullptr;
    }

   private:
    const std::vector<SceneObject*>& objs_;
  };

  static void makeNode(World& w, const Tree& tree, int idx, SceneObject* parent,
                       std::vector<SceneObject*>& objs, std::vector<std::vector<Component*>>& comps) {
    const Node& n = tree.nodes[idx];
    SceneObject& o = w.createObject(n.name, parent);
    objs[idx] = &o;
    if (n.tag != o.tag()) o.setTag(n.tag);
    o.setActive(n.active);
    o.setLocalPosition(n.pos);
    o.setLocalRotation(quatFromEuler(n.rot));
    o.setLocalScale(n.scale);
    for (auto& c : n.comps) {
      std::unique_ptr<Component> made = c.type->make();
      made->setEnabled(c.enabled);
      comps[idx].push_back(&o.addComponent(std::move(made)));
    }
    for (int ch : n.children) makeNode(w, tree, ch, &o, objs, comps);
  }

  // Builds the roots given (a scene's, or a template copy's 0) and then applies every setting, so
  // references reach anywhere in the tree. The caller holds the batch open.
  static std::vector<SceneObject*> buildTree(World& w, const Tree& tree, const std::vector<int>& roots,
                                             const std::function<void(SceneObject&)>& place = {}) {
    std::vector<SceneObject*> objs(tree.nodes.size(), nullptr);
    std::vector<std::vector<Component*>> comps(tree.nodes.size());
    for (int r : roots) makeNode(w, tree, r, nullptr, objs, comps);
    if (place && !roots.empty()) place(*objs[roots.front()]);
    NodeResolver resolver(objs);
    for (size_t i = 0; i < tree.nodes.size(); ++i) {
      const Node& n = tree.nodes[i];
      for (size_t k = 0; k < n.comps.size() && k < comps[i].size(); ++k)
        for (auto& v : n.comps[k].values)
          if (const SettingInfo* s = n.comps[k].type->setting(v.setting))
            s->set(*comps[i][k], rewrite(tree, s->type, v.json, v.scope), resolver);
    }
    return objs;
  }
};

// ---------------------------------------------------------------- public

bool isSafeResourceName(std::string_view name) {
  if (name.empty() || name.front() == '.') return false;
  if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos) return false;
  if (name.find("..") != std::string_view::npos) return false;
  return name.find('\0') == std::string_view::npos;
}

SceneFileBuilder::SceneFileBuilder(std::string contentDir) : impl_(std::make_unique<Impl>()) {
  impl_->contentDir = std::move(contentDir);
}
SceneFileBuilder::~SceneFileBuilder() = default;

const std::string& SceneFileBuilder::contentDir() const {
  return impl_->contentDir;
}

void SceneFileBuilder::forget() {
  impl_->templates.clear();
  impl_->prepared.reset();
  impl_->preparedFile.clear();
}

std::vector<std::string> SceneFileBuilder::check(World& w, const SceneEntry& scene) {
  Tree tree;
  auto errors = impl_->checkScene(w, scene, tree);
  if (errors.empty()) {
    impl_->prepared = std::move(tree);
    impl_->preparedFile = scene.file;
  } else {
    impl_->prepared.reset();
  }
  return errors;
}

void SceneFileBuilder::build(World& w, const SceneEntry& scene) {
  if (!impl_->prepared || impl_->preparedFile != scene.file) {
    auto errors = check(w, scene);
    if (!errors.empty()) {
      for (auto& e : errors) w.log().error(e);
      return;
    }
  }
  Tree tree = std::move(*impl_->prepared);
  impl_->prepared.reset();
  Impl::buildTree(w, tree, tree.roots);
}

SceneObject* SceneFileBuilder::instantiate(World& w, const std::string& name, Vec3 pos, Quat rot,
                                           std::string* error) {
  auto errors = impl_->templateErrors(name);
  if (errors.empty() && !impl_->templates[name].usable)
    errors.push_back("template " + inQuotes(name) + " is empty");
  if (!errors.empty()) {
    if (error) {
      std::string all;
      for (auto& e : errors) all += (all.empty() ? "" : "; ") + e;
      *error = all;
    }
    return nullptr;
  }
  const Tree& tree = impl_->templates[name].tree;
  w.beginBatch();
  auto objs =
      Impl::buildTree(w, tree, {0}, [&](SceneObject& root) { root.setPositionAndRotation(pos, rot); });
  w.endBatch();
  return objs[0];
}

bool SceneFileBuilder::hasTemplate(const std::string& name) const {
  return impl_->templateExists(name) && impl_->templateErrors(name).empty();
}

std::vector<std::string> SceneFileBuilder::checkTemplate(const std::string& name) const {
  return impl_->templateErrors(name);
}

std::unique_ptr<SceneBuilder> makeSceneBuilder(const std::string& contentDir) {
  return std::make_unique<SceneFileBuilder>(contentDir);
}

std::vector<std::string> checkTemplate(World& w, const std::string& name) {
  if (auto* b = dynamic_cast<SceneFileBuilder*>(w.sceneBuilder())) return b->checkTemplate(name);
  return SceneFileBuilder(w.contentDir()).checkTemplate(name);
}

SceneObject* WorldResolver::object(const std::string& path) const {
  return w_.findAny(path);
}

std::vector<std::string> loadCatalogue(const std::string& contentDir, std::vector<SceneEntry>* out) {
  const std::string file = "catalogue.json";
  std::vector<std::string> errors;
  auto err = [&](const std::string& ptr, const std::string& what) {
    errors.push_back(file + ": " + ptr + ": " + what);
  };
  std::string why;
  auto j = parseFile(fs::path(contentDir) / file, &why);
  if (!j) {
    err("", why);
    return errors;
  }
  if (!j->is_object()) {
    err("", "expected an object with \"scenes\"");
    return errors;
  }
  for (auto& [k, v] : j->items())
    if (k != "scenes") err(at("", k), "unknown key " + inQuotes(k));
  if (!j->contains("scenes") || !(*j)["scenes"].is_array()) {
    err(j->contains("scenes") ? "/scenes" : "",
        j->contains("scenes") ? "expected an array" : "missing \"scenes\"");
    return errors;
  }
  std::vector<SceneEntry> scenes;
  std::map<std::string, std::string> firstAt;  // name -> pointer of its first entry
  const Json& list = (*j)["scenes"];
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
      } else if (!readFile(fs::path(contentDir) / s.file)) {
        err(at(ptr, "file"), "no scene file " + inQuotes(s.file));
        ok = false;
      }
    }
    if (!ok) continue;
    // The file must parse, and a name it gives must agree with the catalogue's.
    if (auto sj = parseFile(fs::path(contentDir) / s.file, &why); !sj) {
      errors.push_back(s.file + ": : " + why);
    } else {
      if (sj->is_object() && sj->contains("name")) {
        const Json& n = (*sj)["name"];
        if (!n.is_string())
          errors.push_back(s.file + ": /name: expected string");
        else if (n.get<std::string>() != s.name)
          errors.push_back(s.file + ": /name: scene is named " + inQuotes(n.get<std::string>()) +
                           " here but " + inQuotes(s.name) + " in the catalogue");
      }
    }
    scenes.push_back(std::move(s));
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

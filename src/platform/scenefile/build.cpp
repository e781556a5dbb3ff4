// SPDX-License-Identifier: MIT
// Building objects from an expanded tree: objects and components first, then every setting.
#include "platform/scenefile/loader.h"

#include <cstdlib>

namespace rl {

namespace {

using namespace scenefile;

// Reference paths become "#<node>" so the resolver maps them to the objects just made.
Json token(int node) {
  return node >= 0 ? Json("#" + std::to_string(node)) : Json(nullptr);
}

Json rewrite(const Tree& tree, const ValueType& t, const Json& j, int scope) {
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

void makeNode(World& w, const Tree& tree, int idx, SceneObject* parent, std::vector<SceneObject*>& objs,
              std::vector<std::vector<Component*>>& comps) {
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

}  // namespace

void SceneFileBuilder::Impl::buildTree(World& w, const Tree& tree, const std::vector<int>& roots,
                                       std::vector<SceneObject*>& objs,
                                       const std::function<void(SceneObject&)>& place) {
  objs.assign(tree.nodes.size(), nullptr);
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
}

}  // namespace rl

// SPDX-License-Identifier: MIT
// The expanded object tree of a scene or template: nodes, template copies and path lookups.
#include "platform/scenefile/loader.h"

#include <algorithm>

namespace rl {

namespace scenefile {

int Tree::add(Node n, int parent) {
  const int idx = static_cast<int>(nodes.size());
  n.parent = parent;
  n.depth = parent >= 0 ? nodes[parent].depth + 1 : 0;
  nodes.push_back(std::move(n));
  if (parent >= 0)
    nodes[parent].children.push_back(idx);
  else
    roots.push_back(idx);
  return idx;
}

int Tree::graft(const Tree& src, int parent) {
  const int offset = static_cast<int>(nodes.size());
  const int base = parent >= 0 ? nodes[parent].depth + 1 : 0;
  for (const Node& s : src.nodes) {
    Node n = s;
    n.depth = s.depth + base;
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

int Tree::childNamed(int node, std::string_view name) const {
  for (int c : nodes[node].children)
    if (nodes[c].name == name) return c;
  return -1;
}

int Tree::below(int from, std::string_view path) const {
  int cur = from;
  while (!path.empty() && cur >= 0) {
    const size_t slash = path.find('/');
    cur = childNamed(cur, path.substr(0, slash));
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return cur;
}

int Tree::resolve(int scope, std::string_view path) const {
  if (scope >= 0) return below(scope, path);
  if (path.empty()) return -1;
  const size_t slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  for (int r : roots)
    if (nodes[r].name == first) return slash == std::string_view::npos ? r : below(r, path.substr(slash + 1));
  return -1;
}

std::string Tree::pathOf(int node) const {
  std::string p = nodes[node].name;
  for (int q = nodes[node].parent; q >= 0; q = nodes[q].parent) p = nodes[q].name + "/" + p;
  return p;
}

int Tree::height() const {
  int h = -1;
  for (const Node& n : nodes) h = std::max(h, n.depth);
  return h;
}

const Comp* compOfExactType(const Node& n, const ComponentType* t) {
  for (auto& c : n.comps)
    if (c.type == t) return &c;
  return nullptr;
}

}  // namespace scenefile

}  // namespace rl

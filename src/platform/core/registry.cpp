// SPDX-License-Identifier: MIT
#include "platform/core/registry.h"

namespace rl {

const SettingInfo* ComponentType::setting(std::string_view n) const {
  for (auto& s : settings)
    if (s.name == n) return &s;
  return nullptr;
}

const OperationInfo* ComponentType::operation(std::string_view n) const {
  for (auto& o : operations)
    if (o.name == n) return &o;
  return nullptr;
}

const Component* ComponentType::prototype() const {
  if (!proto_ && make) proto_ = make();
  return proto_.get();
}

Registry& Registry::global() {
  static Registry r;
  return r;
}

ComponentType& Registry::addType(std::string name, std::type_index t,
                                 std::function<std::unique_ptr<Component>()> make) {
  // Registering again replaces the earlier entry, so register functions may run more than once.
  if (auto it = byName_.find(name); it != byName_.end()) {
    ComponentType& existing = *it->second;
    existing.settings.clear();
    existing.operations.clear();
    existing.make = std::move(make);
    existing.type = t;
    byType_[t] = &existing;
    return existing;
  }
  auto ct = std::make_unique<ComponentType>();
  ct->name = name;
  ct->type = t;
  ct->make = std::move(make);
  ComponentType& ref = *ct;
  types_.push_back(std::move(ct));
  byName_[name] = &ref;
  byType_[t] = &ref;
  return ref;
}

const ComponentType* Registry::find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}

const ComponentType* Registry::typeOf(const Component& c) const {
  return typeOf(std::type_index(typeid(c)));
}

const ComponentType* Registry::typeOf(std::type_index t) const {
  auto it = byType_.find(t);
  return it == byType_.end() ? nullptr : it->second;
}

std::vector<const ComponentType*> Registry::all() const {
  std::vector<const ComponentType*> out;
  for (auto& t : types_) out.push_back(t.get());
  return out;
}

std::unique_ptr<Component> Registry::make(std::string_view name) const {
  const ComponentType* t = find(name);
  return t && t->make ? t->make() : nullptr;
}

}  // namespace rl

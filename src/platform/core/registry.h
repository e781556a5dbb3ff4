// SPDX-License-Identifier: MIT
#pragma once
// The registry of component types: name, factory, settings and operations. Scene loading, buttons,
// delayed calls, the console and the docs all go through it.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/values.h"

namespace rl {

struct SettingInfo {
  std::string name;
  ValueType type;
  std::string doc;
  // The value has passed checkShape for `type`.
  std::function<void(Component&, const Json&, const RefResolver&)> set;
  std::function<Json(const Component&)> get;
};

struct OperationInfo {
  std::string name;
  bool takesInt = false;
  std::function<void(Component&, int)> call;
};

struct ComponentType {
  std::string name;
  std::string doc;
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Component>()> make;
  std::vector<SettingInfo> settings;
  std::vector<OperationInfo> operations;

  const SettingInfo* setting(std::string_view n) const;
  const OperationInfo* operation(std::string_view n) const;
  // A throwaway instance, made once, for is-a tests at load time.
  const Component* prototype() const;

 private:
  mutable std::unique_ptr<Component> proto_;
};

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(ComponentType& t) : t_(t) {}

  TypeBuilder& doc(std::string d) {
    t_.doc = std::move(d);
    return *this;
  }

  // A public field as a setting.
  template <class C, class V>
  TypeBuilder& setting(std::string name, V C::*member, std::string doc = {}) {
    static_assert(std::is_base_of_v<C, T>);
    SettingInfo s;
    s.name = std::move(name);
    s.type = ValueTraits<V>::type();
    s.doc = std::move(doc);
    s.set = [member](Component& c, const Json& j, const RefResolver& r) {
      static_cast<T&>(c).*member = ValueTraits<V>::read(j, r);
    };
    s.get = [member](const Component& c) { return ValueTraits<V>::write(static_cast<const T&>(c).*member); };
    t_.settings.push_back(std::move(s));
    return *this;
  }

  // A setting backed by accessors.
  template <class V>
  TypeBuilder& property(std::string name, std::function<V(const T&)> get, std::function<void(T&, V)> set,
                        std::string doc = {}) {
    SettingInfo s;
    s.name = std::move(name);
    s.type = ValueTraits<V>::type();
    s.doc = std::move(doc);
    s.set = [set](Component& c, const Json& j, const RefResolver& r) {
      set(static_cast<T&>(c), ValueTraits<V>::read(j, r));
    };
    s.get = [get](const Component& c) { return ValueTraits<V>::write(get(static_cast<const T&>(c))); };
    t_.settings.push_back(std::move(s));
    return *this;
  }

  // Bounds the setting added last (an int or float, or each element of an array of them): scene files
  // and the console's set refuse values outside [lo, hi].
  TypeBuilder& range(double lo, double hi) {
    ValueType& t = t_.settings.back().type;
    t.ranged = true;
    t.lo = lo;
    t.hi = hi;
    return *this;
  }

  template <class C>
  TypeBuilder& op(std::string name, void (C::*fn)()) {
    t_.operations.push_back(
        {std::move(name), false, [fn](Component& c, int) { (static_cast<T&>(c).*fn)(); }});
    return *this;
  }
  template <class C>
  TypeBuilder& op(std::string name, void (C::*fn)(int)) {
    t_.operations.push_back(
        {std::move(name), true, [fn](Component& c, int a) { (static_cast<T&>(c).*fn)(a); }});
    return *this;
  }

 private:
  ComponentType& t_;
};

class Registry {
 public:
  static Registry& global();

  template <class T>
  TypeBuilder<T> add(std::string name) {
    ComponentType& t = addType(std::move(name), typeid(T), [] { return std::make_unique<T>(); });
    return TypeBuilder<T>(t);
  }
  const ComponentType* find(std::string_view name) const;
  const ComponentType* typeOf(const Component& c) const;
  template <class T>
  const ComponentType* typeOf() const {
    return typeOf(std::type_index(typeid(T)));
  }
  const ComponentType* typeOf(std::type_index t) const;
  // In registration order.
  std::vector<const ComponentType*> all() const;
  std::unique_ptr<Component> make(std::string_view name) const;

 private:
  ComponentType& addType(std::string name, std::type_index t,
                         std::function<std::unique_ptr<Component>()> make);
  std::vector<std::unique_ptr<ComponentType>> types_;
  std::unordered_map<std::string, ComponentType*> byName_;
  std::unordered_map<std::type_index, ComponentType*> byType_;
};

// Registers the core's own component types (Camera, Shape). Safe to call more than once.
void registerCoreComponents(Registry& r);

}  // namespace rl

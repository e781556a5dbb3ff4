// SPDX-License-Identifier: MIT
#pragma once
// Setting values: how each C++ field type is written in scene files and the console (JSON), checked,
// read and shown. One table of traits serves scene loading, the console and the docs.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/ref.h"

namespace rl {

class SceneObject;
class Component;
using Json = nlohmann::json;

// Named content resources, checked at load against the content folder.
struct TemplateRef {
  std::string name;
  bool empty() const { return name.empty(); }
  bool operator==(const TemplateRef&) const = default;
};
struct ClipRef {
  std::string name;
  bool empty() const { return name.empty(); }
  bool operator==(const ClipRef&) const = default;
};
struct SoundRef {
  std::string name;
  bool empty() const { return name.empty(); }
  bool operator==(const SoundRef&) const = default;
};

// A button's (or slider's) bound operation: a registered operation of a component type on a target
// object, with an optional integer argument. In scene files:
//   {"target": "Canvas/Menu", "type": "StartScene", "op": "Mode", "arg": 2}
struct Binding {
  Ref<SceneObject> target;
  std::string type;
  std::string op;
  int arg = 0;
  bool hasArg = false;
};
// Runs the binding's operation on the first component of its type on the target; false (with *why) when
// the target is gone or lacks the component.
bool invoke(const Binding& b, std::string* why = nullptr);

enum class ValueKind {
  Bool,
  Int,
  Float,
  String,
  Vec2,
  Vec3,
  Vec4,
  Rotation,
  Color,
  Object,
  Component,
  Template,
  Clip,
  Sound,
  Binding
};

struct ValueType {
  ValueKind kind = ValueKind::Int;
  bool array = false;
  // For component references: accepts a component of the referenced type (or a derived one).
  bool (*accepts)(const Component*) = nullptr;
  const char* refTypeName = nullptr;  // C++ name, for messages
  // For int and float settings (each element of an array): the values allowed, bounds included.
  bool ranged = false;
  double lo = 0, hi = 0;
};

// Resolves object paths while a scene or template is built, or at run time from the console.
class RefResolver {
 public:
  virtual ~RefResolver() = default;
  virtual SceneObject* object(const std::string& path) const = 0;
};

// "bool", "int", "array of float", "reference to object" ...
std::string describe(const ValueType& t);
// Checks only the JSON shape; references are checked by whoever knows the scene.
std::optional<std::string> checkShape(const ValueType& t, const Json& j);
// A JSON integer that fits in 32 bits (false for any other value, 2^63 and more included).
bool isInt32(const Json& j);
// Path of an object for getters: names from the top of its hierarchy.
std::string objectPath(const SceneObject* o);

template <class V>
struct ValueTraits;

#define RL_SIMPLE_TRAITS(T, KIND)                         \
  template <>                                             \
  struct ValueTraits<T> {                                 \
    static ValueType type() { return {ValueKind::KIND}; } \
    static T read(const Json& j, const RefResolver&);     \
    static Json write(const T& v);                        \
  };
RL_SIMPLE_TRAITS(bool, Bool)
RL_SIMPLE_TRAITS(int, Int)
RL_SIMPLE_TRAITS(float, Float)
RL_SIMPLE_TRAITS(std::string, String)
RL_SIMPLE_TRAITS(Vec2, Vec2)
RL_SIMPLE_TRAITS(Vec3, Vec3)
RL_SIMPLE_TRAITS(Vec4, Vec4)
RL_SIMPLE_TRAITS(Quat, Rotation)
RL_SIMPLE_TRAITS(Color, Color)
RL_SIMPLE_TRAITS(TemplateRef, Template)
RL_SIMPLE_TRAITS(ClipRef, Clip)
RL_SIMPLE_TRAITS(SoundRef, Sound)
RL_SIMPLE_TRAITS(Ref<SceneObject>, Object)
RL_SIMPLE_TRAITS(Binding, Binding)
#undef RL_SIMPLE_TRAITS

SceneObject* resolveObjectJson(const Json& j, const RefResolver& r);

// A reference to a component: the path of the object that carries it.
template <class T>
struct ValueTraits<Ref<T>> {
  static bool accepts(const Component* c) { return dynamic_cast<const T*>(c) != nullptr; }
  static ValueType type() { return {ValueKind::Component, false, &accepts, typeid(T).name()}; }
  static Ref<T> read(const Json& j, const RefResolver& r) {
    SceneObject* o = resolveObjectJson(j, r);
    return o ? Ref<T>(o->template getComponent<T>()) : Ref<T>();
  }
  static Json write(const Ref<T>& v) {
    if (!v) return nullptr;
    return objectPath(&v->object());
  }
};

template <class V>
struct ValueTraits<std::vector<V>> {
  static ValueType type() {
    ValueType t = ValueTraits<V>::type();
    t.array = true;
    return t;
  }
  static std::vector<V> read(const Json& j, const RefResolver& r) {
    std::vector<V> out;
    for (const auto& e : j) out.push_back(ValueTraits<V>::read(e, r));
    return out;
  }
  static Json write(const std::vector<V>& v) {
    Json a = Json::array();
    for (const auto& e : v) a.push_back(ValueTraits<V>::write(e));
    return a;
  }
};

}  // namespace rl

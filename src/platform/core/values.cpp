// SPDX-License-Identifier: MIT
#include "platform/core/values.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/core/json_read.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"

namespace rl {

namespace {

const char* kindName(ValueKind k) {
  switch (k) {
    case ValueKind::Bool:
      return "bool";
    case ValueKind::Int:
      return "int";
    case ValueKind::Float:
      return "float";
    case ValueKind::String:
      return "string";
    case ValueKind::Vec2:
      return "vector of 2 numbers";
    case ValueKind::Vec3:
      return "vector of 3 numbers";
    case ValueKind::Vec4:
      return "vector of 4 numbers";
    case ValueKind::Rotation:
      return "rotation (3 Euler angles in degrees)";
    case ValueKind::Color:
      return "colour (\"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a] in 0..1)";
    case ValueKind::Object:
      return "reference to object (path)";
    case ValueKind::Component:
      return "reference to component (path of its object)";
    case ValueKind::Template:
      return "template name";
    case ValueKind::Clip:
      return "animation clip name";
    case ValueKind::Sound:
      return "sound name";
    case ValueKind::Binding:
      return "binding {\"target\", \"type\", \"op\", optional \"arg\"}";
  }
  return "value";
}

bool isHex(const std::string& s) {
  if (s.size() != 7 && s.size() != 9) return false;
  if (s[0] != '#') return false;
  for (size_t i = 1; i < s.size(); ++i)
    if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

bool numbers(const Json& j, size_t n) {
  if (!j.is_array() || j.size() != n) return false;
  for (auto& e : j)
    if (!e.is_number()) return false;
  return true;
}

// A number stored as a float must stay finite (1e39 would become infinity). Checked before any
// conversion: a double beyond float's range does not convert to infinity, it is undefined.
bool fitsFloat(const Json& j) {
  return isFloat(j);
}

std::optional<std::string> floatsFit(const Json& j) {
  for (auto& e : j)
    if (!fitsFloat(e)) return std::string("number out of float range");
  return std::nullopt;
}

// 1000000 rather than 1e+06.
std::string bound(double d) {
  char buf[64];
  const bool whole = std::abs(d) < 1e15 && d == std::floor(d);
  const auto r = whole ? std::to_chars(buf, buf + sizeof buf, static_cast<long long>(d))
                       : std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, r.ptr);
}

std::optional<std::string> outOfRange(const ValueType& t, double v) {
  if (!t.ranged || (v >= t.lo && v <= t.hi)) return std::nullopt;
  return "must be from " + bound(t.lo) + " to " + bound(t.hi);
}

std::optional<std::string> checkOne(const ValueType& t, const Json& j) {
  auto want = [&]() { return std::optional<std::string>(std::string("expected ") + kindName(t.kind)); };
  switch (t.kind) {
    case ValueKind::Bool:
      return j.is_boolean() ? std::nullopt : want();
    case ValueKind::Int:
      if (j.is_number_integer()) {
        if (!isInt32(j)) return std::string("integer out of 32-bit range");
        return outOfRange(t, static_cast<double>(j.get<int64_t>()));
      }
      return want();
    case ValueKind::Float:
      if (!j.is_number()) return want();
      if (!fitsFloat(j)) return std::string("number out of float range");
      return outOfRange(t, j.get<double>());
    case ValueKind::String:
      return j.is_string() ? std::nullopt : want();
    case ValueKind::Vec2:
      return numbers(j, 2) ? floatsFit(j) : want();
    case ValueKind::Vec3:
    case ValueKind::Rotation:
      return numbers(j, 3) ? floatsFit(j) : want();
    case ValueKind::Vec4:
      return numbers(j, 4) ? floatsFit(j) : want();
    case ValueKind::Color:
      if (j.is_string() && isHex(j.get<std::string>())) return std::nullopt;
      if (numbers(j, 3) || numbers(j, 4)) return floatsFit(j);
      return want();
    case ValueKind::Object:
    case ValueKind::Component:
    case ValueKind::Template:
    case ValueKind::Clip:
    case ValueKind::Sound:
      return (j.is_string() || j.is_null()) ? std::nullopt : want();
    case ValueKind::Binding:
      if (!j.is_object() || !j.contains("target") || !j["target"].is_string() || !j.contains("type") ||
          !j["type"].is_string() || !j.contains("op") || !j["op"].is_string())
        return want();
      if (j.contains("arg") && !j["arg"].is_number_integer())
        return std::string("binding arg must be an int");
      if (j.contains("arg") && !isInt32(j["arg"])) return std::string("binding arg out of 32-bit range");
      for (auto& [k, v] : j.items())
        if (k != "target" && k != "type" && k != "op" && k != "arg")
          return "unknown key \"" + k + "\" in binding";
      return std::nullopt;
  }
  return want();
}

Vec3 vec3(const Json& j) {
  return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

}  // namespace

bool isInt32(const Json& j) {
  // Unsigned values are kept apart: 2^64 - 1 read as a signed number is -1.
  if (j.is_number_unsigned()) return j.get<uint64_t>() <= static_cast<uint64_t>(INT32_MAX);
  if (!j.is_number_integer()) return false;
  const auto v = j.get<int64_t>();
  return v >= INT32_MIN && v <= INT32_MAX;
}

std::string describe(const ValueType& t) {
  return t.array ? std::string("array of ") + kindName(t.kind) : std::string(kindName(t.kind));
}

std::optional<std::string> checkShape(const ValueType& t, const Json& j) {
  if (!t.array) return checkOne(t, j);
  if (!j.is_array()) return "expected " + describe(t);
  ValueType one = t;
  one.array = false;
  for (size_t i = 0; i < j.size(); ++i)
    if (auto e = checkOne(one, j[i])) return "element " + std::to_string(i) + ": " + *e;
  return std::nullopt;
}

std::string objectPath(const SceneObject* o) {
  if (!o) return "";
  std::string p = o->name();
  for (const SceneObject* q = o->parent(); q; q = q->parent()) p = q->name() + "/" + p;
  return p;
}

SceneObject* resolveObjectJson(const Json& j, const RefResolver& r) {
  if (!j.is_string()) return nullptr;
  const auto s = j.get<std::string>();
  return s.empty() ? nullptr : r.object(s);
}

bool ValueTraits<bool>::read(const Json& j, const RefResolver&) {
  return j.get<bool>();
}
Json ValueTraits<bool>::write(const bool& v) {
  return v;
}
int ValueTraits<int>::read(const Json& j, const RefResolver&) {
  return j.get<int>();
}
Json ValueTraits<int>::write(const int& v) {
  return v;
}
float ValueTraits<float>::read(const Json& j, const RefResolver&) {
  return j.get<float>();
}
Json ValueTraits<float>::write(const float& v) {
  return v;
}
std::string ValueTraits<std::string>::read(const Json& j, const RefResolver&) {
  return j.get<std::string>();
}
Json ValueTraits<std::string>::write(const std::string& v) {
  return v;
}
Vec2 ValueTraits<Vec2>::read(const Json& j, const RefResolver&) {
  return {j[0].get<float>(), j[1].get<float>()};
}
Json ValueTraits<Vec2>::write(const Vec2& v) {
  return Json::array({v.x, v.y});
}
Vec3 ValueTraits<Vec3>::read(const Json& j, const RefResolver&) {
  return vec3(j);
}
Json ValueTraits<Vec3>::write(const Vec3& v) {
  return Json::array({v.x, v.y, v.z});
}
Vec4 ValueTraits<Vec4>::read(const Json& j, const RefResolver&) {
  return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
}
Json ValueTraits<Vec4>::write(const Vec4& v) {
  return Json::array({v.x, v.y, v.z, v.w});
}
Quat ValueTraits<Quat>::read(const Json& j, const RefResolver&) {
  return quatFromEuler(vec3(j));
}
Json ValueTraits<Quat>::write(const Quat& q) {
  const Vec3 e = eulerFromQuat(q);
  return Json::array({e.x, e.y, e.z});
}

Color ValueTraits<Color>::read(const Json& j, const RefResolver&) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    auto byte = [&](size_t i) { return static_cast<float>(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f; };
    return {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
  }
  return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() > 3 ? j[3].get<float>() : 1.0f};
}
Json ValueTraits<Color>::write(const Color& c) {
  auto b = [](float f) { return static_cast<int>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255)); };
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", b(c.r), b(c.g), b(c.b), b(c.a));
  return std::string(buf);
}

#define RL_NAMED(T)                                           \
  T ValueTraits<T>::read(const Json& j, const RefResolver&) { \
    return T{j.is_string() ? j.get<std::string>() : ""};      \
  }                                                           \
  Json ValueTraits<T>::write(const T& v) {                    \
    return v.name.empty() ? Json(nullptr) : Json(v.name);     \
  }
RL_NAMED(TemplateRef)
RL_NAMED(ClipRef)
RL_NAMED(SoundRef)
#undef RL_NAMED

Ref<SceneObject> ValueTraits<Ref<SceneObject>>::read(const Json& j, const RefResolver& r) {
  return Ref<SceneObject>(resolveObjectJson(j, r));
}
Json ValueTraits<Ref<SceneObject>>::write(const Ref<SceneObject>& v) {
  if (!v) return nullptr;
  return objectPath(v.get());
}

}  // namespace rl

namespace rl {

Binding ValueTraits<Binding>::read(const Json& j, const RefResolver& r) {
  Binding b;
  b.target = Ref<SceneObject>(resolveObjectJson(j["target"], r));
  b.type = j["type"].get<std::string>();
  b.op = j["op"].get<std::string>();
  if (j.contains("arg")) {
    b.arg = j["arg"].get<int>();
    b.hasArg = true;
  }
  return b;
}

Json ValueTraits<Binding>::write(const Binding& b) {
  Json j{{"target", b.target ? objectPath(b.target.get()) : std::string()}, {"type", b.type}, {"op", b.op}};
  if (b.hasArg) j["arg"] = b.arg;
  return j;
}

bool invoke(const Binding& b, std::string* why) {
  SceneObject* t = b.target.get();
  if (!t) {
    if (why) *why = "target is gone";
    return false;
  }
  Component* c = t->getComponentByType(b.type);
  const ComponentType* ct = Registry::global().find(b.type);
  const OperationInfo* op = ct ? ct->operation(b.op) : nullptr;
  if (!c || !op) {
    if (why) *why = t->name() + " has no " + b.type + "." + b.op;
    return false;
  }
  op->call(*c, b.arg);
  return true;
}

}  // namespace rl

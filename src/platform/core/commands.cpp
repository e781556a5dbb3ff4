// SPDX-License-Identifier: MIT
#include "platform/core/commands.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>

namespace rl {

namespace {

template <class T>
bool parseWhole(std::string_view s, T* out) {
  const char* b = s.data();
  const char* e = b + s.size();
  if (b != e && *b == '+') ++b;
  if (b == e) return false;
  T v{};
  const auto r = std::from_chars(b, e, v);
  if (r.ec != std::errc() || r.ptr != e) return false;
  *out = v;
  return true;
}

template <class T>
std::string shortest(T v, int decimals) {
  if (decimals >= 0 && std::isfinite(v)) {
    const double scale = std::pow(10.0, decimals);
    v = static_cast<T>(std::round(static_cast<double>(v) * scale) / scale);
  }
  if (v == 0) v = 0;  // no "-0"
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

}  // namespace

bool parseFloatArg(std::string_view s, float* out) {
  float v = 0;
  if (!parseWhole(s, &v) || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

bool parseDoubleArg(std::string_view s, double* out) {
  double v = 0;
  if (!parseWhole(s, &v) || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

bool parseIntArg(std::string_view s, int* out) {
  long long v = 0;
  if (!parseWhole(s, &v) || v < INT_MIN || v > INT_MAX) return false;
  *out = static_cast<int>(v);
  return true;
}

std::string formatNumber(double v, int decimals) {
  return shortest(v, decimals);
}

std::string formatNumber(float v, int decimals) {
  return shortest(v, decimals);
}

std::string formatFixed(double v, int decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > 17) decimals = 17;
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string s = buf;
  // A value that rounds to zero prints without its sign.
  if (s.front() == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return s;
}

std::string formatNumbers(std::initializer_list<double> values, int decimals) {
  std::string s = "[";
  for (double v : values) s += (s.size() > 1 ? "," : "") + formatNumber(v, decimals);
  return s + "]";
}

CommandResult noObject(std::string_view name) {
  return CommandResult::failed("no object named \"" + std::string(name) + "\"");
}

SceneObject* commandObject(CommandContext& c, std::string_view name, CommandResult* fail) {
  SceneObject* o = c.world.findAny(name);
  if (o && !o->removing()) return o;
  *fail = noObject(name);
  return nullptr;
}

CommandResult Command::run(CommandContext& c) const {
  if (!decl || !decl->run) return CommandResult::failed(name + " cannot run here");
  if (c.args.size() < decl->minArgs || c.args.size() > decl->maxArgs)
    return CommandResult::malformed("usage: " + usage);
  return decl->run(c);
}

Commands& Commands::global() {
  static Commands c;
  return c;
}

std::vector<std::string> Commands::declare(std::string_view owner, std::span<const CommandSpec> table) {
  std::vector<std::string> errors;
  for (const CommandSpec& s : table) {
    if (auto it = cmds_.find(std::string_view(s.name)); it != cmds_.end()) {
      if (it->second.decl == &s) continue;
      errors.push_back("the console command \"" + std::string(s.name) + "\" is declared by both " +
                       it->second.owner + " and " + std::string(owner));
      continue;
    }
    Command c;
    c.name = s.name;
    c.usage = s.usage;
    c.doc = s.doc;
    c.example = s.example;
    c.owner = owner;
    c.decl = &s;
    cmds_.emplace(c.name, std::move(c));
  }
  return errors;
}

const Command* Commands::find(std::string_view name) const {
  auto it = cmds_.find(name);
  return it == cmds_.end() ? nullptr : &it->second;
}

std::vector<const Command*> Commands::all() const {
  std::vector<const Command*> out;
  for (auto& [k, v] : cmds_) out.push_back(&v);
  return out;
}

}  // namespace rl

#include "platform/core/commands.h"

#include <charconv>
#include <climits>
#include <cmath>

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

Commands& Commands::global() {
  static Commands c;
  return c;
}

void Commands::add(Command c) {
  std::string name = c.name;
  cmds_[name] = std::move(c);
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

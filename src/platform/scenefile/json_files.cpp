// SPDX-License-Identifier: MIT
// JSON pointers, reading and parsing content files, and one file's error list.
#include "platform/scenefile/loader.h"

#include "platform/core/json_read.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace rl {

namespace scenefile {

namespace fs = std::filesystem;

std::string escapeKey(std::string_view key) {
  std::string out;
  appendPointerKey(out, key);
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

std::optional<std::string> readFile(const fs::path& p, std::string* why) {
  std::error_code ec;
  if (!fs::is_regular_file(p, ec)) {
    if (why) *why = "cannot read file";
    return std::nullopt;
  }
  if (const auto size = fs::file_size(p, ec); !ec && size > kMaxFileBytes) {
    if (why) *why = "file larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB";
    return std::nullopt;
  }
  std::ifstream in(p, std::ios::binary);
  if (!in) {
    if (why) *why = "cannot read file";
    return std::nullopt;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::optional<Json> parseFile(const fs::path& full, JsonError* why) {
  auto text = readFile(full, &why->what);
  if (!text) {
    why->pointer.clear();
    return std::nullopt;
  }
  return parseJson(*text, why);
}

std::optional<std::string> threeFloats(const Json& j) {
  if (!j.is_array() || j.size() != 3 ||
      !std::all_of(j.begin(), j.end(), [](const Json& e) { return e.is_number(); }))
    return "expected 3 numbers";
  if (!std::all_of(j.begin(), j.end(), isFloat)) return "number out of float range";
  return std::nullopt;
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

std::vector<std::string> FileCtx::errors() {
  std::stable_sort(found.begin(), found.end(),
                   [](auto& x, auto& y) { return pointerLess(x.first, y.first); });
  std::vector<std::string> out;
  for (auto& [ptr, what] : found) out.push_back(fileError(file, ptr, what));
  return out;
}

void FileCtx::dep(const std::string& name) {
  if (std::find(deps.begin(), deps.end(), name) == deps.end()) deps.push_back(name);
}

}  // namespace scenefile

}  // namespace rl

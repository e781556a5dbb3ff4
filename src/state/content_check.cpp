// SPDX-License-Identifier: MIT
#include "state/content_check.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include "platform/core/json_read.h"
#include "platform/core/log.h"

namespace rl {

namespace {
constexpr uintmax_t kMaxFileBytes = 1 << 20;
}

void ContentCheck::fail(const std::string& ptr, const std::string& what) {
  errors.push_back(fileError(file, ptr, what));
}

bool ContentCheck::keys(const Json& j, const std::string& ptr, std::initializer_list<const char*> names) {
  if (!j.is_object()) {
    fail(ptr, "expected an object");
    return false;
  }
  for (const auto& [k, v] : j.items()) {
    bool known = false;
    for (const char* n : names) known = known || k == n;
    std::string at = ptr + "/";
    appendPointerKey(at, k);
    if (!known) fail(at, "unknown key \"" + printable(k) + "\"");
  }
  bool all = true;
  for (const char* n : names)
    if (!j.contains(n)) {
      fail(ptr, std::string("missing \"") + n + "\"");
      all = false;
    }
  return all;
}

std::string ContentCheck::text(const Json& j, const std::string& ptr, bool mayBeEmpty, size_t maxLength) {
  if (!j.is_string()) {
    fail(ptr, "expected a string");
    return {};
  }
  std::string s = j.get<std::string>();
  if (s.size() > maxLength) fail(ptr, "longer than " + std::to_string(maxLength) + " characters");
  if (!mayBeEmpty && s.empty()) fail(ptr, "must not be empty");
  return s;
}

int ContentCheck::integer(const Json& j, const std::string& ptr, int lo, int hi) {
  if (!isInt32(j) || j.get<int64_t>() < lo || j.get<int64_t>() > hi) {
    fail(ptr, "expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
    return 0;
  }
  return j.get<int>();
}

std::string ContentCheck::flag(const Json& j, const std::string& ptr) {
  std::string s = text(j, ptr);
  bool ok = s.size() <= 64;
  for (char c : s) ok = ok && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
  if (!ok) fail(ptr, "a purchase flag is a prefs key of letters, digits and '_' (at most 64)");
  return s;
}

bool hasContentFile(const std::string& contentDir, const char* file) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::path(contentDir) / file, ec);
}

std::optional<Json> readContentJson(const std::filesystem::path& path, std::vector<std::string>* errors) {
  const std::string file = path.string();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    errors->push_back(fileError(file, "", "cannot read file"));
    return std::nullopt;
  }
  if (const auto size = std::filesystem::file_size(path, ec); ec || size > kMaxFileBytes) {
    errors->push_back(fileError(file, "", "cannot read file, or larger than 1 MiB"));
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  JsonError why;
  std::optional<Json> doc = parseJson(ss.str(), &why);
  if (!doc) errors->push_back(fileError(file, why.pointer, why.what));
  return doc;
}

}  // namespace rl

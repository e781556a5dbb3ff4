#pragma once
// Checking a small content table (the weapons catalogue, the mission table) read from JSON: each
// error collected as "file: /json/pointer: what", every value with its range, nothing thrown.
//
//   ContentCheck c{"missions.json", {}};
//   if (c.keys(row, "/missions/0", {"briefing", "needs"})) text = c.text(row["briefing"], ...);
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/values.h"

namespace rl {

struct ContentCheck {
  std::string_view file;
  std::vector<std::string> errors;

  void fail(const std::string& ptr, const std::string& what);
  // The object's keys are exactly these (an unknown one and each missing one is an error); true
  // when none is missing.
  bool keys(const Json& j, const std::string& ptr, std::initializer_list<const char*> names);
  // A string of at most maxLength bytes.
  std::string text(const Json& j, const std::string& ptr, bool mayBeEmpty = true, size_t maxLength = 200);
  int integer(const Json& j, const std::string& ptr, int lo, int hi);
  // A prefs key: letters, digits and '_', at most 64 of them; empty for none.
  std::string flag(const Json& j, const std::string& ptr);
};

// Reads a content file as JSON (at most 1 MiB); on failure adds its one error and gives nothing.
std::optional<Json> readContentJson(const std::filesystem::path& path, std::vector<std::string>* errors);

}  // namespace rl

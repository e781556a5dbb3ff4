// SPDX-License-Identifier: MIT
#pragma once
// Checking a small content table (the weapons catalogue, the mission table) read from JSON: each
// error collected as "file: /json/pointer: what", every value with its range, nothing thrown.
//
//   ContentCheck c{"missions.json", {}};
//   if (c.keys(row, "/missions/0", {"briefing", "needs"})) text = c.text(row["briefing"], ...);
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/json_read.h"
#include "platform/core/values.h"
#include "platform/core/world.h"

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

// Whether contentDir holds the file (a folder without it, a demo of the platform, has an empty table).
bool hasContentFile(const std::string& contentDir, const char* file);

// A table's text parsed and handed to check(const Json&, std::string_view file, Table* out), which
// returns the errors; a syntax error is the one error.
template <class Table, class Check>
std::vector<std::string> parseContentTable(std::string_view text, std::string_view file, Table* out,
                                           Check check) {
  JsonError why;
  const std::optional<Json> doc = parseJson(text, &why);
  if (!doc) return {fileError(file, why.pointer, why.what)};
  return check(*doc, file, out);
}

// The same over contentDir/file.
template <class Table, class Check>
std::vector<std::string> loadContentTable(const std::string& contentDir, const char* file, Table* out,
                                          Check check) {
  const std::filesystem::path path = std::filesystem::path(contentDir) / file;
  std::vector<std::string> errors;
  const std::optional<Json> doc = readContentJson(path, &errors);
  return doc ? check(*doc, path.string(), out) : errors;
}

// A table of content kept in the world as a module. Load is
// std::vector<std::string>(const std::string& contentDir, Table* out).
template <class Table>
struct ContentTableModule : Module {
  Table table;
};

// Loads the table into the world (empty when the folder has no such file); on failure the world keeps
// what it had and the errors are returned.
template <class Table, class Load>
std::vector<std::string> installContentTable(World& w, const std::string& contentDir, const char* file,
                                             Load load) {
  auto m = std::make_unique<ContentTableModule<Table>>();
  if (hasContentFile(contentDir, file))
    if (auto errors = load(contentDir, &m->table); !errors.empty()) return errors;
  w.addModule(std::move(m));
  return {};
}

// The world's table; a world without one loads it from its content folder now, logging any errors
// and keeping an empty table then.
template <class Table, class Load>
const Table& contentTable(World& w, const char* file, Load load) {
  if (const auto* m = w.module<ContentTableModule<Table>>()) return m->table;
  auto m = std::make_unique<ContentTableModule<Table>>();
  if (hasContentFile(w.contentDir(), file))
    for (const std::string& e : load(w.contentDir(), &m->table)) w.log().warning(e);
  return w.addModule(std::move(m)).table;
}

}  // namespace rl

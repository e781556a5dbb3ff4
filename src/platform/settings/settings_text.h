// SPDX-License-Identifier: MIT
#pragma once
// The settings file's text and its TOML, for every part of the game that keeps settings in it.
#include <toml++/toml.h>

#include <string>

#include "platform/core/log.h"

namespace rl {

enum class SettingsRead { Missing, Text, Unusable };

// The file's text. Missing quietly; Unusable (with a warning unless quiet) when it is there but
// cannot be read whole. Only a regular file of a sane size is read: a pipe would wait forever, a
// device never end, and the TOML library's recursion stays shallow.
SettingsRead readSettingsText(const std::string& path, Log& log, std::string* text, bool quiet = false);

// Parses text as TOML, first making harmless the letters the library mishandles; on an error, why
// says "path:line:column: what".
bool parseSettingsToml(const std::string& text, toml::table* out, std::string* why, const std::string& path);

// Both of those for a reader of the file: false when there is no path, no usable text, or TOML that
// does not parse (warned as "settings: <why>; using <fallback>").
bool readSettingsToml(const std::string& path, Log& log, toml::table* out, const std::string& fallback);

}  // namespace rl

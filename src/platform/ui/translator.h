// SPDX-License-Identifier: MIT
#pragma once
// The interface's translations. Every text is written in English in the content and the code, and is
// kept so in the game (labels, the console, saved data); the interface asks the translator for the
// words it shows, at the moment it draws them.
//
// A catalogue is a compiled gettext message file (.mo, written by msgfmt from po/<lang>.po). A text is
// looked up whole; when it is not there:
//   - spaces around a text are kept and the text inside them looked up;
//   - numbers in it stand for %d: "MISSION 10" is shown by the entry "MISSION %d", "95%" by "%d%%",
//     the numbers put back in order ("1.50x" is "%d.%dx");
//   - a text of several lines is shown line by line;
//   - an entry ending in %s stands for every text that starts with what comes before it; the rest,
//     cut at ", " and " / ", is shown piece by piece ("also %s" shows "also Fire, Zoom" as "auch
//     Feuer, Zoom");
//   - the beginning of a long entry (a briefing being typed in) shows as much of its translation, by
//     the share of letters.
// Anything else is shown as written.
//
// Texts of the code are marked with platform/core/translatable.h.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/translatable.h"

namespace rl {

// One language the game can show: its gettext code and its own name for itself.
struct Language {
  const char* code;
  const char* name;
};
// English (the texts as written) first.
const std::vector<Language>& shippedLanguages();
const Language* findLanguage(std::string_view code);

// The shipped language a locale list names, in gettext's order: LANGUAGE (a colon-separated list,
// used only when the locale is not C), then LC_ALL, LC_MESSAGES, LANG. "de_DE.UTF-8" names de. English
// when none names a shipped language. `env` reads one variable (null: unset).
std::string systemLanguage(const char* (*env)(const char*));

class Translator {
 public:
  // The messages of a .mo file's bytes; false with *why when they are not one (nothing changes then).
  bool loadCatalogue(std::string_view bytes, std::string* why);
  // Reads <localeDir>/<code>/LC_MESSAGES/ridgeline.mo. English needs no file and clears the catalogue.
  // False with *why when the language is unknown or its file is missing or broken; the translator then
  // shows English.
  bool setLanguage(const std::string& localeDir, const std::string& code, std::string* why);
  const std::string& language() const { return language_; }
  void clear();

  // What the player reads for a source text; the text itself when there is no translation.
  const std::string& shown(const std::string& source);
  bool empty() const { return messages_.empty(); }

 private:
  bool composed(const std::string& source, std::string* out);
  bool withNumbers(const std::string& source, std::string* out);
  bool withPrefix(const std::string& source, std::string* out);
  bool typedIn(const std::string& source, std::string* out);

  std::string language_ = "en";
  std::unordered_map<std::string, std::string> messages_;
  std::vector<std::pair<std::string, std::string>> prefixes_;  // "Some words: " -> "Andere Worte: "
  std::vector<std::pair<std::string, std::string>> long_;      // long entries, sorted by source
  std::unordered_map<std::string, std::string> cache_;         // composed texts already worked out
};

}  // namespace rl

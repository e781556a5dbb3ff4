// SPDX-License-Identifier: MIT
#include "platform/ui/translator.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

namespace rl {

namespace {

constexpr uint32_t kMagic = 0x950412de;
// Ours hold a few hundred messages; this keeps a stray file from filling the memory.
constexpr size_t kMaxCatalogueBytes = 8 << 20;
// Composed texts (scores, timers) change all the time: the cache is started afresh at this size.
constexpr size_t kMaxCached = 4096;
// An entry this long (bytes) may be shown while it is typed in, a letter at a time.
constexpr size_t kLongEntry = 40;

struct MoReader {
  std::string_view bytes;
  bool swap = false;

  bool word(size_t at, uint32_t* out) const {
    if (at > bytes.size() || bytes.size() - at < 4) return false;
    uint32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    if (swap) v = __builtin_bswap32(v);
    *out = v;
    return true;
  }
  // String i of the table at `table`: its length and offset, inside the file and NUL-terminated.
  bool string(uint32_t table, uint32_t i, std::string_view* out) const {
    uint32_t len = 0, off = 0;
    const size_t at = size_t(table) + size_t(i) * 8;
    if (!word(at, &len) || !word(at + 4, &off)) return false;
    if (off > bytes.size() || bytes.size() - off <= len || bytes[size_t(off) + len] != '\0') return false;
    *out = bytes.substr(off, len);
    return true;
  }
};

// The singular of a message: plural forms follow it after a NUL.
std::string_view singular(std::string_view s) {
  return s.substr(0, s.find('\0'));
}

bool endsWithPlaceholder(std::string_view s) {
  if (s.size() < 2 || s.substr(s.size() - 2) != "%s") return false;
  // The percent signs that end before the s: an odd run ends in a placeholder ("%%s" is a percent
  // sign and an s).
  size_t percents = 0;
  for (size_t i = s.size() - 1; i-- > 0 && s[i] == '%';) ++percents;
  return percents % 2 == 1;
}

// Letters (code points) of UTF-8 text, and the text of its first n.
size_t letters(std::string_view s) {
  size_t n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}
std::string firstLetters(std::string_view s, size_t n) {
  size_t i = 0;
  for (size_t seen = 0; i < s.size(); ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && seen++ == n) break;
  return std::string(s.substr(0, i));
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

const std::vector<Language>& shippedLanguages() {
  static const std::vector<Language> v = {{"en", "English"}, {"de", "Deutsch"}};
  return v;
}

const Language* findLanguage(std::string_view code) {
  for (const Language& l : shippedLanguages())
    if (code == l.code) return &l;
  return nullptr;
}

std::string systemLanguage(const char* (*env)(const char*)) {
  auto value = [&](const char* name) -> std::string {
    const char* v = env(name);
    return v ? v : "";
  };
  // The language part of a locale name: "de_AT.UTF-8@euro" -> "de".
  auto languageOf = [](std::string_view locale) -> const Language* {
    const size_t end = locale.find_first_of("_.@");
    return findLanguage(locale.substr(0, end));
  };
  std::string locale;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (locale = value(name); !locale.empty()) break;
  // As gettext: the C locale (also when nothing is set) shows the source texts, whatever LANGUAGE says.
  if (locale.empty() || locale == "C" || locale == "POSIX") return "en";
  std::stringstream list(value("LANGUAGE"));
  for (std::string item; std::getline(list, item, ':');)
    if (const Language* l = languageOf(item)) return l->code;
  if (const Language* l = languageOf(locale)) return l->code;
  return "en";
}

void Translator::clear() {
  language_ = "en";
  messages_.clear();
  prefixes_.clear();
  long_.clear();
  cache_.clear();
}

bool Translator::loadCatalogue(std::string_view bytes, std::string* why) {
  auto refuse = [&](const char* m) {
    if (why) *why = m;
    return false;
  };
  if (bytes.size() > kMaxCatalogueBytes) return refuse("is too large for a message catalogue");
  MoReader r{bytes};
  uint32_t magic = 0, revision = 0, count = 0, originals = 0, translations = 0;
  if (!r.word(0, &magic)) return refuse("is not a message catalogue (too short)");
  if (magic != kMagic) {
    r.swap = true;
    r.word(0, &magic);
    if (magic != kMagic) return refuse("is not a message catalogue (no .mo magic number)");
  }
  if (!r.word(4, &revision) || !r.word(8, &count) || !r.word(12, &originals) || !r.word(16, &translations))
    return refuse("is cut short in its header");
  if ((revision >> 16) > 1) return refuse("is a message catalogue of a revision this game cannot read");
  // Each message needs two table entries of 8 bytes in the file: a count past that is a lie.
  if (count > bytes.size() / 16) return refuse("claims more messages than it holds");
  std::unordered_map<std::string, std::string> messages;
  std::vector<std::pair<std::string, std::string>> prefixes, typed;
  for (uint32_t i = 0; i < count; ++i) {
    std::string_view id, text;
    if (!r.string(originals, i, &id) || !r.string(translations, i, &text))
      return refuse("has a message outside the file");
    id = singular(id);
    text = singular(text);
    // The header (empty id), and messages not translated yet, show the source.
    if (id.empty() || text.empty()) continue;
    // "%s" alone would stand for every text.
    if (id.size() > 2 && endsWithPlaceholder(id) && endsWithPlaceholder(text))
      prefixes.emplace_back(std::string(id.substr(0, id.size() - 2)),
                            std::string(text.substr(0, text.size() - 2)));
    if (id.size() >= kLongEntry) typed.emplace_back(std::string(id), std::string(text));
    messages.emplace(std::string(id), std::string(text));
  }
  std::sort(typed.begin(), typed.end());
  messages_ = std::move(messages);
  prefixes_ = std::move(prefixes);
  long_ = std::move(typed);
  cache_.clear();
  return true;
}

bool Translator::setLanguage(const std::string& localeDir, const std::string& code, std::string* why) {
  auto refuse = [&](std::string m) {
    clear();
    if (why) *why = std::move(m);
    return false;
  };
  if (!findLanguage(code)) return refuse("there is no language \"" + code + "\"");
  if (code == "en") {
    clear();
    return true;
  }
  const std::string path = localeDir + "/" + code + "/LC_MESSAGES/ridgeline.mo";
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return refuse(path + " is missing");
  if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > kMaxCatalogueBytes)
    return refuse(path + " is too large for a message catalogue");
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in && !in.eof()) return refuse(path + " cannot be read");
  std::string bad;
  if (!loadCatalogue(bytes, &bad)) return refuse(path + " " + bad);
  language_ = code;
  return true;
}

const std::string& Translator::shown(const std::string& source) {
  if (messages_.empty() || source.empty()) return source;
  if (auto it = messages_.find(source); it != messages_.end()) return it->second;
  if (auto it = cache_.find(source); it != cache_.end()) return it->second;
  std::string out;
  if (!composed(source, &out)) out = source;
  if (cache_.size() >= kMaxCached) cache_.clear();
  return cache_.emplace(source, std::move(out)).first->second;
}

bool Translator::composed(const std::string& source, std::string* out) {
  if (source.find('\n') != std::string::npos) {
    std::stringstream lines(source);
    bool first = true, any = false;
    for (std::string line; std::getline(lines, line);) {
      const std::string& t = shown(line);
      any = any || t != line;
      *out += (first ? "" : "\n") + t;
      first = false;
    }
    if (source.back() == '\n') *out += '\n';
    return any;
  }
  const size_t begin = source.find_first_not_of(" \t"), end = source.find_last_not_of(" \t");
  if (begin == std::string::npos) return false;
  if (begin > 0 || end + 1 < source.size()) {
    const std::string core = source.substr(begin, end + 1 - begin);
    const std::string& t = shown(core);
    *out = source.substr(0, begin) + t + source.substr(end + 1);
    return t != core;
  }
  if (withNumbers(source, out)) return true;
  if (withPrefix(source, out)) return true;
  return typedIn(source, out);
}

bool Translator::withNumbers(const std::string& source, std::string* out) {
  // Numbers as %d, literal percent signs doubled.
  std::string pattern;
  std::vector<std::string> numbers;
  for (size_t i = 0; i < source.size();) {
    if (isDigit(source[i])) {
      size_t j = i;
      while (j < source.size() && isDigit(source[j])) ++j;
      numbers.push_back(source.substr(i, j - i));
      pattern += "%d";
      i = j;
    } else {
      pattern += source[i] == '%' ? "%%" : std::string(1, source[i]);
      ++i;
    }
  }
  if (numbers.empty()) return false;
  const auto it = messages_.find(pattern);
  if (it == messages_.end()) return false;
  const std::string& t = it->second;
  size_t next = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '%' && i + 1 < t.size() && (t[i + 1] == 'd' || t[i + 1] == '%')) {
      if (t[i + 1] == '%')
        *out += '%';
      else if (next < numbers.size())
        *out += numbers[next++];
      ++i;
    } else {
      *out += t[i];
    }
  }
  return true;
}

bool Translator::withPrefix(const std::string& source, std::string* out) {
  const std::pair<std::string, std::string>* best = nullptr;
  for (const auto& p : prefixes_)
    if (source.starts_with(p.first) && (!best || p.first.size() > best->first.size())) best = &p;
  if (!best) return false;
  *out = best->second;
  const std::string rest = source.substr(best->first.size());
  // The rest piece by piece, cut at ", " and " / " (a list of actions, a pair of controls).
  for (size_t at = 0; at <= rest.size();) {
    const size_t comma = std::min(rest.find(", ", at), rest.find(" / ", at));
    const size_t cut = std::min(comma, rest.size());
    *out += shown(rest.substr(at, cut - at));
    if (cut == rest.size()) break;
    const size_t gap = rest.compare(cut, 2, ", ") == 0 ? 2 : 3;
    *out += rest.substr(cut, gap);
    at = cut + gap;
  }
  return true;
}

bool Translator::typedIn(const std::string& source, std::string* out) {
  const auto at = std::lower_bound(long_.begin(), long_.end(), source,
                                   [](const auto& e, const std::string& s) { return e.first < s; });
  if (at == long_.end() || !at->first.starts_with(source)) return false;
  const size_t typed = letters(source), whole = letters(at->first);
  const size_t shownLetters = (letters(at->second) * typed + whole / 2) / whole;
  *out = firstLetters(at->second, shownLetters);
  return true;
}

}  // namespace rl

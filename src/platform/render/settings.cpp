// The window settings file. No SDL here: the tests read settings headless.
#include <fcntl.h>
#include <sys/stat.h>
#include <toml++/toml.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>

#include "platform/render/window.h"

namespace rl {

std::string defaultSettingsPath() {
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
    return std::string(x) + "/ridgeline/settings.toml";
  if (const char* h = std::getenv("HOME"); h && *h)
    return std::string(h) + "/.config/ridgeline/settings.toml";
  return {};
}

namespace {

// toml++ 3.3 reaches a branch it marks unreachable (undefined behaviour) when it asks whether some
// non-ASCII characters are whitespace: U+00A1..U+0499, U+2D6E..U+3167 but U+3000, U+FB86..U+FEFE.
// None can be part of a setting read here (keys are ASCII; values numbers and booleans), so each
// becomes a letter of the same UTF-8 length that the check handles (U+04A0, U+4E00).
std::string withoutUnsafeLetters(std::string s) {
  auto cont = [&](size_t i) { return i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80; };
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b >= 0xC0 && b < 0xE0 && cont(i + 1)) {
      const char32_t c = (char32_t(b & 0x1F) << 6) | (s[i + 1] & 0x3F);
      if (c >= 0xA1 && c <= 0x499) {
        s[i] = char(0xD2);
        s[i + 1] = char(0xA0);
      }
      i += 2;
    } else if (b >= 0xE0 && b < 0xF0 && cont(i + 1) && cont(i + 2)) {
      const char32_t c = (char32_t(b & 0x0F) << 12) | (char32_t(s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
      if ((c >= 0xA1 && c <= 0x499) || (c >= 0x2D6E && c <= 0x3167 && c != 0x3000) ||
          (c >= 0xFB86 && c <= 0xFEFE)) {
        s[i] = char(0xE4);
        s[i + 1] = char(0xB8);
        s[i + 2] = char(0x80);
      }
      i += 3;
    } else {
      ++i;
    }
  }
  return s;
}

struct Reader {
  const toml::table& root;
  const std::string& path;
  Log& log;

  void warn(const std::string& key, const std::string& why, const std::string& def) {
    log.warning("settings: " + path + ": " + key + " " + why + "; using the default " + def);
  }

  const toml::node* find(const char* section, const char* key) {
    const toml::table* t = root[section].as_table();
    return t ? t->get(key) : nullptr;
  }

  void integer(const char* section, const char* key, int lo, int hi, int& out) {
    const toml::node* n = find(section, key);
    if (!n) return;
    const std::string name = std::string(section) + "." + key;
    auto v = n->value_exact<int64_t>();
    if (!v) return warn(name, "is not a whole number", std::to_string(out));
    if (*v < lo || *v > hi)
      return warn(name,
                  "is " + std::to_string(*v) + ", outside " + std::to_string(lo) + ".." + std::to_string(hi),
                  std::to_string(out));
    out = static_cast<int>(*v);
  }

  void boolean(const char* section, const char* key, bool& out) {
    const toml::node* n = find(section, key);
    if (!n) return;
    auto v = n->value_exact<bool>();
    if (!v) return warn(std::string(section) + "." + key, "is not true or false", out ? "true" : "false");
    out = *v;
  }

  void number(const char* section, const char* key, double lo, double hi, float& out) {
    const toml::node* n = find(section, key);
    if (!n) return;
    const std::string name = std::string(section) + "." + key;
    std::ostringstream def;
    def << out;
    // Integers are numbers too (volume = 1).
    std::optional<double> v;
    if (n->is_floating_point() || n->is_integer()) v = n->value<double>();
    if (!v) return warn(name, "is not a number", def.str());
    if (!(*v >= lo && *v <= hi)) {
      std::ostringstream why;
      why << "is " << *v << ", outside " << lo << ".." << hi;
      return warn(name, why.str(), def.str());
    }
    out = static_cast<float>(*v);
  }

  // Misspelt keys in our own sections would otherwise be ignored without a word.
  void unknownKeys(const char* section, std::initializer_list<const char*> known) {
    const toml::node_view<const toml::node> node = root[section];
    if (!node) return;
    const toml::table* t = node.as_table();
    if (!t) {
      log.warning("settings: " + path + ": " + section + " is not a section; using the defaults for it");
      return;
    }
    for (const auto& [k, v] : *t) {
      bool ok = false;
      for (const char* n : known) ok = ok || k.str() == n;
      if (!ok) log.warning("settings: " + path + ": unknown setting " + section + "." + std::string(k.str()));
    }
  }
};

// The TOML library recurses once per level of a dotted key or nested value, so a large hostile file
// could exhaust the stack; ours is a few lines, and this size keeps the nesting far below that.
constexpr long long kMaxSettingsBytes = 16 << 10;

// The file's text, or nothing (with a warning unless the file is simply missing). Only a regular file
// of a sane size is read: a pipe would wait forever, a device would never end.
std::optional<std::string> readSettingsText(const std::string& path, Log& log) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT)
      log.warning("settings: " + path + ": cannot be read (" + std::strerror(errno) +
                  "); using the defaults");
    return std::nullopt;
  }
  std::optional<std::string> text;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    log.warning("settings: " + path + ": not a regular file; using the defaults");
  } else if (st.st_size > kMaxSettingsBytes) {
    log.warning("settings: " + path + ": larger than " + std::to_string(kMaxSettingsBytes) +
                " bytes; using the defaults");
  } else {
    text.emplace();
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0 && text->size() <= static_cast<size_t>(kMaxSettingsBytes))
      text->append(buf, static_cast<size_t>(n));
    if (n < 0) {
      log.warning("settings: " + path + ": cannot be read (" + std::strerror(errno) +
                  "); using the defaults");
      text.reset();
    }
  }
  ::close(fd);
  return text;
}

}  // namespace

WindowOptions loadWindowSettings(const std::string& path, Log& log) {
  WindowOptions o;
  if (path.empty()) return o;
  const std::optional<std::string> text = readSettingsText(path, log);
  if (!text) return o;
  toml::table root;
  try {
    root = toml::parse(withoutUnsafeLetters(*text), path);
  } catch (const toml::parse_error& e) {
    const auto& where = e.source().begin;
    log.warning("settings: " + path + ":" + std::to_string(where.line) + ":" + std::to_string(where.column) +
                ": " + std::string(e.description()) + "; using the defaults");
    return o;
  }
  Reader r{root, path, log};
  r.unknownKeys("window", {"width", "height", "fullscreen", "vsync"});
  r.unknownKeys("controls", {"mouse_sensitivity"});
  r.unknownKeys("audio", {"master_volume"});
  r.integer("window", "width", 320, 16384, o.width);
  r.integer("window", "height", 200, 16384, o.height);
  r.boolean("window", "fullscreen", o.fullscreen);
  r.boolean("window", "vsync", o.vsync);
  r.number("controls", "mouse_sensitivity", 0.01, 20, o.mouseSensitivity);
  r.number("audio", "master_volume", 0, 1, o.masterVolume);
  return o;
}

}  // namespace rl

// SPDX-License-Identifier: MIT
#include "platform/ui/font.h"

#include <fontconfig/fontconfig.h>
#include <stb_truetype.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

namespace rl {

const char* const kShippedUiFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

namespace {

// Font files are a few megabytes; this keeps a stray file from filling the memory.
constexpr long long kMaxFontBytes = 64ll << 20;

// The next code point of UTF-8 text at *i (a broken byte counts as one, shown as a missing glyph).
char32_t nextCodePoint(std::string_view s, size_t* i) {
  const auto b = static_cast<unsigned char>(s[*i]);
  const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
  char32_t c = extra == 3 ? b & 0x07 : extra == 2 ? b & 0x0F : extra == 1 ? b & 0x1F : b;
  size_t j = *i + 1;
  for (int k = 0; k < extra; ++k, ++j) {
    if (j >= s.size() || (static_cast<unsigned char>(s[j]) & 0xC0) != 0x80) {
      ++*i;
      return 0xFFFD;
    }
    c = (c << 6) | (static_cast<unsigned char>(s[j]) & 0x3F);
  }
  *i = j;
  return c;
}

std::string_view trimmedSpaces(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

std::string interfaceFontFile(const std::string& language) {
  std::string found;
  if (FcConfig* config = FcInitLoadConfigAndFonts()) {
    const std::string query = "DejaVu Sans:lang=" + language;
    if (FcPattern* want = FcNameParse(reinterpret_cast<const FcChar8*>(query.c_str()))) {
      FcConfigSubstitute(config, want, FcMatchPattern);
      FcDefaultSubstitute(want);
      FcResult result = FcResultNoMatch;
      if (FcPattern* got = FcFontMatch(config, want, &result)) {
        FcChar8* file = nullptr;
        FcLangSet* langs = nullptr;
        const bool covers = FcPatternGetLangSet(got, FC_LANG, 0, &langs) == FcResultMatch &&
                            FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>(language.c_str())) !=
                                FcLangDifferentLang;
        if (covers && FcPatternGetString(got, FC_FILE, 0, &file) == FcResultMatch && file) {
          found = reinterpret_cast<const char*>(file);
          // The window's font loader reads TrueType files only.
          if (!found.ends_with(".ttf")) found.clear();
        }
        FcPatternDestroy(got);
      }
      FcPatternDestroy(want);
    }
    FcConfigDestroy(config);
  }
  return found.empty() ? kShippedUiFont : found;
}

struct FontMetrics::Impl {
  std::string bytes;
  stbtt_fontinfo info{};
  bool ok = false;
};

FontMetrics::FontMetrics() : impl_(std::make_unique<Impl>()) {}
FontMetrics::~FontMetrics() = default;

bool FontMetrics::loaded() const {
  return impl_->ok;
}

bool FontMetrics::load(const std::string& path, std::string* why) {
  auto refuse = [&](std::string m) {
    impl_->ok = false;
    if (why) *why = path + ": " + std::move(m);
    return false;
  };
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return refuse("no such font file");
  if (st.st_size > kMaxFontBytes) return refuse("too large for a font");
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in && !in.eof()) return refuse("cannot be read");
  impl_->bytes = std::move(bytes);
  const auto* data = reinterpret_cast<const unsigned char*>(impl_->bytes.data());
  const int offset = stbtt_GetFontOffsetForIndex(data, 0);
  // The library reads tables where the file's header says they are, unchecked: only a file that
  // starts like a font is given to it.
  if (impl_->bytes.size() < 12 || offset < 0 || !stbtt_InitFont(&impl_->info, data, offset))
    return refuse("not a TrueType font");
  impl_->ok = true;
  return true;
}

bool FontMetrics::covers(std::string_view text, std::string* missing) const {
  if (!impl_->ok) return false;
  for (size_t i = 0; i < text.size();) {
    const size_t at = i;
    const char32_t c = nextCodePoint(text, &i);
    if (c == '\n' || c == ' ') continue;
    if (stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(c)) == 0) {
      if (missing) *missing = std::string(text.substr(at, i - at));
      return false;
    }
  }
  return true;
}

float FontMetrics::lineWidth(std::string_view line, float size) const {
  if (!impl_->ok || size <= 0) return 0;
  int advance = 0;
  for (size_t i = 0; i < line.size();) {
    int a = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&impl_->info, static_cast<int>(nextCodePoint(line, &i)), &a, &bearing);
    advance += a;
  }
  return static_cast<float>(advance) * stbtt_ScaleForPixelHeight(&impl_->info, size);
}

std::vector<std::string> FontMetrics::lines(std::string_view text, float size, float wrapWidth) const {
  std::vector<std::string> out;
  for (size_t start = 0; start <= text.size();) {
    const size_t nl = std::min(text.find('\n', start), text.size());
    const std::string_view line = text.substr(start, nl - start);
    if (wrapWidth <= 0) {
      out.emplace_back(trimmedSpaces(line));
    } else {
      std::string current;
      std::istringstream words{std::string(line)};
      bool any = false;
      for (std::string word; words >> word;) {
        const std::string longer = current.empty() ? word : current + " " + word;
        if (!current.empty() && lineWidth(longer, size) > wrapWidth) {
          out.push_back(current);
          current = word;
        } else {
          current = longer;
        }
        any = true;
      }
      if (any || line.empty()) out.push_back(current);
    }
    if (nl == text.size()) break;
    start = nl + 1;
  }
  return out;
}

bool FontMetrics::fits(const DrawItem& item, std::string* why) const {
  constexpr float kSlack = 0.5f;
  const std::vector<std::string> shown = lines(item.text, item.fontSize, item.wrapWidth);
  std::ostringstream m;
  for (const std::string& l : shown)
    if (const float wide = lineWidth(l, item.fontSize); wide > item.rect.w + kSlack) {
      m << "\"" << l << "\" is " << std::lround(wide) << " px wide in a " << std::lround(item.rect.w)
        << " px box";
      if (why) *why = m.str();
      return false;
    }
  const float tall = item.fontSize * static_cast<float>(shown.size());
  if (tall > item.rect.h + kSlack) {
    m << shown.size() << " lines of " << std::lround(item.fontSize) << " px are " << std::lround(tall)
      << " px tall in a " << std::lround(item.rect.h) << " px box";
    if (why) *why = m.str();
    return false;
  }
  return true;
}

}  // namespace rl

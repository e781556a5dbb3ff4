// SPDX-License-Identifier: MIT
#pragma once
// The interface's font: which file it comes from, and how wide its text is, headless, to the pixel
// the window draws it (each glyph's advance at the size, the line height the size itself, as the
// window's text drawing does).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/ui.h"

namespace rl {

// The shipped DejaVu Sans, where the font package puts it.
extern const char* const kShippedUiFont;

// A sans-serif font file that covers the language (a gettext code), as fontconfig finds it, preferring
// DejaVu Sans; the shipped DejaVu Sans when fontconfig finds none that covers it.
std::string interfaceFontFile(const std::string& language);

class FontMetrics {
 public:
  FontMetrics();
  ~FontMetrics();
  FontMetrics(const FontMetrics&) = delete;
  FontMetrics& operator=(const FontMetrics&) = delete;

  // Reads a TrueType file; false with *why when it is missing or not a font.
  bool load(const std::string& path, std::string* why);
  bool loaded() const;
  // Whether the font has a glyph for every letter of the UTF-8 text (spaces and line breaks aside).
  bool covers(std::string_view text, std::string* missing = nullptr) const;
  // Pixels one line of UTF-8 text takes at a font size in pixels (no line breaks in it).
  float lineWidth(std::string_view line, float size) const;
  // The lines the window shows for a text: broken at '\n' and, with wrapWidth > 0, before the word
  // that would pass it (a word wider than it alone on its line); spaces at the ends of a line dropped.
  std::vector<std::string> lines(std::string_view text, float size, float wrapWidth) const;
  // Whether a text item's lines lie inside its rectangle (half a pixel of slack): each line no wider,
  // all of them no taller. False with where it overflows in *why.
  bool fits(const DrawItem& item, std::string* why) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace rl

// SPDX-License-Identifier: MIT
// The interface font, headless: the file for a language, its glyphs, and the width and lines of text
// as the window lays them out.
#include "platform/ui/font.h"

#include <gtest/gtest.h>

#include <string>

namespace rl {
namespace {

// Measures text with the real interface font and checks glyph cover, line widths, line breaking
// and the fit of a text in its box. SetUp loads the German font anew for each test, and a failed
// load there is fatal, so the test body does not run. Expected widths are mostly taken from
// lineWidth itself, which keeps the tests free of the font's own measures. The last test stands
// apart with an unloaded FontMetrics, to see what refused files leave behind.
class FontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(font.load(interfaceFontFile("de"), &why)) << why;
  }
  FontMetrics font;
};

TEST_F(FontTest, TheFontForGermanHasItsLetters) {
  std::string missing;
  EXPECT_TRUE(font.covers("äöüÄÖÜß éèàç „“ – …", &missing)) << missing;
  EXPECT_FALSE(font.covers("Kanji 漢字", &missing)) << "Chinese letters are no glyphs of DejaVu Sans";
  // Only the first character without a glyph is reported, as a whole UTF-8 character, though 字 is
  // missing as well.
  EXPECT_EQ(missing, "漢");
}

TEST_F(FontTest, WidthsGrowWithTheTextAndTheSize) {
  const float w = font.lineWidth("W", 20);
  EXPECT_GT(w, 5);
  EXPECT_FLOAT_EQ(font.lineWidth("WW", 20), 2 * w);
  EXPECT_FLOAT_EQ(font.lineWidth("W", 40), 2 * w);
  EXPECT_GT(font.lineWidth("Ü", 20), 0) << "a letter of two bytes is one glyph";
  EXPECT_FLOAT_EQ(font.lineWidth("Ü", 20), font.lineWidth("U", 20));
  // This is the first byte of a two-byte letter with the second cut off. It must still be given a
  // width.
  EXPECT_GT(font.lineWidth("\xC3", 20), 0) << "a broken byte still takes room";
}

TEST_F(FontTest, LinesBreakAtLineBreaksAndBeforeTheWordThatPassesTheWidth) {
  const float two = font.lineWidth("aaa bbb", 20);
  // The extra pixel keeps rounding from breaking the line too early: "aaa bbb" fits, and " ccc"
  // would pass the width.
  EXPECT_EQ(font.lines("aaa bbb ccc", 20, two + 1), (std::vector<std::string>{"aaa bbb", "ccc"}));
  // A width of 0 means no wrapping. Line breaks in the text still count, an empty line is kept and
  // the space at a line's end is dropped.
  EXPECT_EQ(font.lines("aaa bbb ccc", 20, 0), (std::vector<std::string>{"aaa bbb ccc"}));
  EXPECT_EQ(font.lines("aaa\n\nbbb ", 20, 0), (std::vector<std::string>{"aaa", "", "bbb"}));
  // A word wider than the box is left whole on its own line, with no empty line before it.
  EXPECT_EQ(font.lines("longerthanthebox b", 20, 10), (std::vector<std::string>{"longerthanthebox", "b"}));
}

TEST_F(FontTest, ATextFitsWhenEveryLineIsNoWiderAndAllNoTallerThanItsBox) {
  DrawItem d;
  d.kind = DrawKind::Text;
  d.fontSize = 20;
  const float w = font.lineWidth("SPIELEN", 20);
  struct Case {
    std::string text;
    Rect rect;
    float wrap;
    bool fits;
  } cases[] = {
      {"SPIELEN", {0, 0, w + 0.4f, 20}, 0, true},
      {"SPIELEN", {0, 0, w - 2, 20}, 0, false},
      {"SPIELEN\nSPIELEN", {0, 0, w + 1, 30}, 0, false},
      {"SPIELEN\nSPIELEN", {0, 0, w + 1, 40}, 0, true},
      {"SPIELEN SPIELEN", {0, 0, w + 1, 40}, w + 1, true},
      {"SPIELEN SPIELEN SPIELEN", {0, 0, w + 1, 40}, w + 1, false},
  };
  // At size 20 two lines are too tall for 30 but fit in 40. Wrapped at w + 1, each word takes a
  // line, so two words fit in 40 and three do not. A reason must be given exactly when the text
  // does not fit.
  for (const Case& c : cases) {
    d.text = c.text;
    d.rect = c.rect;
    d.wrapWidth = c.wrap;
    std::string why;
    EXPECT_EQ(font.fits(d, &why), c.fits) << c.text << " in " << c.rect.w << "x" << c.rect.h;
    EXPECT_EQ(why.empty(), c.fits) << why;
  }
}

TEST(Font, AFileThatIsNoFontIsRefused) {
  FontMetrics f;
  std::string why;
  EXPECT_FALSE(f.load("/nonexistent.ttf", &why));
  EXPECT_FALSE(why.empty());
  EXPECT_FALSE(f.load(RL_SOURCE_DIR "/content/missions.json", &why));
  EXPECT_NE(why.find("not a TrueType font"), std::string::npos) << why;
  EXPECT_FALSE(f.loaded());
  // After both refusals the font is still unloaded, and measuring with it gives 0.
  EXPECT_EQ(f.lineWidth("W", 20), 0);
}

}  // namespace
}  // namespace rl

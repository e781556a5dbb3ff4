// SPDX-License-Identifier: MIT
// Outside text in log and error lines: what stays, what is escaped, and that escaping twice changes nothing.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/json_read.h"
#include "platform/core/log.h"

namespace rl {
namespace {

TEST(Printable, KeepsPrintableTextAndEscapesControlsAndStrayBytes) {
  const struct {
    const char* what;
    std::string in, out;
  } cases[] = {
      {"plain text", "Game Play: 3 enemies", "Game Play: 3 enemies"},
      {"UTF-8 letters stay", "Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xaf",
       "Caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xaf"},
      {"controls", std::string("a\nb\x1b\x7f\0c", 7), "a\\x0Ab\\x1B\\x7F\\x00c"},
      {"a lone lead byte, and one cut short at the end", "A\xc3 B\xe2\x82", "A\\xC3 B\\xE2\\x82"},
      {"a continuation byte alone", "\x80x", "\\x80x"},
      {"bytes never in UTF-8", "\xff\xfe\xc0\xc1", "\\xFF\\xFE\\xC0\\xC1"},
      {"an overlong slash", "\xe0\x80\xaf", "\\xE0\\x80\\xAF"},
      {"a surrogate", "\xed\xa0\x80", "\\xED\\xA0\\x80"},
      {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
      {"a C1 control written in UTF-8", "\xc2\x85!", "\\xC2\\x85!"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(printable(c.in), c.out) << c.what;
    EXPECT_EQ(printable(printable(c.in)), printable(c.in)) << c.what;
  }
  EXPECT_EQ(printableLines("line \xff\nnext\x07\n"), "line \\xFF\nnext\\x07\n");
}

TEST(Printable, ContentErrorsEscapeTheFilesText) {
  EXPECT_EQ(fileError("scenes/a.json", "/objects/0/na\x01me", "unknown key \"na\x01me\xff\""),
            "scenes/a.json: /objects/0/na\\x01me: unknown key \"na\\x01me\\xFF\"");
}

TEST(ParseJson, AKeyGivenTwiceIsAnErrorAtItsPointer) {
  const struct {
    const char* text;
    const char* pointer;  // nullptr: parses
  } cases[] = {
      {R"({"a": 1, "a": 2})", "/a"},
      {R"({"list": [{"x": 1}, {"y": [], "y": {}}]})", "/list/1/y"},
      {R"({"a~b/c": 1, "a~b/c": 1})", "/a~0b~1c"},
      {R"({"a": {"b": 1}, "b": {"a": 1}})", nullptr},
      {R"([{"a": 1}, {"a": 1}])", nullptr},
  };
  for (const auto& c : cases) {
    JsonError err;
    const auto j = parseJson(c.text, &err);
    if (!c.pointer) {
      EXPECT_TRUE(j) << c.text << ": " << err.what;
      continue;
    }
    EXPECT_FALSE(j) << c.text;
    EXPECT_EQ(err.pointer, c.pointer) << c.text;
    EXPECT_NE(err.what.find("given twice"), std::string::npos) << err.what;
  }
}

}  // namespace
}  // namespace rl

// SPDX-License-Identifier: MIT
// The console's words, printed values and comparisons.
#include <gtest/gtest.h>

#include "app/console.h"
#include "support/case_names.h"

namespace rl {
namespace {

struct SplitCase {
  const char* line;
  std::vector<std::string> words;
  std::vector<bool> quoted;  // empty: none quoted
};

void PrintTo(const SplitCase& c, std::ostream* os) {
  *os << c.line;
}

class SplitWords : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitWords, Words) {
  const SplitCase& c = GetParam();
  std::string err;
  auto got = splitWords(c.line, &err);
  ASSERT_TRUE(got) << err;
  ASSERT_EQ(got->size(), c.words.size());
  for (size_t i = 0; i < c.words.size(); ++i) {
    EXPECT_EQ((*got)[i].text, c.words[i]) << "word " << i;
    const bool q = c.quoted.empty() ? false : c.quoted[i];
    EXPECT_EQ((*got)[i].quoted, q) << "word " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SplitWords,
    ::testing::Values(SplitCase{"open 0", {"open", "0"}, {}},
                      SplitCase{"  get \t Player   Probe.pings  ", {"get", "Player", "Probe.pings"}, {}},
                      SplitCase{"active \"Game Play\"", {"active", "Game Play"}, {false, true}},
                      // Quoted text joins the text around it into one word.
                      SplitCase{"call \"Hands+RPG(fbx)\":Gun.Fire 2",
                                {"call", "Hands+RPG(fbx):Gun.Fire", "2"},
                                {false, true, false}},
                      SplitCase{R"(set Sign Label.text "say \"hi\" \\o/")",
                                {"set", "Sign", "Label.text", R"(say "hi" \o/)"},
                                {false, false, false, true}},
                      // An empty quoted word is still a word (a string compared against "").
                      SplitCase{"expect get A T.s == \"\"",
                                {"expect", "get", "A", "T.s", "==", ""},
                                {false, false, false, false, false, true}},
                      SplitCase{
                          "expect x \"==\" ==", {"expect", "x", "==", "=="}, {false, false, true, false}},
                      SplitCase{"", {}, {}}),
    ::rl::test::ByPrint());

TEST(SplitWords, UnterminatedQuoteIsAnErrorNamingTheColumn) {
  std::string err;
  EXPECT_FALSE(splitWords("active \"Game Play", &err));
  EXPECT_NE(err.find("column 8"), std::string::npos) << err;
}

struct FormatCase {
  const char* what;
  Json value;
  ValueType type;
  const char* printed;
};

void PrintTo(const FormatCase& c, std::ostream* os) {
  *os << c.what;
}

class FormatValue : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatValue, Printed) {
  EXPECT_EQ(formatValue(GetParam().value, GetParam().type), GetParam().printed);
}

INSTANTIATE_TEST_SUITE_P(
    Values, FormatValue,
    ::testing::Values(
        // A float field widened to double must not print as 0.10000000149011612.
        FormatCase{"float", ValueTraits<float>::write(0.1f), ValueTraits<float>::type(), "0.1"},
        FormatCase{"whole float", ValueTraits<float>::write(2.0f), ValueTraits<float>::type(), "2"},
        FormatCase{"int", ValueTraits<int>::write(-7), ValueTraits<int>::type(), "-7"},
        FormatCase{"string bare", ValueTraits<std::string>::write("Game Play"),
                   ValueTraits<std::string>::type(), "Game Play"},
        FormatCase{"vector", ValueTraits<Vec3>::write(Vec3(1, 0.5f, 0.1f)), ValueTraits<Vec3>::type(),
                   "[1,0.5,0.1]"},
        FormatCase{"strings in arrays stay quoted", Json::array({"a", "b c"}),
                   ValueTraits<std::vector<std::string>>::type(), R"(["a","b c"])"},
        FormatCase{"bool", Json(true), ValueTraits<bool>::type(), "true"},
        FormatCase{"empty reference", Json(nullptr), ValueTraits<Ref<SceneObject>>::type(), "null"},
        FormatCase{"binding", Json{{"arg", 2}, {"op", "Mode"}, {"target", "Canvas/Menu"}},
                   ValueTraits<Binding>::type(), R"({"arg":2,"op":"Mode","target":"Canvas/Menu"})"}),
    [](const auto& info) {
      std::string n = info.param.what;
      for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

struct CompareCase {
  const char* actual;
  const char* op;
  const char* expected;
  bool result;
};

void PrintTo(const CompareCase& c, std::ostream* os) {
  *os << c.actual << " " << c.op << " " << c.expected;
}

class CompareValues : public ::testing::TestWithParam<CompareCase> {};

TEST_P(CompareValues, Result) {
  const CompareCase& c = GetParam();
  auto r = compareValues(c.actual, c.op, c.expected);
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, c.result) << c.actual << " " << c.op << " " << c.expected;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompareValues,
    ::testing::Values(CompareCase{"3", "==", "3.0", true},
                      // Sums of frame times are not exact.
                      CompareCase{"0.05000000000000001", "==", "0.05", true},
                      CompareCase{"0.051", "==", "0.05", false},
                      // As text "10" < "9"; as numbers it is not.
                      CompareCase{"10", ">", "9", true}, CompareCase{"10", "<", "9", false},
                      CompareCase{"1e3", "==", "1000", true}, CompareCase{"2", "<", "2", false},
                      CompareCase{"2", "<=", "2", true}, CompareCase{"2", ">=", "2.0000001", true},
                      CompareCase{"-1", "!=", "1", true}, CompareCase{"Game Play", "==", "Game Play", true},
                      CompareCase{"Game Play", "!=", "Game", true}, CompareCase{"abc", "<", "abd", true},
                      CompareCase{"true", "==", "1", false}, CompareCase{"", "==", "", true},
                      CompareCase{"[1,2,3]", "==", "[1, 2, 3]", true},
                      CompareCase{"[1,0.5,0.1]", "==", "[1, 0.5, 0.10000000149]", true},
                      CompareCase{"[1,2,3]", "==", "[1, 2]", false},
                      CompareCase{"[1,2,3]", "!=", "[1, 2, 4]", true}),
    ::rl::test::ByPrint());

// An expect line can hold anything: arrays nested 200,000 deep compare as text (unequal here), without
// recursing through them.
TEST(CompareValues, DeeplyNestedArraysCompareWithoutRecursion) {
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  const std::string deepOne = std::string(200000, '[') + "1" + std::string(200000, ']');
  EXPECT_EQ(compareValues(deep, "==", deepOne), false);
  EXPECT_EQ(compareValues(deep, "==", deep), true);
  EXPECT_EQ(compareValues("[[1,2],[3]]", "==", "[[1, 2], [3.0000001]]"), true)
      << "shallow values still parse";
}

TEST(CompareValues, UnknownOperatorIsNoAnswer) {
  EXPECT_FALSE(compareValues("1", "=", "1"));
}

}  // namespace
}  // namespace rl

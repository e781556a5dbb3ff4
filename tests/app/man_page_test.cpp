// SPDX-License-Identifier: MIT
// The man page and --help come from one option table: every option --help lists is in the page,
// with the sections a player looks for.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "app/options.h"
#include "app/setup.h"

namespace rl {
namespace {

std::string help() {
  const char* argv[] = {"ridgeline", "--help"};
  std::ostringstream out, err;
  int status = -1;
  EXPECT_FALSE(parseOptions(2, argv, out, err, &status));
  EXPECT_EQ(status, 0);
  return out.str();
}

// "--frame-time" as roff writes it.
std::string inRoff(const std::string& option) {
  std::string out;
  for (char c : option) out += c == '-' ? std::string("\\-") : std::string(1, c);
  return out;
}

TEST(ManPage, ListsEveryOptionOfTheHelp) {
  const std::string text = help(), page = manPage();
  const std::regex option("(^|[ ,])(--[a-z][a-z-]*)");
  int seen = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it) {
    const std::string name = (*it)[2];
    ++seen;
    EXPECT_NE(page.find("\\fB" + inRoff(name) + "\\fR"), std::string::npos)
        << name << " is in --help, not the page";
  }
  EXPECT_GT(seen, 10) << text;
  // A range is said in words once, not again by the parser's own note after the value's name.
  EXPECT_EQ(text.find(":INT"), std::string::npos) << text;
  EXPECT_EQ(page.find(":INT"), std::string::npos);
  EXPECT_EQ(page.find("list\\-commands\\-markdown"), std::string::npos)
      << "the build's own tools stay hidden";
  EXPECT_EQ(page.find("man\\-page"), std::string::npos);
}

TEST(ManPage, HasTheSectionsOfAGamesPage) {
  const std::string page = manPage();
  EXPECT_EQ(page.rfind(".TH RIDGELINE 6 ", 0), 0u) << page.substr(0, 80);
  size_t at = 0;
  for (const char* section : {".SH NAME", ".SH SYNOPSIS", ".SH DESCRIPTION", ".SH OPTIONS", ".SH FILES",
                              ".SH ENVIRONMENT", ".SH EXIT STATUS"}) {
    const size_t found = page.find(std::string("\n") + section + "\n", at);
    ASSERT_NE(found, std::string::npos) << section << " missing or out of order";
    at = found + 1;
  }
  for (const auto& table : {helpFiles(), helpEnvironment(), helpExitStatus()})
    for (const HelpEntry& e : table)
      EXPECT_NE(page.find(".B " + inRoff(e.name) + "\n"), std::string::npos) << e.name;
}

TEST(ManPage, NoLineStartsWithAStrayControlCharacter) {
  // A text line that starts with "." or "'" would be read as a request and vanish.
  std::istringstream in(manPage());
  std::string line;
  const std::regex request(R"(^\.(TH|SH|TP|B|PP|br)( |$))");
  while (std::getline(in, line)) {
    if (line.empty() || (line[0] != '.' && line[0] != '\'')) continue;
    EXPECT_TRUE(std::regex_search(line, request)) << line;
  }
}

}  // namespace
}  // namespace rl

// SPDX-License-Identifier: MIT
#pragma once
// Readable names for the cases of parameterized suites, so that CTest lists and a failure names the
// case ("Layout/stretched_both_ways") instead of a byte dump of the parameter. Each table row type
// gets a PrintTo that prints its label; ByPrint turns that label into the case's name.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace rl::test {

// Letters and digits kept, every other run of characters one '_'. *lossy is set when a character
// other than the ordinary punctuation of a label (space . , : ( )) was dropped, so that two labels
// might meet in one name.
inline std::string caseName(std::string_view label, bool* lossy = nullptr) {
  std::string n;
  bool gap = false;
  for (char ch : label) {
    const bool keep = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
    if (!keep) {
      if (lossy && std::string_view(" .,:()").find(ch) == std::string_view::npos) *lossy = true;
      gap = !n.empty();
      continue;
    }
    if (gap) n += '_';
    gap = false;
    n += ch;
  }
  return n;
}

// The name generator for INSTANTIATE_TEST_SUITE_P: the row's printed label; the row's index is added
// when the label lost characters or is empty, which keeps every name unique.
struct ByPrint {
  template <class P>
  std::string operator()(const ::testing::TestParamInfo<P>& info) const {
    bool lossy = false;
    std::string n = caseName(::testing::PrintToString(info.param), &lossy);
    if (n.empty() || lossy) n += (n.empty() ? "case" : "_") + std::to_string(info.index);
    return n;
  }
};

}  // namespace rl::test

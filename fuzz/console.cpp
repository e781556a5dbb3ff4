// SPDX-License-Identifier: MIT
// The console's line parser: each line split into words, and the words compared as expect compares
// them (numbers, JSON arrays and objects, strings).
#include "app/console.h"
#include "fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view all = rl::fuzz::text(data, size);
  while (!all.empty()) {
    const size_t end = all.find('\n');
    const std::string_view line = all.substr(0, end);
    all.remove_prefix(end == std::string_view::npos ? all.size() : end + 1);
    std::string error;
    auto words = rl::splitWords(line, &error);
    if (!words) continue;
    for (size_t i = 0; i + 2 < words->size(); ++i)
      rl::compareValues((*words)[i].text, (*words)[i + 1].text, (*words)[i + 2].text);
  }
  return 0;
}

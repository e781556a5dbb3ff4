// SPDX-License-Identifier: MIT
// The in-memory log keeps a window of the newest lines and counts them all, so a long run that logs
// keeps a fixed amount of memory; reads see exactly the lines still kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/log.h"

namespace rl {
namespace {

std::vector<std::string> texts(const std::vector<LogLine>& lines) {
  std::vector<std::string> out;
  for (const LogLine& l : lines) out.push_back(l.text);
  return out;
}

TEST(LogWindow, KeepsTheNewestLinesAndTakesOnlyWhatCameSince) {
  auto sink = std::make_shared<MemoryLogSink>(4);
  Log log;
  log.addSink(sink);
  for (int i = 0; i < 10; ++i)
    log.write(i % 2 ? LogLevel::Warning : LogLevel::Info, "line " + std::to_string(i));
  EXPECT_EQ(sink->written(), 10u);
  EXPECT_EQ(texts(sink->lines()), (std::vector<std::string>{"line 6", "line 7", "line 8", "line 9"}));
  EXPECT_EQ(sink->lines()[1].level, LogLevel::Warning);
  EXPECT_FALSE(sink->contains("line 5")) << "overwritten";
  EXPECT_TRUE(sink->contains("line 8"));

  EXPECT_EQ(texts(sink->take()), (std::vector<std::string>{"line 6", "line 7", "line 8", "line 9"}));
  EXPECT_TRUE(sink->take().empty());
  log.info("a longer line than any before it, so its slot must grow");
  log.info("short");
  EXPECT_EQ(texts(sink->take()),
            (std::vector<std::string>{"a longer line than any before it, so its slot must grow", "short"}));
  EXPECT_EQ(texts(sink->lines()),
            (std::vector<std::string>{"line 8", "line 9",
                                      "a longer line than any before it, so its slot must grow", "short"}));
}

}  // namespace
}  // namespace rl

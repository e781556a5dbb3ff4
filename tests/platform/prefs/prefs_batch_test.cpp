// SPDX-License-Identifier: MIT
// Several keys written as one: another connection sees all of them or none, and a batch that cannot be
// written is kept and saved whole later.
#include "prefs_fixtures.h"

namespace rl {
namespace {

using namespace prefs_test;

TEST(PrefsBatch, AnotherConnectionSeesTheWholeBatchInOneCommit) {
  ScratchDir dir;
  CapturedLog log;
  const std::string path = dir.path("prefs.db");
  auto p = Prefs::open(path, log.log);
  p->setInt("Score", 3000);
  RawDb other(path);
  const long long before = other.dataVersion();
  p->setInts({{"Score", 600}, {"ASniperPurchased", 1}});
  EXPECT_EQ(other.value("Score"), 600);
  EXPECT_EQ(other.value("ASniperPurchased"), 1);
  EXPECT_EQ(p->getInt("Score"), 600);
  EXPECT_EQ(p->getInt("ASniperPurchased"), 1);
  EXPECT_EQ(other.dataVersion(), before + 1) << "the batch took more than one commit";

  p->setInts({{"Score", 600}, {"ASniperPurchased", 1}});
  EXPECT_EQ(other.dataVersion(), before + 1) << "an unchanged batch was written again";
  EXPECT_TRUE(log.sink->lines().empty()) << log.sink->lines()[0].text;
}

// With another program holding the write lock the batch fails whole: neither row reaches the file, the
// game goes on with both values, and the next write that can reach the file saves both together.
TEST(PrefsBatch, AFailedBatchLeavesNeitherRowAndIsSavedWhole) {
  ScratchDir dir;
  CapturedLog log;
  const std::string path = dir.path("prefs.db");
  auto p = Prefs::open(path, log.log);
  p->setInts({{"Score", 3000}, {"DragonSniperPurchased", 0}});
  RawDb other(path);
  other.exec("BEGIN IMMEDIATE");
  p->setInts({{"Score", 0}, {"DragonSniperPurchased", 1}});
  other.exec("COMMIT");
  EXPECT_EQ(log.at(LogLevel::Error).size(), 1u);
  EXPECT_EQ(other.value("Score"), 3000);
  EXPECT_EQ(other.value("DragonSniperPurchased"), 0);
  EXPECT_EQ(p->getInt("Score"), 0);
  EXPECT_EQ(p->getInt("DragonSniperPurchased"), 1);

  const long long before = other.dataVersion();
  p->flush();
  EXPECT_EQ(other.value("Score"), 0);
  EXPECT_EQ(other.value("DragonSniperPurchased"), 1);
  EXPECT_GT(other.dataVersion(), before);
}

TEST(PrefsBatch, InMemoryStoreTakesTheBatchToo) {
  auto p = Prefs::inMemory();
  p->setInts({{"Score", 5}, {"Mode", 3}, {"Score", 7}});
  EXPECT_EQ(p->getInt("Score"), 7) << "a key given twice keeps its last value";
  EXPECT_EQ(p->getInt("Mode"), 3);
}

}  // namespace
}  // namespace rl

// SPDX-License-Identifier: MIT
// Reading and writing keys, what reaches the disk and when, and the module's place in the world.
#include <chrono>
#include <climits>
#include <thread>

#include "prefs_fixtures.h"

namespace rl {
namespace {

using namespace prefs_test;

struct KeyCase {
  std::string key;
  int value;
};

// Keys that differ only in case, blanks or encoding must stay apart; values cover the 32-bit edges.
const std::vector<KeyCase> kKeyCases = {
    {"Score", 1500},
    {"score", -7},
    {"SCORE", 0},  // a written 0 still counts as a key
    {"Score ", 3},
    {"BaseProgress", INT_MAX},
    {"CityProgress", INT_MIN},
    {"Neg", -1},
    {"", 42},
    {"Ünïcödé ключ", 9},
    {std::string(300, 'k'), 123456789},
};

TEST(PrefsValues, WrittenKeysReadBackExactlyBeforeAndAfterReopen) {
  ScratchDir dir;
  CapturedLog log;
  const std::string path = dir.path("prefs.db");
  {
    auto p = Prefs::open(path, log.log);
    ASSERT_TRUE(p->persistent());
    for (const auto& c : kKeyCases) p->setInt(c.key, c.value);
    for (const auto& c : kKeyCases) {
      EXPECT_EQ(p->getInt(c.key), c.value) << "key '" << c.key << "'";
      EXPECT_TRUE(p->hasKey(c.key)) << "key '" << c.key << "'";
    }
  }
  auto p = Prefs::open(path, log.log);
  for (const auto& c : kKeyCases) {
    EXPECT_EQ(p->getInt(c.key), c.value) << "key '" << c.key << "' after reopening";
    EXPECT_TRUE(p->hasKey(c.key)) << "key '" << c.key << "' after reopening";
  }
  for (const std::string missing : {"sCore", "Scor", "Score  ", "Mode"}) {
    EXPECT_FALSE(p->hasKey(missing)) << missing;
    EXPECT_EQ(p->getInt(missing), 0) << missing;
  }
  EXPECT_EQ(p->all().size(), kKeyCases.size());
  EXPECT_TRUE(log.sink->lines().empty());
}

TEST(PrefsValues, AllIsSortedByKeyBytesAndHoldsTheLastWrite) {
  auto p = Prefs::inMemory();
  p->setInt("b", 1);
  p->setInt("B", 2);
  p->setInt("a", 3);
  p->setInt("b", 4);
  const std::vector<std::pair<std::string, int>> want = {{"B", 2}, {"a", 3}, {"b", 4}};
  EXPECT_EQ(p->all(), want);
}

TEST(PrefsValues, SqlLookingKeysAreStoredLiterally) {
  const std::vector<std::string> keys = {
      "'); DROP TABLE prefs;--", "x' OR '1'='1", "\"quoted\"", "a;b", "%", "_", "key = 1", "?1", "--",
  };
  ScratchDir dir;
  CapturedLog log;
  const std::string path = dir.path("prefs.db");
  {
    auto p = Prefs::open(path, log.log);
    int v = 1;
    for (const auto& k : keys) p->setInt(k, v++);
    p->setInt("Score", 77);
  }
  RawDb raw(path);
  EXPECT_EQ(raw.scalar("SELECT count(*) FROM prefs"), static_cast<long long>(keys.size() + 1));
  int v = 1;
  for (const auto& k : keys) EXPECT_EQ(raw.value(k), v++) << k;
  auto p = Prefs::open(path, log.log);
  v = 1;
  for (const auto& k : keys) EXPECT_EQ(p->getInt(k), v++) << k;
  EXPECT_EQ(p->getInt("Score"), 77);
  EXPECT_FALSE(p->hasKey("x"));  // the OR-trick key matches nothing else
}

// Another connection sees each write as soon as setInt returns: nothing waits in an open transaction.
TEST(PrefsDisk, EveryWriteIsCommittedWhenItReturns) {
  ScratchDir dir;
  CapturedLog log;
  const std::string path = dir.path("prefs.db");
  auto p = Prefs::open(path, log.log);
  RawDb other(path);
  for (int v : {5, 6, -100}) {
    p->setInt("Score", v);
    EXPECT_EQ(other.value("Score"), v);
  }
}

TEST(PrefsDisk, WritingTheStoredValueCommitsNothing) {
  ScratchDir dir;
  CapturedLog log;
  const std::string path = dir.path("prefs.db");
  auto p = Prefs::open(path, log.log);
  p->setInt("Score", 10);
  p->setInt("Mode", 0);
  RawDb other(path);

  long long before = other.dataVersion();
  p->setInt("Score", 10);
  p->setInt("Mode", 0);
  EXPECT_EQ(other.dataVersion(), before) << "an unchanged value was written again";

  // The same probe does see a real change, so the silence above means something.
  p->setInt("Score", 11);
  EXPECT_NE(other.dataVersion(), before);
  before = other.dataVersion();
  p->setInt("NewKey", 0);  // a first write of 0 creates the key on disk
  EXPECT_NE(other.dataVersion(), before);
  EXPECT_EQ(other.value("NewKey"), 0);
}

// An unchanged write does not even reach the database: with another program holding the write lock it
// neither waits for the lock nor fails.
TEST(PrefsDisk, UnchangedWritesNeedNoLock) {
  ScratchDir dir;
  CapturedLog log;
  const std::string path = dir.path("prefs.db");
  auto p = Prefs::open(path, log.log);
  p->setInt("Score", 10);
  RawDb other(path);
  other.exec("BEGIN IMMEDIATE");
  for (int i = 0; i < 3; ++i) p->setInt("Score", 10);
  other.exec("COMMIT");
  EXPECT_TRUE(log.at(LogLevel::Error).empty()) << log.at(LogLevel::Error)[0].text;
}

// Writes that fail (here: another program keeps the write lock) are kept, reported once, and saved
// by the next flush once the store can be written again.
TEST(PrefsDisk, FailedWritesAreReportedOnceAndSavedLater) {
  ScratchDir dir;
  CapturedLog log;
  const std::string path = dir.path("prefs.db");
  auto p = Prefs::open(path, log.log);
  p->setInt("Score", 1);
  RawDb other(path);
  other.exec("BEGIN IMMEDIATE");
  p->setInt("Score", 2);
  p->setInt("Mode", 3);
  p->setInt("Score", 4);
  p->flush();
  EXPECT_EQ(p->getInt("Score"), 4);
  EXPECT_EQ(p->getInt("Mode"), 3);
  auto errors = log.at(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].text.find(path), std::string::npos) << errors[0].text;
  other.exec("COMMIT");

  p->flush();
  EXPECT_EQ(other.value("Score"), 4);
  EXPECT_EQ(other.value("Mode"), 3);
  p->setInt("Score", 4);  // saved now, so unchanged again
  EXPECT_EQ(log.at(LogLevel::Error).size(), 1u);

  // A later failure is a new one and gets its own line.
  other.exec("BEGIN IMMEDIATE");
  p->setInt("Score", 5);
  other.exec("COMMIT");
  EXPECT_EQ(log.at(LogLevel::Error).size(), 2u);
  p->setInt("Mode", 6);  // succeeds and takes the waiting Score along
  EXPECT_EQ(other.value("Score"), 5);
  EXPECT_EQ(other.value("Mode"), 6);
}

// Another copy holding the write lock for a while (its flush on a slow, loaded disk) makes a write
// wait, not give up: when setInt returns, the value is committed.
TEST(PrefsDisk, AWriteWaitsOutAnotherCopysLongLock) {
  ScratchDir dir;
  CapturedLog log;
  const std::string path = dir.path("prefs.db");
  auto p = Prefs::open(path, log.log);
  p->setInt("Score", 1);
  RawDb other(path);
  other.exec("BEGIN IMMEDIATE");
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(900));
    other.exec("COMMIT");
  });
  p->setInt("Score", 2);
  release.join();
  EXPECT_EQ(RawDb(path).value("Score"), 2) << "setInt returned before its write was committed";
  EXPECT_TRUE(log.at(LogLevel::Error).empty()) << log.at(LogLevel::Error)[0].text;
}

// A write that cannot be committed says so, the store says it is not saving, and one episode begins
// however many writes fail; the first write saved ends it.
TEST(PrefsDisk, AWriteThatIsNotCommittedSaysSo) {
  ScratchDir dir;
  CapturedLog log;
  const std::string path = dir.path("prefs.db");
  auto p = Prefs::open(path, log.log);
  std::vector<std::string> shown;
  p->onNotSaving([&](const std::string& m) { shown.push_back(m); });
  World w;
  EXPECT_TRUE(p->setInt("Score", 1));
  EXPECT_TRUE(p->saving());
  p->frameStart(w);
  EXPECT_TRUE(shown.empty());
  RawDb other(path);
  other.exec("BEGIN IMMEDIATE");
  EXPECT_FALSE(p->setInt("Score", 2));
  EXPECT_FALSE(p->setInts({{"Score", 3}, {"Mode", 4}}));
  EXPECT_FALSE(p->saving());
  EXPECT_EQ(p->notSavingEpisodes(), 1);
  p->frameStart(w);
  p->frameStart(w);
  EXPECT_EQ(shown.size(), 1u) << "the episode was shown more than once";
  other.exec("COMMIT");
  EXPECT_EQ(other.value("Score"), 1);
  EXPECT_TRUE(p->setInt("Mode", 5));
  EXPECT_TRUE(p->saving());
  EXPECT_EQ(other.value("Score"), 3);
  EXPECT_EQ(other.value("Mode"), 5);
  other.exec("BEGIN IMMEDIATE");
  EXPECT_FALSE(p->setInt("Score", 6));
  other.exec("COMMIT");
  p->frameStart(w);
  EXPECT_EQ(p->notSavingEpisodes(), 2);
  EXPECT_EQ(shown.size(), 2u);
}

TEST(PrefsDisk, ReopenedStoreKnowsItsValuesAndSkipsUnchangedWrites) {
  ScratchDir dir;
  CapturedLog log;
  const std::string path = dir.path("prefs.db");
  Prefs::open(path, log.log)->setInt("Score", 10);
  auto p = Prefs::open(path, log.log);
  RawDb other(path);
  long long before = other.dataVersion();
  p->setInt("Score", 10);
  EXPECT_EQ(other.dataVersion(), before);
}

// Copies only the main file, as power loss would leave it if the log never reached it.
std::optional<long long> valueInMainFileAlone(const ScratchDir& dir, const std::string& path) {
  const std::string copy = dir.path("copy.db");
  fs::remove(copy);
  fs::remove(copy + "-wal");
  fs::copy_file(path, copy);
  RawDb raw(copy, SQLITE_OPEN_READWRITE);
  return raw.value("Score");
}

TEST(PrefsDisk, FlushBringsWritesIntoTheMainFile) {
  ScratchDir dir;
  CapturedLog log;
  const std::string path = dir.path("prefs.db");
  auto p = Prefs::open(path, log.log);
  p->setInt("Score", 1);
  p->flush();
  p->setInt("Score", 2);
  EXPECT_NE(valueInMainFileAlone(dir, path), 2) << "the write reached the file without a flush";
  p->flush();
  EXPECT_EQ(valueInMainFileAlone(dir, path), 2);
  EXPECT_TRUE(log.sink->lines().empty());
}

TEST(PrefsDisk, FlushWithAnotherReaderKeepsTheWritesAndRetries) {
  ScratchDir dir;
  CapturedLog log;
  const std::string path = dir.path("prefs.db");
  auto p = Prefs::open(path, log.log);
  p->setInt("Score", 1);
  RawDb reader(path);
  reader.exec("BEGIN");
  EXPECT_EQ(reader.value("Score"), 1);  // holds a snapshot open
  p->setInt("Score", 2);
  p->flush();  // cannot fold the log past the reader's snapshot
  reader.exec("COMMIT");
  p->flush();
  EXPECT_EQ(valueInMainFileAlone(dir, path), 2);
}

TEST(PrefsModule, InstalledStoreIsTheWorldsModuleAndQuitFlushes) {
  ScratchDir dir;
  World w;
  const std::string path = dir.path("prefs.db");
  Prefs& p = installPrefs(w, Prefs::open(path, w.log()));
  EXPECT_EQ(w.module<Prefs>(), &p);
  p.setInt("Score", 300);
  w.quit();
  EXPECT_EQ(valueInMainFileAlone(dir, path), 300);
}

TEST(PrefsModule, InstallingNothingGivesAWorkingMemoryStore) {
  World w;
  Prefs& p = installPrefs(w, nullptr);
  EXPECT_FALSE(p.persistent());
  p.setInt("Mode", 3);
  EXPECT_EQ(w.module<Prefs>()->getInt("Mode"), 3);
}

TEST(PrefsMemory, InMemoryStoreWorksWithoutAFile) {
  auto p = Prefs::inMemory();
  EXPECT_FALSE(p->persistent());
  EXPECT_EQ(p->path(), "");
  EXPECT_EQ(p->getInt("Score"), 0);
  EXPECT_FALSE(p->hasKey("Score"));
  p->setInt("Score", -5);
  p->flush();
  EXPECT_EQ(p->getInt("Score"), -5);
  EXPECT_TRUE(p->hasKey("Score"));
}

TEST(PrefsThreads, TwoThreadsWritingAtOnceLoseNothing) {
  ScratchDir dir;
  CapturedLog log;
  const std::string path = dir.path("prefs.db");
  auto p = Prefs::open(path, log.log);
  constexpr int kWrites = 400;
  auto writer = [&](const std::string& prefix) {
    for (int i = 1; i <= kWrites; ++i) {
      p->setInt(prefix + std::to_string(i % 8), i);
      (void)p->getInt(prefix + "0");
      if (i % 100 == 0) p->flush();
    }
  };
  std::thread a(writer, "a"), b(writer, "b");
  a.join();
  b.join();
  p.reset();
  auto again = Prefs::open(path, log.log);
  for (int k = 0; k < 8; ++k) {
    int last = kWrites - ((kWrites - k) % 8);
    EXPECT_EQ(again->getInt("a" + std::to_string(k)), last);
    EXPECT_EQ(again->getInt("b" + std::to_string(k)), last);
  }
  EXPECT_TRUE(log.at(LogLevel::Error).empty());
}

// Rows another program left that are not 32-bit integers read as 0, with a warning, and stay on disk
// until the game writes the key.
TEST(PrefsValues, RowsThatAreNotIntegersReadZeroAndAreKeptUntilWritten) {
  ScratchDir dir;
  CapturedLog log;
  const std::string path = dir.path("prefs.db");
  {
    RawDb raw(path);
    raw.exec("CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER)");
    raw.exec("INSERT INTO prefs VALUES('Big', 1099511627776), ('Word', 'abc'), ('Ok', 5)");
  }
  {
    auto p = Prefs::open(path, log.log);
    EXPECT_EQ(p->getInt("Ok"), 5);
    EXPECT_EQ(p->getInt("Big"), 0);
    EXPECT_EQ(p->getInt("Word"), 0);
    EXPECT_TRUE(p->hasKey("Big"));
    EXPECT_EQ(log.at(LogLevel::Warning).size(), 2u);
    EXPECT_TRUE(log.sink->contains("\"Big\""));
    EXPECT_TRUE(log.sink->contains("\"Word\""));
    p->flush();
  }
  {
    RawDb raw(path);
    EXPECT_EQ(raw.value("Big"), 1099511627776LL);
  }
  Prefs::open(path, log.log)->setInt("Big", 0);  // equal to what it reads, but the disk differs
  RawDb raw(path);
  EXPECT_EQ(raw.value("Big"), 0);
}

class PrefsDefaultPath : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"XDG_DATA_HOME", "HOME"}) {
      const char* v = std::getenv(name);
      saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
  }
  void TearDown() override {
    for (const auto& [name, v] : saved_) {
      if (v)
        ::setenv(name.c_str(), v->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
  ScratchDir dir_;
};

TEST_F(PrefsDefaultPath, FollowsXdgDataHomeElseHomeAndCreatesTheFolder) {
  struct Case {
    std::optional<std::string> xdg;  // relative to the scratch folder when it starts with '/'
    std::string want;                // relative to the scratch folder
  };
  const std::vector<Case> cases = {
      {"/xdg", "xdg/ridgeline/prefs.db"},
      {std::nullopt, "home/.local/share/ridgeline/prefs.db"},
      {"", "home/.local/share/ridgeline/prefs.db"},
      {"relative/data", "home/.local/share/ridgeline/prefs.db"},  // relative values are not used
  };
  const std::string root = dir_.dir().string();
  ::setenv("HOME", (root + "/home").c_str(), 1);
  for (const auto& c : cases) {
    if (!c.xdg)
      ::unsetenv("XDG_DATA_HOME");
    else
      ::setenv("XDG_DATA_HOME", (c.xdg->rfind('/', 0) == 0 ? root + *c.xdg : *c.xdg).c_str(), 1);
    const std::string got = defaultPrefsPath();
    EXPECT_EQ(got, root + "/" + c.want) << "XDG_DATA_HOME=" << c.xdg.value_or("(unset)");
    EXPECT_TRUE(fs::is_directory(fs::path(got).parent_path())) << got;
  }
  EXPECT_FALSE(fs::exists(fs::current_path() / "relative"));
}

}  // namespace
}  // namespace rl

// SPDX-License-Identifier: MIT
// Files that are not a store, and places where no store can be kept.
#include <sys/stat.h>

#include <functional>
#include <random>

#include "prefs_fixtures.h"

namespace rl {
namespace {

using namespace prefs_test;

std::string randomBytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(gen() & 0xff);
  return s;
}

// A real store big enough to span many pages, closed cleanly.
void writeBigStore(const std::string& path) {
  CapturedLog log;
  auto p = Prefs::open(path, log.log);
  for (int i = 0; i < 2000; ++i) p->setInt("key-number-" + std::to_string(i) + std::string(40, 'x'), i);
}

void writeSmallStore(const std::string& path) {
  CapturedLog log;
  Prefs::open(path, log.log)->setInt("Score", 5);
}

bool allDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The moved-aside copies of prefs.db themselves ("prefs.db.corrupt-<time>[-n]"), without their
// -wal/-shm companions.
std::vector<std::string> movedStores(const ScratchDir& dir) {
  const std::string prefix = "prefs.db.corrupt-";
  std::vector<std::string> out;
  for (const auto& f : filesStartingWith(dir.dir(), prefix)) {
    std::string rest = fs::path(f).filename().string().substr(prefix.size());
    size_t dash = rest.find('-');
    if (allDigits(rest.substr(0, dash)) && (dash == std::string::npos || allDigits(rest.substr(dash + 1))))
      out.push_back(f);
  }
  return out;
}

void patchBytes(const std::string& path, std::streamoff at, const std::string& bytes) {
  std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
  f.seekp(at);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

struct BadFile {
  const char* name;
  std::function<void(const std::string& path)> make;
};

const std::vector<BadFile> kBadFiles = {
    {"random bytes", [](const std::string& p) { writeBytes(p, randomBytes(4096, 7)); }},
    {"a text file", [](const std::string& p) { writeBytes(p, "volume = 0.8\nsensitivity = 2\n"); }},
    {"a store cut to a few pages",
     [](const std::string& p) {
       writeBigStore(p);
       fs::resize_file(p, 3 * 4096);
     }},
    {"a store cut inside its header",
     [](const std::string& p) {
       writeBigStore(p);
       fs::resize_file(p, 60);
     }},
    {"a store with a wrong free-page count",
     [](const std::string& p) {
       writeBigStore(p);
       patchBytes(p, 36, std::string("\0\0\0\5", 4));
     }},
    {"a store with a damaged page",
     [](const std::string& p) {
       writeBigStore(p);
       std::string ptrs;
       for (int i = 0; i < 20; ++i) ptrs += std::string("\0\x10", 2);
       patchBytes(p, 4 * 4096 + 8, ptrs);  // cell pointers of page 5 into its own header
     }},
    {"a database of other tables",
     [](const std::string& p) {
       RawDb raw(p);
       raw.exec("CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES('a', 1)");
     }},
    {"a prefs table of other columns",
     [](const std::string& p) {
       RawDb raw(p);
       raw.exec("CREATE TABLE prefs(name TEXT, setting TEXT); INSERT INTO prefs VALUES('Score', 'lots')");
     }},
    {"a prefs table with case-blind keys",
     [](const std::string& p) {
       RawDb raw(p);
       raw.exec(
           "CREATE TABLE prefs(key TEXT PRIMARY KEY COLLATE NOCASE, value INTEGER);"
           "INSERT INTO prefs VALUES('Score', 5)");
     }},
    {"a prefs view",
     [](const std::string& p) {
       RawDb raw(p);
       raw.exec("CREATE VIEW prefs AS SELECT 'Score' AS key, 5 AS value");
     }},
    // Its table is right, but every write would vanish.
    {"a store with a trigger that deletes what is written",
     [](const std::string& p) {
       writeSmallStore(p);
       RawDb raw(p);
       raw.exec("CREATE TRIGGER forget AFTER INSERT ON prefs BEGIN DELETE FROM prefs; END");
     }},
    {"a store with a view beside its table",
     [](const std::string& p) {
       writeSmallStore(p);
       RawDb raw(p);
       raw.exec("CREATE VIEW scores AS SELECT value FROM prefs");
     }},
};

TEST(PrefsBadFile, IsMovedAsideWithAWarningAndAFreshStoreStarts) {
  for (const auto& bad : kBadFiles) {
    SCOPED_TRACE(bad.name);
    ScratchDir dir;
    CapturedLog log;
    const std::string path = dir.path("prefs.db");
    bad.make(path);
    const std::string original = readBytes(path);
    ASSERT_FALSE(original.empty());

    auto p = Prefs::open(path, log.log);
    EXPECT_TRUE(p->persistent());
    EXPECT_EQ(p->getInt("Score"), 0);
    EXPECT_FALSE(p->hasKey("Score"));
    EXPECT_TRUE(p->all().empty());

    auto moved = movedStores(dir);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(readBytes(moved[0]), original) << "the moved file was changed";

    auto warnings = log.at(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].text.find(path + " "), std::string::npos) << warnings[0].text;
    EXPECT_NE(warnings[0].text.find(moved[0]), std::string::npos) << warnings[0].text;
    EXPECT_EQ(warnings[0].text.find('\n'), std::string::npos) << warnings[0].text;
    EXPECT_TRUE(log.at(LogLevel::Error).empty());

    p->setInt("Score", 9);
    p.reset();
    EXPECT_EQ(Prefs::open(path, log.log)->getInt("Score"), 9);
    EXPECT_EQ(log.at(LogLevel::Warning).size(), 1u) << "the fresh store was not accepted on reopening";
  }
}

// A database in log mode whose newest rows live only in its -wal: moving the pair keeps it whole.
TEST(PrefsBadFile, LogAndIndexFilesMoveWithTheFile) {
  ScratchDir dir;
  CapturedLog log;
  const std::string path = dir.path("prefs.db");
  {
    RawDb raw(path);
    raw.keepLogOnClose();
    raw.exec("PRAGMA journal_mode=WAL");
    raw.exec("CREATE TABLE notes(n INTEGER); INSERT INTO notes VALUES(1), (2), (3)");
  }
  ASSERT_TRUE(fs::exists(path + "-wal"));
  const std::string mainBytes = readBytes(path), walBytes = readBytes(path + "-wal");

  auto p = Prefs::open(path, log.log);
  EXPECT_TRUE(p->persistent());
  auto moved = filesStartingWith(dir.dir(), "prefs.db.corrupt-");
  ASSERT_EQ(moved.size(), 3u);  // the file, its -shm and its -wal
  const std::string target = moved[0];
  EXPECT_EQ(moved[1], target + "-shm");
  EXPECT_EQ(moved[2], target + "-wal");
  EXPECT_EQ(readBytes(target), mainBytes);
  EXPECT_EQ(readBytes(target + "-wal"), walBytes);
  EXPECT_EQ(p->getInt("n"), 0);
  p.reset();

  RawDb kept(target);
  EXPECT_EQ(kept.scalar("SELECT sum(n) FROM notes"), 6);
}

TEST(PrefsBadFile, MovingAsideAgainNeverOverwritesAnEarlierCopy) {
  ScratchDir dir;
  CapturedLog log;
  const std::string path = dir.path("prefs.db");
  for (unsigned round = 0; round < 3; ++round) {
    writeBytes(path, randomBytes(2048, round));
    Prefs::open(path, log.log);
  }
  auto moved = movedStores(dir);
  ASSERT_EQ(moved.size(), 3u);
  std::vector<std::string> contents;
  for (const auto& m : moved) contents.push_back(readBytes(m));
  for (unsigned round = 0; round < 3; ++round)
    EXPECT_EQ(std::count(contents.begin(), contents.end(), randomBytes(2048, round)), 1) << "round " << round;
  EXPECT_EQ(log.at(LogLevel::Warning).size(), 3u);
}

struct Unusable {
  const char* name;
  bool needsNonRoot;  // permission bits do not stop root: run as nobody
  // Prepares the place and returns the store path to open.
  std::function<std::string(const ScratchDir&)> make;
};

const std::vector<Unusable> kUnusable = {
    {"a folder that is a regular file", false,
     [](const ScratchDir& d) {
       writeBytes(d.path("file"), "x");
       return d.path("file") + "/prefs.db";
     }},
    {"a missing folder", false, [](const ScratchDir& d) { return d.path("missing") + "/prefs.db"; }},
    {"a path that is a folder", false,
     [](const ScratchDir& d) {
       fs::create_directory(d.path("prefs.db"));
       return d.path("prefs.db");
     }},
    {"a pipe", false,  // reading one would wait forever
     [](const ScratchDir& d) {
       ::mkfifo(d.path("prefs.db").c_str(), 0600);
       return d.path("prefs.db");
     }},
    {"a read-only folder", true,
     [](const ScratchDir& d) {
       fs::create_directory(d.path("ro"));
       ::chmod(d.path("ro").c_str(), 0500);
       return d.path("ro") + "/prefs.db";
     }},
    {"a bad file in a read-only folder", true,
     [](const ScratchDir& d) {
       fs::create_directory(d.path("ro"));
       writeBytes(d.path("ro") + "/prefs.db", "not a store");
       ::chmod(d.path("ro").c_str(), 0500);
       return d.path("ro") + "/prefs.db";
     }},
};

// One unusable place: one error line, then the run goes on in memory and leaves nothing behind.
void checkUnusable(const Unusable& u, const ScratchDir& dir) {
  CapturedLog log;
  const std::string path = u.make(dir);
  std::vector<std::string> before;
  for (const auto& e : fs::recursive_directory_iterator(dir.dir())) before.push_back(e.path().string());

  auto p = Prefs::open(path, log.log);
  EXPECT_FALSE(p->persistent());
  EXPECT_EQ(p->path(), path);
  auto errors = log.at(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].text.find(path), std::string::npos) << errors[0].text;
  EXPECT_TRUE(log.at(LogLevel::Warning).empty());

  EXPECT_EQ(p->getInt("Score"), 0);
  p->setInt("Score", 250);
  p->setInt("score", 1);
  p->flush();
  EXPECT_EQ(p->getInt("Score"), 250);
  EXPECT_TRUE(p->hasKey("score"));
  EXPECT_EQ(log.sink->lines().size(), 1u) << "writes to the memory store logged more";

  std::vector<std::string> after;
  for (const auto& e : fs::recursive_directory_iterator(dir.dir())) after.push_back(e.path().string());
  EXPECT_EQ(after, before) << "the failed open left files behind";
}

TEST(PrefsUnusable, OneErrorLineAndTheGameGoesOnInMemory) {
  for (const auto& u : kUnusable) {
    SCOPED_TRACE(u.name);
    ScratchDir dir;
    if (u.needsNonRoot) {
      runWithoutRoot(dir, [&] { checkUnusable(u, dir); });
    } else {
      checkUnusable(u, dir);
    }
  }
}

// A file that turns bad while another copy of the game has it open stays where it is: moving it would
// take that copy's later writes with it.
TEST(PrefsShared, ABadFileAnotherCopyHasOpenIsNotMovedAside) {
  ScratchDir dir;
  CapturedLog first, second;
  const std::string path = dir.path("prefs.db");
  auto running = Prefs::open(path, first.log);
  ASSERT_TRUE(running->persistent());
  running->setInt("Score", 1);
  running->flush();
  // Its pages no longer readable anywhere, in the file or in a log.
  writeBytes(path, "volume = 0.8\n");
  for (const char* s : {"-wal", "-shm"}) fs::remove(path + s);

  auto p = Prefs::open(path, second.log);
  EXPECT_FALSE(p->persistent());
  EXPECT_TRUE(filesStartingWith(dir.dir(), "prefs.db.corrupt-").empty());
  EXPECT_EQ(readBytes(path), "volume = 0.8\n");
  auto errors = second.at(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].text.find("another running copy of the game has it open"), std::string::npos)
      << errors[0].text;
  EXPECT_TRUE(second.at(LogLevel::Warning).empty());

  // Once the other copy has gone, the bad file is moved aside as usual.
  running.reset();
  CapturedLog third;
  EXPECT_TRUE(Prefs::open(path, third.log)->persistent());
  EXPECT_EQ(filesStartingWith(dir.dir(), "prefs.db.corrupt-").size(), 1u);
  EXPECT_EQ(third.at(LogLevel::Warning).size(), 1u);
}

// A store another process is using is not a bad file: it is never moved aside.
TEST(PrefsShared, TwoOpenStoresOnOneFileBothWork) {
  ScratchDir dir;
  CapturedLog log;
  const std::string path = dir.path("prefs.db");
  auto a = Prefs::open(path, log.log);
  auto b = Prefs::open(path, log.log);
  EXPECT_TRUE(a->persistent());
  EXPECT_TRUE(b->persistent());
  a->setInt("Score", 3);
  b->setInt("Mode", 4);
  a->flush();
  b->flush();
  a.reset();
  b.reset();
  auto c = Prefs::open(path, log.log);
  EXPECT_EQ(c->getInt("Score"), 3);
  EXPECT_EQ(c->getInt("Mode"), 4);
  EXPECT_TRUE(log.sink->lines().empty());
  EXPECT_TRUE(filesStartingWith(dir.dir(), "prefs.db.corrupt-").empty());
}

}  // namespace
}  // namespace rl

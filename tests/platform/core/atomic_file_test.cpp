// SPDX-License-Identifier: MIT
#include "platform/core/atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace rl {
namespace {

namespace fs = std::filesystem;

struct AtomicFile : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("rl-atomic-" + std::to_string(getpid()));
  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  static std::string read(const fs::path& p) {
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  size_t entries() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir), {})); }
};

TEST_F(AtomicFile, ReplacesTheFileAndLeavesNothingBeside) {
  const fs::path p = dir / "a.txt";
  std::ofstream(p) << "old";
  std::string why;
  ASSERT_TRUE(writeFileAtomically(p.string(), "new", &why)) << why;
  EXPECT_EQ(read(p), "new");
  EXPECT_EQ(entries(), 1u);
}

// A temporary file that no running write holds is a killed write's, however new; one held by a
// running copy (its lock) stays, and so do other files' temporaries.
TEST_F(AtomicFile, WhatAKilledWriteLeftIsClearedUnlessAWriteHoldsIt) {
  const fs::path p = dir / "a.txt";
  const fs::path dead = dir / ".a.txt.Ab12Cd", running = dir / ".a.txt.Ef34Gh", other = dir / ".b.txt.Ab12Cd",
                 longer = dir / ".a.txt.Ab12Cde";
  for (const auto& f : {dead, running, other, longer}) std::ofstream(f) << "half";
  const int held = ::open(running.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  ASSERT_TRUE(writeFileAtomically(p.string(), "new", nullptr));
  EXPECT_FALSE(fs::exists(dead)) << "a killed write's, written a moment ago";
  EXPECT_TRUE(fs::exists(running)) << "another copy's write in progress";
  EXPECT_TRUE(fs::exists(other)) << "another file's";
  EXPECT_TRUE(fs::exists(longer)) << "not a name of ours";
  ::close(held);
  removeAbandonedTemporaries(p.string());
  EXPECT_FALSE(fs::exists(running)) << "its copy let go of it";
  EXPECT_EQ(read(p), "new");
}

TEST_F(AtomicFile, ALinkIsReplacedNotFollowed) {
  const fs::path target = dir / "target.txt", link = dir / "link.txt";
  std::ofstream(target) << "kept";
  fs::create_symlink(target, link);
  ASSERT_TRUE(writeFileAtomically(link.string(), "mine", nullptr));
  EXPECT_EQ(read(target), "kept");
  EXPECT_FALSE(fs::is_symlink(link));
  EXPECT_EQ(read(link), "mine");
}

TEST_F(AtomicFile, AFailureChangesNothingAndSaysWhy) {
  // A folder in the way: the rename cannot replace it.
  const fs::path p = dir / "busy";
  fs::create_directory(p);
  std::ofstream(p / "inside") << "x";
  std::string why;
  EXPECT_FALSE(writeFileAtomically(p.string(), "new", &why));
  EXPECT_NE(why.find("rename"), std::string::npos) << why;
  EXPECT_EQ(read(p / "inside"), "x");
  EXPECT_EQ(entries(), 1u) << "the temporary file is gone";
  // No folder, and none asked for.
  EXPECT_FALSE(writeFileAtomically((dir / "none" / "f").string(), "x", &why));
  EXPECT_FALSE(fs::exists(dir / "none"));
  EXPECT_TRUE(writeFileAtomically((dir / "made" / "f").string(), "x", &why, true)) << why;
}

}  // namespace
}  // namespace rl

// SPDX-License-Identifier: MIT
#pragma once
// Scratch folders, raw looks at a store file and the log lines a store writes.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/prefs/prefs.h"

namespace rl::prefs_test {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards (write permission restored first).
class ScratchDir {
 public:
  ScratchDir() {
    std::string tmpl = (fs::temp_directory_path() / "rl-prefs-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    dir_ = tmpl;
  }
  ~ScratchDir() {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir_, ec); it != fs::recursive_directory_iterator(); ++it)
      if (it->is_directory(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  const fs::path& dir() const { return dir_; }

 private:
  fs::path dir_;
};

inline std::string readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Files in `dir` whose names start with `prefix`.
inline std::vector<std::string> filesStartingWith(const fs::path& dir, const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path().string());
  std::sort(out.begin(), out.end());
  return out;
}

// A connection of its own to a store file, as another process would have.
class RawDb {
 public:
  explicit RawDb(const std::string& path, int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) {
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK)
      ADD_FAILURE() << "cannot open " << path << ": " << sqlite3_errmsg(db_);
  }
  ~RawDb() { sqlite3_close_v2(db_); }
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;

  // Leaves committed pages in the -wal file when closing, as a crashed program would.
  void keepLogOnClose() { sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr); }
  void exec(const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << (err ? err : "?");
      sqlite3_free(err);
    }
  }
  // The stored value of a key, or nothing when the key (or the table) is missing.
  std::optional<long long> value(const std::string& key) {
    sqlite3_stmt* st = nullptr;
    std::optional<long long> out;
    if (sqlite3_prepare_v2(db_, "SELECT value FROM prefs WHERE key = ?1", -1, &st, nullptr) != SQLITE_OK)
      return out;
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW) out = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return out;
  }
  long long scalar(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    long long out = -1;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      out = sqlite3_column_int64(st, 0);
    else
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
    sqlite3_finalize(st);
    return out;
  }
  // Changes whenever another connection commits to the file.
  long long dataVersion() { return scalar("PRAGMA data_version"); }

 private:
  sqlite3* db_ = nullptr;
};

// A log whose lines the test can read.
struct CapturedLog {
  CapturedLog() { log.addSink(sink); }
  std::vector<LogLine> at(LogLevel level) const {
    std::vector<LogLine> out;
    for (const auto& l : sink->lines())
      if (l.level == level) out.push_back(l);
    return out;
  }
  std::shared_ptr<MemoryLogSink> sink = std::make_shared<MemoryLogSink>();
  Log log;
};

constexpr uid_t kNobody = 65534;

// Empty on success, else why not.
inline std::string becomeNobody() {
  if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
    return std::string("cannot become nobody: ") + std::strerror(errno);
  return "";
}

// Permission bits do not stop root: run as root, `body` runs in a child that first hands the scratch
// folder to nobody and becomes nobody; otherwise it runs here. Failures in the child fail this test.
inline void runWithoutRoot(const ScratchDir& dir, const std::function<void()>& body) {
  if (::geteuid() != 0) return body();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chown(dir.dir().c_str(), kNobody, kNobody) != 0 || !becomeNobody().empty()) ::_exit(3);
    body();
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 3) << "the child could not become nobody";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the case failed as nobody (its lines above)";
}

}  // namespace rl::prefs_test

// SPDX-License-Identifier: MIT
// Opening the store: checking the file, moving a bad one aside, the lock between copies, and the
// read-only fallback.
#include "platform/prefs/prefs.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <tuple>

#include "platform/prefs/prefs_internal.h"

namespace rl {

static_assert(sizeof(int) == 4, "prefs values are 32-bit");

using prefs_detail::kWriteWaitMs;

namespace {

// Another process's write holds the lock for microseconds; this covers a slow disk.
constexpr int kBusyTimeoutMs = 500;
// Opening waits longer: another copy may be checking or creating the store at the same moment.
constexpr int kOpenBusyTimeoutMs = 5000;
// How long a copy waits for another copy to finish opening the store before giving up on it.
constexpr int kOpenLockWaitMs = 10000;

// What a first look at the file found.
enum class Verdict { Ok, NotAStore, CannotUse };

struct Attempt {
  Verdict verdict = Verdict::CannotUse;
  bool busy = false;  // another connection held a lock past waiting: worth trying again
  std::string reason;
  sqlite3* db = nullptr;
  std::map<std::string, int> values;
  std::set<std::string> odd;
  std::vector<std::string> warnings;
};

bool exists(const std::string& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

// The primary result code says whether the bytes are bad or the place is.
Verdict classify(int rc) {
  int primary = rc & 0xff;
  return (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) ? Verdict::NotAStore : Verdict::CannotUse;
}

using prefs_detail::describe;

using prefs_detail::exec;

// First text column of the first row of a pragma or query; rc gets the failure, if any.
std::optional<std::string> scalarText(sqlite3* db, const char* sql, int* rc) {
  sqlite3_stmt* st = nullptr;
  *rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  if (*rc != SQLITE_OK) return std::nullopt;
  std::optional<std::string> out;
  int r = sqlite3_step(st);
  if (r == SQLITE_ROW) {
    const unsigned char* t = sqlite3_column_text(st, 0);
    out = t ? reinterpret_cast<const char*>(t) : "";
    *rc = SQLITE_OK;
  } else {
    *rc = (r == SQLITE_DONE) ? SQLITE_OK : sqlite3_errcode(db);
  }
  sqlite3_finalize(st);
  return out;
}

// The check lists every problem over many lines; the log line names the first.
std::string firstFinding(const std::optional<std::string>& report) {
  std::string text = report.value_or("no report");
  size_t from = 0;
  while (text.compare(from, 3, "***") == 0 && text.find('\n', from) != std::string::npos)
    from = text.find('\n', from) + 1;
  std::string line = text.substr(from, text.find('\n', from) - from);
  if (line.size() > 160) line = line.substr(0, 160) + "...";
  return line;
}

bool equalsNoCase(const std::string& a, const char* b) {
  return a.size() == std::strlen(b) && ::strncasecmp(a.c_str(), b, a.size()) == 0;
}

// Checks that table prefs is (key TEXT PRIMARY KEY [BINARY], value INTEGER). Empty string when it is.
std::string schemaProblem(sqlite3* db, int* rc) {
  sqlite3_stmt* st = nullptr;
  *rc = sqlite3_prepare_v2(db, "SELECT name, type, pk FROM pragma_table_info('prefs') ORDER BY cid", -1, &st,
                           nullptr);
  if (*rc != SQLITE_OK) return "cannot read the table's columns";
  std::vector<std::tuple<std::string, std::string, int>> cols;
  int r;
  while ((r = sqlite3_step(st)) == SQLITE_ROW) {
    auto text = [&](int i) {
      const unsigned char* t = sqlite3_column_text(st, i);
      return std::string(t ? reinterpret_cast<const char*>(t) : "");
    };
    cols.emplace_back(text(0), text(1), sqlite3_column_int(st, 2));
  }
  sqlite3_finalize(st);
  if (r != SQLITE_DONE) {
    *rc = sqlite3_errcode(db);
    return "cannot read the table's columns";
  }
  bool shape = cols.size() == 2 && std::get<0>(cols[0]) == "key" &&
               equalsNoCase(std::get<1>(cols[0]), "TEXT") && std::get<2>(cols[0]) == 1 &&
               std::get<0>(cols[1]) == "value" && equalsNoCase(std::get<1>(cols[1]), "INTEGER") &&
               std::get<2>(cols[1]) == 0;
  if (!shape) return "table prefs does not have the columns (key TEXT PRIMARY KEY, value INTEGER)";

  // Keys are case-sensitive: the key index must compare bytes.
  int r2 = 0;
  auto index = scalarText(db, "SELECT name FROM pragma_index_list('prefs') WHERE origin = 'pk'", &r2);
  if (r2 != SQLITE_OK) {
    *rc = r2;
    return "cannot read the table's key index";
  }
  if (!index) return "table prefs has no key index";
  *rc = sqlite3_prepare_v2(db, "SELECT coll FROM pragma_index_xinfo(?1) WHERE key = 1 AND name = 'key'", -1,
                           &st, nullptr);
  if (*rc != SQLITE_OK) return "cannot read the table's key index";
  sqlite3_bind_text(st, 1, index->c_str(), static_cast<int>(index->size()), SQLITE_TRANSIENT);
  std::string coll;
  if (sqlite3_step(st) == SQLITE_ROW) {
    const unsigned char* t = sqlite3_column_text(st, 0);
    coll = t ? reinterpret_cast<const char*>(t) : "";
  }
  sqlite3_finalize(st);
  *rc = SQLITE_OK;
  if (!equalsNoCase(coll, "BINARY"))
    return "table prefs compares keys with " + coll + ", not case-sensitively";
  return "";
}

// A trigger or a view: the game never makes one, and either could change or hide what it writes.
std::optional<std::string> foreignObject(sqlite3* db, int* rc) {
  auto extra = scalarText(db,
                          "SELECT type || ' ' || name FROM sqlite_schema WHERE type IN ('trigger', 'view') "
                          "ORDER BY type, name",
                          rc);
  if (*rc != SQLITE_OK || !extra) return std::nullopt;
  return "a store with a " + *extra + ", which the game never makes";
}

Attempt tryOpen(const std::string& path) {
  Attempt a;
  int rc = SQLITE_OK;
  auto fail = [&](Verdict v, std::string why) {
    a.verdict = v;
    a.busy = prefs_detail::busy(rc);
    a.reason = std::move(why);
    return std::move(a);
  };
  struct stat st;
  const bool fresh = ::stat(path.c_str(), &st) != 0 || st.st_size == 0;

  rc = sqlite3_open_v2(path.c_str(), &a.db,
                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
  if (rc != SQLITE_OK) return fail(Verdict::CannotUse, describe(a.db, rc));
  // Until the file has proved itself, closing must not fold a log back into it: a file that gets
  // moved aside keeps its bytes exactly.
  sqlite3_db_config(a.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_busy_timeout(a.db, kOpenBusyTimeoutMs);

  // The look at the schema and the table's creation are one transaction, so another copy's
  // creation can never land between two reads of it. Opening is lazy: this is where a file of other
  // bytes shows itself.
  const bool readOnly = sqlite3_db_readonly(a.db, "main") == 1;
  if ((rc = exec(a.db, "PRAGMA synchronous=NORMAL")) != SQLITE_OK)
    return fail(classify(rc), describe(a.db, rc));
  // A store made here is born with its log: no file of another program is touched by this.
  if (fresh && !readOnly) {
    scalarText(a.db, "PRAGMA journal_mode=WAL", &rc);
    if (rc != SQLITE_OK) return fail(classify(rc), describe(a.db, rc));
  }
  if ((rc = exec(a.db, readOnly ? "BEGIN" : "BEGIN IMMEDIATE")) != SQLITE_OK)
    return fail(classify(rc), describe(a.db, rc));
  auto check = scalarText(a.db, "PRAGMA quick_check", &rc);
  if (rc != SQLITE_OK) return fail(classify(rc), describe(a.db, rc));
  if (!check || *check != "ok")
    return fail(Verdict::NotAStore, "integrity check failed: " + firstFinding(check));

  auto table = scalarText(a.db, "SELECT type FROM sqlite_schema WHERE name = 'prefs'", &rc);
  if (rc != SQLITE_OK) return fail(classify(rc), describe(a.db, rc));
  if (table) {
    if (*table != "table") return fail(Verdict::NotAStore, "prefs is not a table");
    std::string problem = schemaProblem(a.db, &rc);
    if (rc != SQLITE_OK) return fail(classify(rc), describe(a.db, rc));
    if (!problem.empty()) return fail(Verdict::NotAStore, problem);
    auto foreign = foreignObject(a.db, &rc);
    if (rc != SQLITE_OK) return fail(classify(rc), describe(a.db, rc));
    if (foreign) return fail(Verdict::NotAStore, *foreign);
    rc = prefs_detail::loadRows(a.db, path, a.values, a.odd, &a.warnings);
    if (rc != SQLITE_OK) return fail(classify(rc), describe(a.db, rc));
  } else {
    auto other =
        scalarText(a.db, "SELECT name FROM sqlite_schema WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'", &rc);
    if (rc != SQLITE_OK) return fail(classify(rc), describe(a.db, rc));
    if (other) return fail(Verdict::NotAStore, "a database of other tables, without a prefs table");
  }

  if (readOnly) return fail(Verdict::CannotUse, "the file is read-only");
  if (!table) {
    rc = exec(a.db, "CREATE TABLE prefs(key TEXT PRIMARY KEY COLLATE BINARY, value INTEGER)");
    if (rc != SQLITE_OK) return fail(classify(rc), describe(a.db, rc));
  }
  if ((rc = exec(a.db, "COMMIT")) != SQLITE_OK) return fail(classify(rc), describe(a.db, rc));

  auto mode = scalarText(a.db, "PRAGMA journal_mode=WAL", &rc);
  if (rc != SQLITE_OK) return fail(classify(rc), describe(a.db, rc));
  if (!mode || *mode != "wal") return fail(Verdict::CannotUse, "cannot use a write-ahead log here");
  sqlite3_busy_timeout(a.db, kBusyTimeoutMs);
  sqlite3_db_config(a.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  a.verdict = Verdict::Ok;
  return a;
}

// Copies of the game sharing one store agree through open-file-description locks on "<path>.lock",
// never on the store itself (closing any descriptor of a file drops the process's SQLite locks on
// it). Byte 0 is held by the copy that is opening the store (checking, moving aside, creating); byte 1
// is held shared by every copy that has the store open, and taken alone only to move the file aside.
class StoreLock {
 public:
  explicit StoreLock(const std::string& path) {
    fd_ = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd_ < 0) why_ = std::strerror(errno);
    struct stat st;
    if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) {
      why_ = "not a regular file";
      release();
    }
  }
  ~StoreLock() { release(); }
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

  // Waits (a bounded time) until no other copy is opening the store.
  bool holdOpening() {
    if (fd_ < 0) return false;
    for (int waited = 0;; waited += 2) {
      if (set(0, F_WRLCK)) return opening_ = true;
      if (waited >= kOpenLockWaitMs) return false;
      ::usleep(2000);
    }
  }
  // True when no other copy has the store open (only while holding the opening).
  bool aloneWithIt() { return opening_ && set(1, F_WRLCK); }
  // Marks the store open by this copy and lets the next copy open it. Returns the descriptor to keep
  // for as long as the store stays open.
  int keepOpen() {
    if (fd_ < 0) return -1;
    set(1, F_RDLCK);
    set(0, F_UNLCK);
    opening_ = false;
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  bool usable() const { return fd_ >= 0; }
  const std::string& whyNot() const { return why_; }

 private:
  bool set(off_t at, short type) {
    struct flock l {};
    l.l_type = type;
    l.l_whence = SEEK_SET;
    l.l_start = at;
    l.l_len = 1;
    return ::fcntl(fd_, F_OFD_SETLK, &l) == 0;
  }
  void release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    opening_ = false;
  }
  int fd_ = -1;
  bool opening_ = false;
  std::string why_;
};

// Renames the file (and its -wal, -shm, -journal) to "<path>.corrupt-<unix time>[-n]".
std::optional<std::string> moveAside(const std::string& path, std::string* error) {
  static const char* const kSiblings[] = {"-wal", "-shm", "-journal"};
  const std::string base = path + ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  std::string target = base;
  auto taken = [&](const std::string& t) {
    if (exists(t)) return true;
    for (const char* s : kSiblings)
      if (exists(t + s)) return true;
    return false;
  };
  for (int n = 1; taken(target); ++n) target = base + "-" + std::to_string(n);
  if (::rename(path.c_str(), target.c_str()) != 0) {
    *error = std::strerror(errno);
    return std::nullopt;
  }
  for (const char* s : kSiblings)
    if (exists(path + s)) ::rename((path + s).c_str(), (target + s).c_str());
  return target;
}

void closeDb(sqlite3*& db) {
  if (db) sqlite3_close_v2(db);
  db = nullptr;
}

// Some lock waits do not go through the busy handler (a copy closing the store as another opens it):
// those attempts are made again, for a while.
Attempt tryOpenPatiently(const std::string& path) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kOpenBusyTimeoutMs);
  for (;;) {
    Attempt a = tryOpen(path);
    if (!a.busy || std::chrono::steady_clock::now() >= until) return a;
    closeDb(a.db);
    ::usleep(5000);
  }
}

std::string cannotSave(const std::string& path, const std::string& why) {
  return "prefs: cannot open or write " + path + ": " + why + "; progress will not be saved this run";
}

// Why the place cannot be written, found by asking the system directly: SQLite often reports only the
// last thing that failed (a missing index file it was not allowed to make). Empty when nothing shows.
std::string whyNotWritable(const std::string& path) {
  auto said = [](const std::string& what, int err) {
    return std::string(std::strerror(err)) + " (" + what + ")";
  };
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT)
    return said("the file " + path, errno);
  std::string dir = std::filesystem::path(path).parent_path().string();
  if (dir.empty()) dir = ".";
  if (::faccessat(AT_FDCWD, dir.c_str(), W_OK, AT_EACCESS) != 0) return said("its folder " + dir, errno);
  struct statvfs fs;
  if (::statvfs(dir.c_str(), &fs) == 0 && fs.f_bavail == 0) return said("the disk of " + dir, ENOSPC);
  return "";
}

// "file:" URI of a path, every byte that is not plainly safe escaped.
std::string fileUri(const std::string& path, const char* query) {
  std::string out = "file:";
  static const char* const kHex = "0123456789ABCDEF";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out + "?" + query;
}

// The saved values of a store the game may read but not write. Read-only first (which also sees a log
// left beside it), then as an unchanging file when not even the index beside it can be made.
bool readSavedValues(const std::string& path, std::map<std::string, int>& values,
                     std::set<std::string>& odd) {
  for (const char* query : {"mode=ro", "immutable=1"}) {
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(fileUri(path, query).c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_busy_timeout(db, kBusyTimeoutMs);
      rc = prefs_detail::loadRows(db, path, values, odd, nullptr);
    }
    closeDb(db);
    if (rc == SQLITE_OK) return true;
  }
  values.clear();
  odd.clear();
  return false;
}

// The store's own lock file is not one (a link, a folder): locking between copies is off.
bool lockIsForeign(const std::string& path) {
  struct stat st;
  return ::lstat((path + ".lock").c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

}  // namespace

namespace prefs_detail {

std::string describe(sqlite3* db, int rc) {
  std::string out = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  int sys = db ? sqlite3_system_errno(db) : 0;
  if (sys != 0 && (rc & 0xff) != SQLITE_NOTADB && (rc & 0xff) != SQLITE_CORRUPT)
    out += std::string(" (") + std::strerror(sys) + ")";
  return out;
}

int loadRows(sqlite3* db, const std::string& path, Values& values, std::set<std::string>& odd,
             std::vector<std::string>* warnings) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &st, nullptr);
  if (rc != SQLITE_OK) return rc;
  values.clear();
  odd.clear();
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    if (sqlite3_column_type(st, 0) != SQLITE_TEXT) {
      if (warnings) warnings->push_back("prefs: " + path + " has a row whose key is not text; ignored");
      continue;
    }
    const char* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    std::string key(k, static_cast<size_t>(sqlite3_column_bytes(st, 0)));
    sqlite3_int64 v = sqlite3_column_int64(st, 1);
    if (sqlite3_column_type(st, 1) != SQLITE_INTEGER || v < INT_MIN || v > INT_MAX) {
      // Left on disk until the game writes the key; the game sees 0 meanwhile.
      if (warnings)
        warnings->push_back("prefs: key \"" + key + "\" in " + path +
                            " does not hold a 32-bit integer; it reads 0");
      values[key] = 0;
      odd.insert(key);
      continue;
    }
    values[key] = static_cast<int>(v);
  }
  rc = (rc == SQLITE_DONE) ? SQLITE_OK : sqlite3_errcode(db);
  sqlite3_finalize(st);
  return rc;
}

}  // namespace prefs_detail

std::unique_ptr<Prefs> Prefs::open(const std::string& path, Log& log) {
  std::unique_ptr<Prefs> p(new Prefs());
  p->path_ = path;
  p->log_ = &log;
  p->wantsSaving_ = true;
  auto inMemory = [&](const std::string& line) {
    log.error(line);
    p->startEpisodeLocked();
    return std::move(p);
  };
  if (path.empty())
    return inMemory("prefs: no file named for the store; progress will not be saved this run");
  // Reading a pipe or a device would wait forever or read nonsense; nothing is made beside them.
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    return inMemory(cannotSave(path, "not a regular file"));

  StoreLock lock(path);
  const bool opening = lock.holdOpening();
  Attempt a = tryOpenPatiently(path);
  if (a.verdict == Verdict::NotAStore) {
    closeDb(a.db);
    const std::string bad = "it is not a readable preferences store (" + a.reason + ")";
    if (!opening || !lock.aloneWithIt()) {
      // Another copy may be writing to it: moving it now would lose that copy's progress.
      return inMemory(cannotSave(
          path, bad + (lock.usable()
                           ? " and another running copy of the game has it open"
                           : " and its lock file " + path + ".lock cannot be made (" + lock.whyNot() + ")")));
    }
    std::string err;
    auto moved = moveAside(path, &err);
    if (!moved) return inMemory(cannotSave(path, bad + " and cannot be moved aside (" + err + ")"));
    log.warning("prefs: " + path + " is not a readable preferences store (" + a.reason + "); moved it to " +
                *moved + " and started a fresh one");
    a = tryOpenPatiently(path);
    if (a.verdict != Verdict::Ok) {
      closeDb(a.db);
      return inMemory(cannotSave(path, a.reason));
    }
  }
  for (const auto& w : a.warnings) log.warning(w);
  if (a.verdict == Verdict::CannotUse) {
    closeDb(a.db);
    // Whatever can be read still serves this run.
    const bool read = !a.values.empty() || (::stat(path.c_str(), &st) == 0 && st.st_size > 0 &&
                                            readSavedValues(path, a.values, a.odd));
    const std::string cause = whyNotWritable(path);
    std::string why = cause.empty() ? a.reason : cause;
    if (read) why += "; its saved progress is used for this run";
    p->disk_ = std::move(a.values);
    p->values_ = p->disk_;
    return inMemory(cannotSave(path, why));
  }
  p->odd_ = std::move(a.odd);
  p->disk_ = std::move(a.values);
  p->values_ = p->disk_;
  p->db_ = a.db;
  int rc = sqlite3_prepare_v3(p->db_,
                              "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                              "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                              -1, SQLITE_PREPARE_PERSISTENT, &p->upsert_, nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_prepare_v3(p->db_, "PRAGMA data_version", -1, SQLITE_PREPARE_PERSISTENT, &p->version_,
                            nullptr);
  if (rc != SQLITE_OK) {
    const std::string line = cannotSave(path, describe(p->db_, rc));
    sqlite3_finalize(p->upsert_);
    p->upsert_ = nullptr;
    closeDb(p->db_);
    return inMemory(line);
  }
  sqlite3_busy_handler(p->db_, &Prefs::onBusy, p.get());
  p->setWaitLocked(kWriteWaitMs);
  p->dataVersion(&p->seenVersion_);
  if (!lock.usable() && lockIsForeign(path))
    log.warning("prefs: " + path + ".lock is not a regular file (" + lock.whyNot() +
                "); other copies of the game cannot tell that this one has the store open, so a bad store "
                "is never moved aside while it stays");
  p->lockFd_ = lock.keepOpen();
  return p;
}

std::unique_ptr<Prefs> Prefs::inMemory() {
  return std::unique_ptr<Prefs>(new Prefs());
}

std::string defaultPrefsPath() {
  std::string base;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // Relative values are to be ignored.
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
      const passwd* pw = ::getpwuid(::getuid());
      home = (pw && pw->pw_dir) ? pw->pw_dir : nullptr;
    }
    base = home ? std::string(home) + "/.local/share" : std::string(".");
  }
  std::string dir = base + "/ridgeline";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);  // a failure shows up as the open's one error line
  return dir + "/prefs.db";
}

Prefs& installPrefs(World& w, std::unique_ptr<Prefs> p) {
  if (!p) p = Prefs::inMemory();
  return w.addModule(std::move(p));
}

}  // namespace rl

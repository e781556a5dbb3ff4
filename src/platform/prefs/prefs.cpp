#include "platform/prefs/prefs.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <tuple>

namespace rl {

static_assert(sizeof(int) == 4, "prefs values are 32-bit");

namespace {

// Another process's write holds the lock for microseconds; this covers a slow disk.
constexpr int kBusyTimeoutMs = 500;
// Opening waits longer: another copy may be checking or creating the store at the same moment.
constexpr int kOpenBusyTimeoutMs = 5000;
// How long a copy waits for another copy to finish opening the store before giving up on it.
constexpr int kOpenLockWaitMs = 10000;
// Flush may run every frame, and writes keep coming while the store is failing: neither may stall
// frames waiting for another process.
constexpr int kShortBusyTimeoutMs = 20;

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

std::string describe(sqlite3* db, int rc) {
  std::string out = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  int sys = db ? sqlite3_system_errno(db) : 0;
  if (sys != 0 && (rc & 0xff) != SQLITE_NOTADB && (rc & 0xff) != SQLITE_CORRUPT)
    out += std::string(" (") + std::strerror(sys) + ")";
  return out;
}

// Runs a statement that needs no parameters and ignores its rows.
int exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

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

void loadRows(sqlite3* db, const std::string& path, Attempt& a, int* rc) {
  sqlite3_stmt* st = nullptr;
  *rc = sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &st, nullptr);
  if (*rc != SQLITE_OK) return;
  int r;
  while ((r = sqlite3_step(st)) == SQLITE_ROW) {
    if (sqlite3_column_type(st, 0) != SQLITE_TEXT) {
      a.warnings.push_back("prefs: " + path + " has a row whose key is not text; ignored");
      continue;
    }
    const char* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    std::string key(k, static_cast<size_t>(sqlite3_column_bytes(st, 0)));
    sqlite3_int64 v = sqlite3_column_int64(st, 1);
    if (sqlite3_column_type(st, 1) != SQLITE_INTEGER || v < INT_MIN || v > INT_MAX) {
      // Left on disk until the game writes the key; the game sees 0 meanwhile.
      a.warnings.push_back("prefs: key \"" + key + "\" in " + path +
                           " does not hold a 32-bit integer; it reads 0");
      a.values[key] = 0;
      a.odd.insert(key);
      continue;
    }
    a.values[key] = static_cast<int>(v);
  }
  *rc = (r == SQLITE_DONE) ? SQLITE_OK : sqlite3_errcode(db);
  sqlite3_finalize(st);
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
    a.busy = (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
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
    loadRows(a.db, path, a, &rc);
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

}  // namespace

std::unique_ptr<Prefs> Prefs::open(const std::string& path, Log& log) {
  std::unique_ptr<Prefs> p(new Prefs());
  p->path_ = path;
  p->log_ = &log;
  if (path.empty()) {
    log.error("prefs: no file named for the store; progress will not be saved this run");
    return p;
  }
  // Reading a pipe or a device would wait forever or read nonsense; nothing is made beside them.
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    log.error(cannotSave(path, "not a regular file"));
    return p;
  }

  StoreLock lock(path);
  const bool opening = lock.holdOpening();
  Attempt a = tryOpenPatiently(path);
  if (a.verdict == Verdict::NotAStore) {
    closeDb(a.db);
    const std::string bad = "it is not a readable preferences store (" + a.reason + ")";
    if (!opening || !lock.aloneWithIt()) {
      // Another copy may be writing to it: moving it now would lose that copy's progress.
      log.error(cannotSave(path, bad + (lock.usable() ? " and another running copy of the game has it open"
                                                      : " and its lock file " + path +
                                                            ".lock cannot be made (" + lock.whyNot() + ")")));
      return p;
    }
    std::string err;
    auto moved = moveAside(path, &err);
    if (!moved) {
      log.error(cannotSave(path, bad + " and cannot be moved aside (" + err + ")"));
      return p;
    }
    log.warning("prefs: " + path + " is not a readable preferences store (" + a.reason + "); moved it to " +
                *moved + " and started a fresh one");
    a = tryOpenPatiently(path);
    if (a.verdict != Verdict::Ok) {
      closeDb(a.db);
      log.error(cannotSave(path, a.reason));
      return p;
    }
  }
  for (const auto& w : a.warnings) log.warning(w);
  p->values_ = std::move(a.values);
  if (a.verdict == Verdict::CannotUse) {
    // Whatever could be read still serves this run.
    closeDb(a.db);
    log.error(cannotSave(path, a.reason));
    return p;
  }
  p->odd_ = std::move(a.odd);
  p->db_ = a.db;
  int rc = sqlite3_prepare_v3(p->db_,
                              "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                              "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                              -1, SQLITE_PREPARE_PERSISTENT, &p->upsert_, nullptr);
  if (rc != SQLITE_OK) {
    log.error(cannotSave(path, describe(p->db_, rc)));
    closeDb(p->db_);
    return p;
  }
  p->lockFd_ = lock.keepOpen();
  return p;
}

std::unique_ptr<Prefs> Prefs::inMemory() {
  return std::unique_ptr<Prefs>(new Prefs());
}

Prefs::~Prefs() {
  std::lock_guard lock(mu_);
  if (db_) {
    flushLocked();
    sqlite3_finalize(upsert_);
    closeDb(db_);
  }
  if (lockFd_ >= 0) ::close(lockFd_);
}

int Prefs::getInt(const std::string& key) const {
  std::lock_guard lock(mu_);
  auto it = values_.find(key);
  return it == values_.end() ? 0 : it->second;
}

bool Prefs::hasKey(const std::string& key) const {
  std::lock_guard lock(mu_);
  return values_.count(key) != 0;
}

void Prefs::setInt(const std::string& key, int value) {
  std::lock_guard lock(mu_);
  auto it = values_.find(key);
  if (it != values_.end() && it->second == value && !unsaved_.count(key) && !odd_.count(key)) return;
  values_[key] = value;
  if (!db_) return;
  if (!writeRow(key, value)) {
    unsaved_.insert(key);
    return;
  }
  unsaved_.erase(key);
  odd_.erase(key);
  if (failing_) retryUnsaved();
}

bool Prefs::writeRow(const std::string& key, int value) {
  sqlite3_reset(upsert_);
  sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(upsert_, 2, value);
  int rc = sqlite3_step(upsert_);
  sqlite3_reset(upsert_);
  if (rc != SQLITE_DONE) {
    reportWriteError(describe(db_, rc));
    return false;
  }
  dirty_ = true;
  return true;
}

void Prefs::retryUnsaved() {
  // One transaction: keys that failed together as a batch are saved together.
  std::vector<std::pair<std::string, int>> rows;
  for (const auto& k : unsaved_) rows.emplace_back(k, values_[k]);
  if (!rows.empty() && !writeRows(rows)) return;
  for (const auto& r : rows) odd_.erase(r.first);
  unsaved_.clear();
  if (failing_) {
    failing_ = false;
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  }
}

void Prefs::reportWriteError(const std::string& what) {
  // One line per run of failures, not one per frame.
  if (failing_) return;
  failing_ = true;
  sqlite3_busy_timeout(db_, kShortBusyTimeoutMs);
  if (log_) log_->error("prefs: could not save to " + path_ + ": " + what + "; will keep trying");
}

void Prefs::flush() {
  std::lock_guard lock(mu_);
  flushLocked();
}

void Prefs::flushLocked() {
  if (!db_) return;
  if (!unsaved_.empty()) retryUnsaved();
  if (!dirty_) return;

  exec(db_, "PRAGMA synchronous=FULL");
  sqlite3_busy_timeout(db_, kShortBusyTimeoutMs);
  sqlite3_stmt* st = nullptr;
  int busy = 1;
  int rc = sqlite3_prepare_v2(db_, "PRAGMA wal_checkpoint(FULL)", -1, &st, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
      busy = sqlite3_column_int(st, 0);
      rc = SQLITE_OK;
    }
  }
  sqlite3_finalize(st);
  sqlite3_busy_timeout(db_, failing_ ? kShortBusyTimeoutMs : kBusyTimeoutMs);
  exec(db_, "PRAGMA synchronous=NORMAL");
  if (rc != SQLITE_OK) {
    reportWriteError(describe(db_, rc));
    return;
  }
  if (busy != 0) {
    // Another connection holds the log back from the file; making the log itself durable keeps the
    // writes across power loss all the same (they are replayed on the next open).
    int fd = ::open((path_ + "-wal").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      ::fsync(fd);
      ::close(fd);
    }
  }
  if (!dirSynced_) {
    // A file created this run needs its folder entry on disk too.
    std::string dir = std::filesystem::path(path_).parent_path().string();
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
      if (::fsync(fd) == 0) dirSynced_ = true;
      ::close(fd);
    }
  }
  if (busy == 0) dirty_ = false;
}

bool Prefs::persistent() const {
  return db_ != nullptr;
}

const std::string& Prefs::path() const {
  return path_;
}

std::vector<std::pair<std::string, int>> Prefs::all() const {
  std::lock_guard lock(mu_);
  return {values_.begin(), values_.end()};
}

void Prefs::quit(World&) {
  flush();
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

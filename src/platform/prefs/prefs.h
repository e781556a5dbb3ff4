#pragma once
// The preferences store: 32-bit signed integers under case-sensitive string keys, kept in a small
// SQLite database so that saved progress outlives the run.
//
// Every write is committed before setInt returns, so a killed process keeps it; flush() makes all
// writes durable against power loss. Reads come from a cache, and writing the value a key already
// holds touches nothing on disk. A bad file never stops the game: it is moved aside and a fresh store
// starts, and a location that cannot be written falls back to an in-memory store for the run.
//
// Copies of the game running at once share the store: each waits for the other's lock, the schema is
// checked and created in one transaction, and a file another copy has open is never moved aside.
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/world.h"

struct sqlite3;
struct sqlite3_stmt;

namespace rl {

class Prefs : public Module {
 public:
  // Opens or creates the store. A file that is not a readable store (another program's database, one
  // with triggers or views, damaged bytes) is moved aside (to "<path>.corrupt-<unix time>[-n]", its
  // -wal/-shm siblings alongside), a warning naming both paths goes to `log`, and a fresh store
  // starts; but while another copy of the game has it open it stays where it is. A store that cannot
  // be opened or written (read-only folder, another copy holding a bad file, ...) gives ONE clear
  // error line on `log` and the game goes on with an in-memory store. The copies agree through
  // "<path>.lock", made beside the store. `log` must outlive the store: later write failures are
  // reported there too.
  static std::unique_ptr<Prefs> open(const std::string& path, Log& log);
  static std::unique_ptr<Prefs> inMemory();
  ~Prefs() override;
  Prefs(const Prefs&) = delete;
  Prefs& operator=(const Prefs&) = delete;

  int getInt(const std::string& key) const;  // missing key: 0
  void setInt(const std::string& key, int value);
  // Writes several keys in one transaction: a killed process keeps all of them or none. Readers see
  // them all at once too. A pair the caller must never see split (the credit a purchase takes and the
  // flag it gives) goes through here, not through two setInt calls.
  void setInts(const std::vector<std::pair<std::string, int>>& entries);
  bool hasKey(const std::string& key) const;
  void flush();             // durable against power loss
  bool persistent() const;  // false for the in-memory fallback
  // The file opened (or, for the fallback, the one that could not be); empty for inMemory().
  const std::string& path() const;
  std::vector<std::pair<std::string, int>> all() const;  // sorted by key, for the console and tests
  void quit(World&) override;                            // flushes

 private:
  Prefs() = default;
  bool writeRow(const std::string& key, int value);  // false when the disk write failed
  // All rows in one transaction, rolled back whole on any failure; false when it failed.
  bool writeRows(const std::vector<std::pair<std::string, int>>& rows);
  void retryUnsaved();
  void reportWriteError(const std::string& what);
  void flushLocked();

  mutable std::mutex mu_;
  std::string path_;
  Log* log_ = nullptr;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  std::map<std::string, int> values_;
  std::set<std::string> unsaved_;  // keys whose last disk write failed; retried on the next write/flush
  std::set<std::string> odd_;      // keys whose row on disk is not a 32-bit integer; read as 0
  bool dirty_ = false;             // committed since the last flush
  bool failing_ = false;           // a write error was reported and nothing has succeeded since
  bool dirSynced_ = false;         // the folder entry of the file has been made durable
  int lockFd_ = -1;                // "<path>.lock": tells other copies this one has the store open
};

// $XDG_DATA_HOME/ridgeline/prefs.db, else ~/.local/share/ridgeline/prefs.db (creates the folder).
std::string defaultPrefsPath();
// Adds the store as the world's module (an in-memory one if `p` is null).
Prefs& installPrefs(World& w, std::unique_ptr<Prefs> p);

}  // namespace rl

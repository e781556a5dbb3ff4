// Writes of several keys that must land together.
#include <sqlite3.h>

#include "platform/prefs/prefs.h"

namespace rl {

void Prefs::setInts(const std::vector<std::pair<std::string, int>>& entries) {
  std::lock_guard lock(mu_);
  bool changed = false;
  for (const auto& [key, value] : entries) {
    auto it = values_.find(key);
    if (it == values_.end() || it->second != value || unsaved_.count(key) || odd_.count(key)) changed = true;
  }
  if (!changed) return;
  for (const auto& [key, value] : entries) values_[key] = value;
  if (!db_) return;
  if (!writeRows(entries)) {
    // Retried together with whatever else is unsaved, in one transaction again.
    for (const auto& e : entries) unsaved_.insert(e.first);
    return;
  }
  for (const auto& e : entries) {
    unsaved_.erase(e.first);
    odd_.erase(e.first);
  }
  if (failing_) retryUnsaved();
}

bool Prefs::writeRows(const std::vector<std::pair<std::string, int>>& rows) {
  auto failed = [&](int rc) {
    std::string what = sqlite3_errmsg(db_);
    if (what.empty()) what = sqlite3_errstr(rc);
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    reportWriteError(what);
    return false;
  };
  if (rows.size() == 1) return writeRow(rows[0].first, rows[0].second);
  int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return failed(rc);
  for (const auto& [key, value] : rows) {
    sqlite3_reset(upsert_);
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(upsert_, 2, value);
    rc = sqlite3_step(upsert_);
    sqlite3_reset(upsert_);
    if (rc != SQLITE_DONE) return failed(rc);
  }
  rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return failed(rc);
  dirty_ = true;
  return true;
}

}  // namespace rl

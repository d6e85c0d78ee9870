#include "platform/storage/background_check.h"

#include <sqlite3.h>

#include <map>
#include <set>
#include <string_view>

#include "platform/storage/file_health.h"
#include "platform/storage/sqlite_guard.h"

namespace qor::storage {
namespace {

// The file states this process checks now (false) or found sound (true). Never
// destroyed: a check of a file still open when the process ends may finish while the
// process's statics are being destroyed.
std::mutex checkedMutex;
std::map<BackgroundCheck::Stamp, bool>& Checked() {
  static auto* checked = new std::map<BackgroundCheck::Stamp, bool>();
  return *checked;
}
// The states found sound whose count through an index is the table's (same mutex).
std::set<BackgroundCheck::Stamp>& Counted() {
  static auto* counted = new std::set<BackgroundCheck::Stamp>();
  return *counted;
}

std::int64_t CountOf(sqlite3* db, const char* sql) {
  sqlite3_stmt* count = nullptr;
  std::int64_t result = -1;
  if (sqlite3_prepare_v2(db, sql, -1, &count, nullptr) == SQLITE_OK && sqlite3_step(count) == SQLITE_ROW) {
    result = sqlite3_column_int64(count, 0);
  }
  sqlite3_finalize(count);
  return result;
}

// Inside the check's read transaction, after the quick check found the file sound: whether
// that state is `stamp`'s, kept by a rollback journal, and counted alike in the table and
// through the index SQLite chooses (the count RECORDS answers from it).
bool CountsAgree(sqlite3* db, const BackgroundCheck::Stamp& stamp) {
  if (ChangeCounterThrough(db) != stamp.changeCounter || stamp.changeCounter == 0) return false;
  sqlite3_stmt* mode = nullptr;
  bool journaled = false;
  if (sqlite3_prepare_v2(db, "PRAGMA main.journal_mode", -1, &mode, nullptr) == SQLITE_OK &&
      sqlite3_step(mode) == SQLITE_ROW) {
    journaled = std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(mode, 0))) != "wal";
  }
  sqlite3_finalize(mode);
  if (!journaled) return false;
  const std::int64_t table = CountOf(db, "SELECT count(*) FROM records NOT INDEXED");
  return table >= 0 && CountOf(db, "SELECT count(*) FROM records") == table;
}

}  // namespace

void BackgroundCheck::start(const std::string& path, const Stamp& stamp, int busyMilliseconds) {
  stop();
  {
    std::lock_guard lock(checkedMutex);
    if (!Checked().emplace(stamp, false).second) return;  // checked, or being checked
  }
  shared_ = std::make_shared<Shared>();
  thread_ = std::thread(Run, shared_, path, stamp, busyMilliseconds);
}

void BackgroundCheck::Run(const std::shared_ptr<Shared>& shared, const std::string& path, const Stamp& stamp,
                          int busyMilliseconds) {
  sqlite3* db = nullptr;
  int verdict = 0;
  bool finished = false;  // the check went to its end
  bool counted = false;   // and the counts agreed
  std::string report;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, nullptr) == SQLITE_OK) {
    sqlite3_extended_result_codes(db, 1);
    HardenConnection(db);
    sqlite3_busy_timeout(db, busyMilliseconds);
    // The check reads each page once: a small cache does as well as a large one, and
    // keeps the memory the program takes meanwhile small.
    sqlite3_exec(db, "PRAGMA cache_size = 100", nullptr, nullptr, nullptr);
    bool stopping;
    {
      std::lock_guard lock(shared->mutex);
      stopping = shared->stopping;
      if (!stopping) shared->db = db;
    }
    if (!stopping) {
      // One read transaction: the counts see the state the check saw.
      sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
      verdict = CheckIntegrity(db, report);
      finished = verdict != kCheckUnfinished;
      counted = verdict == 0 && finished && CountsAgree(db, stamp);
      sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    std::lock_guard lock(shared->mutex);
    shared->db = nullptr;
  }
  // A file that cannot even be opened here is left to the reads, which report why.
  sqlite3_close_v2(db);
  {
    // Found sound, this state needs no check again; otherwise the next open checks anew.
    std::lock_guard lock(checkedMutex);
    if (verdict == 0 && finished) {
      Checked()[stamp] = true;
      if (counted) Counted().insert(stamp);
    } else {
      Checked().erase(stamp);
    }
  }
  std::lock_guard lock(shared->mutex);
  if (!shared->stopping && finished && verdict > 0) {
    shared->verdict = verdict;
    shared->report = std::move(report);
  }
  shared->done = true;
  shared->ended.notify_all();
}

int BackgroundCheck::verdict(bool wait, std::string& report) {
  if (!seenEnd_) {
    if (!shared_) return 0;
    std::unique_lock lock(shared_->mutex);
    if (wait) shared_->ended.wait(lock, [this] { return shared_->done; });
    if (!shared_->done) return 0;
    seenEnd_ = true;
    verdict_ = shared_->verdict;
    report_ = shared_->report;
  }
  if (verdict_ != 0) report = report_;
  return verdict_;
}

bool BackgroundCheck::CountedSound(const Stamp& stamp) {
  std::lock_guard lock(checkedMutex);
  return Counted().count(stamp) != 0;
}

void BackgroundCheck::stop() {
  if (shared_) {
    std::lock_guard lock(shared_->mutex);
    shared_->stopping = true;
    if (shared_->db != nullptr) sqlite3_interrupt(shared_->db);
  }
  if (thread_.joinable()) thread_.join();
  shared_.reset();
  seenEnd_ = false;
  verdict_ = 0;
  report_.clear();
}

}  // namespace qor::storage

#include "platform/storage/sqlite/background_check.h"

#include <sqlite3.h>

#include <map>
#include <set>

#include "platform/storage/sqlite/file_health.h"
#include "platform/storage/sqlite/sqlite_db.h"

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

std::int64_t CountOf(SqliteConnection& db, const std::string& sql) {
  StatementUse count(db.statement(sql));
  return count && count.step() == Step::Row ? count.columnInt(0) : -1;
}

// Inside the check's read transaction, after the quick check found the file sound: whether
// that state is `stamp`'s, kept by a rollback journal, and counted alike in the table and
// through the index SQLite chooses (the count RECORDS answers from it).
bool CountsAgree(SqliteConnection& db, const BackgroundCheck::Stamp& stamp) {
  if (ChangeCounterThrough(db.handle()) != stamp.changeCounter || stamp.changeCounter == 0) return false;
  {
    StatementUse mode(db.statement("PRAGMA main.journal_mode"));
    if (!mode || mode.step() != Step::Row || mode.columnBytes(0) == "wal") return false;
  }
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
  SqliteConnection db;
  int verdict = 0;
  bool finished = false;  // the check went to its end
  bool counted = false;   // and the counts agreed
  std::string report;
  if (db.open(path, true, false, true) == SQLITE_OK) {
    db.setBusyTimeout(busyMilliseconds);
    // The check reads each page once: a small cache does as well as a large one, and
    // keeps the memory the program takes meanwhile small.
    db.exec("PRAGMA cache_size = 100");
    bool stopping;
    {
      std::lock_guard lock(shared->mutex);
      stopping = shared->stopping;
      if (!stopping) shared->db = db.handle();
    }
    if (!stopping) {
      // One read transaction: the counts see the state the check saw.
      db.exec("BEGIN");
      verdict = CheckIntegrity(db.handle(), report);
      finished = verdict != kCheckUnfinished;
      counted = verdict == 0 && finished && CountsAgree(db, stamp);
      db.exec("COMMIT");
    }
    std::lock_guard lock(shared->mutex);
    shared->db = nullptr;
  }
  // A file that cannot even be opened here is left to the reads, which report why.
  db.close();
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

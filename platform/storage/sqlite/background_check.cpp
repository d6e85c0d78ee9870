#include "platform/storage/sqlite/background_check.h"

#include <sqlite3.h>

#include <map>

#include "platform/storage/sqlite/file_health.h"
#include "platform/storage/sqlite/sqlite_guard.h"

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
      verdict = CheckIntegrity(db, report);
      finished = verdict != kCheckUnfinished;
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

// Opening a data file with SQLite directly, as a tool that goes around the file's write
// guard would (its triggers switched off), so that tests can damage files the ways other
// programs could.
#pragma once

#include <sqlite3.h>

#include <string>

namespace qor::testing {

// sqlite3_open with triggers off; the caller closes the handle.
inline sqlite3* OpenPastTheGuard(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  // The driver may still be checking a file it opened, in a read transaction of its own
  // (platform/storage/sqlite/background_check.h): a test's write waits for it as a station would.
  sqlite3_busy_timeout(db, 10000);
  return db;
}

}  // namespace qor::testing

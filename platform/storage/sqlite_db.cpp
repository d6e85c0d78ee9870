/*
 * Keeps one SQLite connection and the statements prepared on it, cached by their exact SQL text.
 * Until open succeeds, statement and exec fail with SQLITE_MISUSE. A failure leaves its code and
 * message in two shared fields that a later successful statement or exec does not clear, so read
 * them only right after a failure.
 */
#include "platform/storage/sqlite_db.h"

#include "platform/storage/sqlite_guard.h"

namespace qor::storage {

Database::~Database() { close(); }

int Database::open(const std::string& path, bool readOnly, bool create) {
  close();
  int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
  if (create && !readOnly) flags |= SQLITE_OPEN_CREATE;
  // A connection is used by one thread at a time (its file's), so SQLite need not lock it
  // at every call (about a tenth of the time of adding a record went to those locks).
  flags |= SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX;
  int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    lastCode_ = db_ ? sqlite3_extended_errcode(db_) : rc;
    lastMessage_ = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    // SQLite usually hands back a handle even when opening fails; it must still be closed, after
    // its message has been copied.
    sqlite3_close_v2(db_);
    db_ = nullptr;
    return rc;
  }
  sqlite3_extended_result_codes(db_, 1);
  if (rc = HardenConnection(db_); rc != SQLITE_OK) {
    lastCode_ = rc;
    lastMessage_ = "the connection cannot be made safe: " + std::string(sqlite3_errstr(rc));
    sqlite3_close_v2(db_);
    db_ = nullptr;
    return rc;
  }
  lastCode_ = SQLITE_OK;
  lastMessage_.clear();
  return rc;
}

void Database::close() {
  // Statement pointers handed out earlier dangle from here on. Left unfinalized, they would keep
  // the connection alive past sqlite3_close_v2.
  for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
  statements_.clear();
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

sqlite3_stmt* Database::statement(const std::string& sql) {
  if (auto found = statements_.find(sql); found != statements_.end()) return found->second;
  if (!db_) {
    lastCode_ = SQLITE_MISUSE;
    lastMessage_ = "file is not open";
    return nullptr;
  }
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                              &statement, nullptr);
  if (rc != SQLITE_OK) {
    fail(rc);
    sqlite3_finalize(statement);
    return nullptr;
  }
  statements_.emplace(sql, statement);
  return statement;
}

void Database::forgetStatementsWith(std::string_view text) {
  for (auto it = statements_.begin(); it != statements_.end();) {
    // A plain substring match: "tx1" also hits SQL naming "tx12", so the caller's text needs its
    // own delimiter.
    if (it->first.find(text) == std::string::npos) {
      ++it;
      continue;
    }
    sqlite3_finalize(it->second);
    it = statements_.erase(it);
  }
}

int Database::exec(const std::string& sql) {
  if (!db_) {
    lastCode_ = SQLITE_MISUSE;
    lastMessage_ = "file is not open";
    return SQLITE_MISUSE;
  }
  int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail(rc);
  return rc;
}

void Database::allowSchemaRepair(bool allow) {
  // The flag is inverted: allowing repair passes 0, which turns defensive mode off.
  if (db_) sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, allow ? 0 : 1, nullptr);
}

void Database::setBusyTimeout(int milliseconds) {
  if (db_) sqlite3_busy_timeout(db_, milliseconds);
}

int Database::fail(int rc) {
  lastCode_ = db_ ? sqlite3_extended_errcode(db_) : rc;
  // Keeps the caller's code when the connection itself reports no error.
  if (lastCode_ == SQLITE_OK) lastCode_ = rc;
  lastMessage_ = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
  return rc;
}

std::string_view StatementUse::columnBytes(int n) const {
  // The blob is fetched before its size, since fetching may convert the value. The view lasts only
  // until the next step or reset; NULL and a zero-length value both come back empty.
  const void* data = sqlite3_column_blob(statement_, n);
  int size = sqlite3_column_bytes(statement_, n);
  if (!data || size <= 0) return {};
  return {static_cast<const char*>(data), static_cast<std::size_t>(size)};
}

std::string Quoted(std::string_view identifier) {
  std::string quoted;
  quoted.reserve(identifier.size() + 2);
  quoted += '"';
  quoted += identifier;
  quoted += '"';
  return quoted;
}

}  // namespace qor::storage

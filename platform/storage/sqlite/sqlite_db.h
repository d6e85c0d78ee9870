// SqliteConnection: one SQLite connection with its cache of prepared statements, the
// SQLite engine's Connection (engine.h). Internal to the storage library (the framework
// never sees SQLite).
//
// Statements are prepared once per SQL text and reused; every SQL text is made by the
// driver from the validated declaration, and every value travels as a bound parameter.
#pragma once

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/storage/engine.h"

namespace qor::storage {

class SqliteStatement final : public Statement {
 public:
  SqliteStatement(sqlite3_stmt* statement, class SqliteConnection& connection)
      : statement_(statement), connection_(connection) {}
  ~SqliteStatement() override { sqlite3_finalize(statement_); }
  sqlite3_stmt* handle() const { return statement_; }

  void bindNull(int n) override { sqlite3_bind_null(statement_, n); }
  void bindInt(int n, std::int64_t value) override { sqlite3_bind_int64(statement_, n, value); }
  void bindReal(int n, double value) override { sqlite3_bind_double(statement_, n, value); }
  void bindText(int n, std::string_view utf8) override {
    sqlite3_bind_text(statement_, n, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
  }
  void bindBlob(int n, std::string_view bytes) override {
    sqlite3_bind_blob(statement_, n, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
  }
  // "" rather than no pointer for an empty text: an empty text, not NULL.
  void bindTextInPlace(int n, std::string_view utf8) override {
    sqlite3_bind_text(statement_, n, utf8.empty() ? "" : utf8.data(), static_cast<int>(utf8.size()), SQLITE_STATIC);
  }
  void bindBlobInPlace(int n, std::string_view bytes) override {
    sqlite3_bind_blob(statement_, n, bytes.empty() ? "" : bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
  }
  Step step() override;
  ColumnKind kind(int column) const override;
  std::int64_t columnInt(int column) const override { return sqlite3_column_int64(statement_, column); }
  double columnReal(int column) const override { return sqlite3_column_double(statement_, column); }
  std::string_view columnBytes(int column) const override;
  std::int64_t changes() const override { return sqlite3_changes64(sqlite3_db_handle(statement_)); }
  void reset() override {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
    started_ = false;
  }

 private:
  sqlite3_stmt* statement_;
  SqliteConnection& connection_;
  bool started_ = false;
};

// How a connection waits for a file another station keeps busy: in short naps, up to
// the time given (the file's "Recover=", 0: not at all), telling the runtime it is still
// busy between them (StillBusy, platform/core/busy.h) so that the windows of a waiting
// window thread are drawn meanwhile instead of frozen. Installed on one connection; it
// must live as long as that connection does.
class BusyWait {
 public:
  void install(sqlite3* db, int milliseconds);

 private:
  static int OnBusy(void* self, int count);
  int milliseconds_ = 0;
  std::chrono::steady_clock::time_point since_;
};

class SqliteConnection final : public Connection {
 public:
  SqliteConnection() = default;
  ~SqliteConnection() override;  // finalizes the statements and closes the connection

  // Opens `path` (read only or read and write; `create` makes a missing file) with the
  // defensive settings of sqlite_guard.h. Returns SQLite's result code; on failure the
  // connection is closed again and failure() says why. A connection of a thread of its own
  // (`ownThread`: no window waits for it) never tells the runtime it is still busy
  // (StillBusy): its long statements and its waits for a busy file go on quietly.
  int open(const std::string& path, bool readOnly, bool create, bool ownThread = false);
  void close() override;
  bool isOpen() const override { return db_ != nullptr; }
  sqlite3* handle() const { return db_; }

  Statement* statement(const std::string& sql) override;
  bool exec(const std::string& sql) override;
  bool savepoint(const std::string& name) override;
  bool release(const std::string& name) override;
  void rollbackTo(const std::string& name) override;
  std::unique_ptr<BulkInsert> bulkInsert(const std::string& table, const std::vector<std::string>& columns) override;

  // Finalizes the cached statements whose SQL contains `text` (those naming a database
  // about to be detached).
  void forgetStatementsWith(std::string_view text);
  void setBusyTimeout(int milliseconds);
  // Lifts SQLite's defensive mode while a damaged schema is repaired (writable_schema),
  // and sets it again.
  void allowSchemaRepair(bool allow);
  // SQLite's result code of the last failure (SQLITE_OK when none).
  int lastCode() const { return lastCode_; }
  // Records a failure of `rc` with the connection's message; returns rc.
  int fail(int rc);

 private:
  sqlite3* db_ = nullptr;
  BusyWait busyWait_;
  bool ownThread_ = false;
  std::map<std::string, std::unique_ptr<SqliteStatement>, std::less<>> statements_;
  int lastCode_ = SQLITE_OK;
};

// The runtime's code for an SQLite result code (extended or primary).
int RuntimeCodeOfSqlite(int extendedCode);

}  // namespace qor::storage

// Database: one SQLite connection with its cache of prepared statements. Internal to the
// storage library (the framework never sees SQLite).
//
// Statements are prepared once per SQL text and reused; every SQL text is made by the
// driver from the validated declaration, and every value travels as a bound parameter.
// A Statement handed out is reset and cleared of its bindings when the StatementUse
// holding it ends, so no read keeps a snapshot open between runtime calls.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace qor::storage {

class Database {
 public:
  Database() = default;
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  ~Database();  // finalizes the statements and closes the connection

  // Opens `path` (read only or read and write; `create` makes a missing file) with the
  // defensive settings of sqlite_guard.h. Returns SQLite's result code; on failure the
  // connection is closed again and lastMessage() says why.
  int open(const std::string& path, bool readOnly, bool create);
  void close();
  bool isOpen() const { return db_ != nullptr; }
  sqlite3* handle() const { return db_; }

  // The cached statement for `sql`, prepared on first use; nullptr when it does not
  // prepare (lastCode()/lastMessage() say why).
  sqlite3_stmt* statement(const std::string& sql);
  // Finalizes the cached statements whose SQL contains `text` (those naming a database
  // about to be detached).
  void forgetStatementsWith(std::string_view text);
  // Runs statements without results; returns SQLite's result code.
  int exec(const std::string& sql);
  void setBusyTimeout(int milliseconds);
  // Lifts SQLite's defensive mode while a damaged schema is repaired (writable_schema),
  // and sets it again.
  void allowSchemaRepair(bool allow);

  int lastCode() const { return lastCode_; }
  const std::string& lastMessage() const { return lastMessage_; }
  // Records a failure of `rc` with the connection's message.
  int fail(int rc);

 private:
  sqlite3* db_ = nullptr;
  std::map<std::string, sqlite3_stmt*, std::less<>> statements_;
  int lastCode_ = SQLITE_OK;
  std::string lastMessage_;
};

// Resets a statement and clears its bindings when it goes out of scope.
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* statement) : statement_(statement) {}
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;
  ~StatementUse() {
    if (statement_) {
      sqlite3_reset(statement_);
      sqlite3_clear_bindings(statement_);
    }
  }
  sqlite3_stmt* get() const { return statement_; }
  explicit operator bool() const { return statement_ != nullptr; }

  void bindInt(int n, std::int64_t value) { sqlite3_bind_int64(statement_, n, value); }
  void bindBlob(int n, std::string_view bytes) {
    sqlite3_bind_blob(statement_, n, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
  }
  // Binds `bytes` where they lie, without a copy: they must outlive this StatementUse.
  void bindBlobInPlace(int n, std::string_view bytes) {
    sqlite3_bind_blob(statement_, n, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
  }
  void bindText(int n, std::string_view utf8) {
    sqlite3_bind_text(statement_, n, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
  }
  int step() { return sqlite3_step(statement_); }
  std::int64_t columnInt(int n) const { return sqlite3_column_int64(statement_, n); }
  std::string_view columnBytes(int n) const;  // blob or text bytes of column n

 private:
  sqlite3_stmt* statement_;
};

// Quotes an identifier that the driver made from a validated label.
std::string Quoted(std::string_view identifier);

}  // namespace qor::storage

/*
 * Runs SQL on one SQLite connection and turns SQLite's results and error codes into the library's
 * own. A connection prepares each SQL text once, keeps the statement under that text and lends it
 * out, also to the bulk insert, which steps it once per row. Failures of stepping, preparing and
 * executing go through fail(), which records the extended code, the message and the runtime error.
 * The thread choice made at open decides how long work and waits for a lock behave: on a thread of
 * its own SQLite simply runs and sleeps, otherwise both keep asking StillBusy().
 */
#include "platform/storage/sqlite/sqlite_db.h"

#include <algorithm>
#include <thread>
#include <vector>

#include "platform/core/busy.h"
#include "platform/storage/sqlite/sqlite_guard.h"
#include "platform/storage/sqlite/sqlite_search.h"

namespace qor::storage {
namespace {

// SQLite's virtual machine instructions between two looks at the clock (StillBusy): some
// few microseconds of work, beside which reading the clock is cheap.
constexpr int kInstructionsBetweenBusyChecks = 1000;

}  // namespace

// The low byte of an extended code is its primary code: 2067 & 0xFF is 19, SQLITE_CONSTRAINT, and
// 2067 itself is SQLITE_CONSTRAINT_UNIQUE, so it becomes DuplicateKey. A bare 19 does not tell
// which constraint failed and becomes DriverError.
int RuntimeCodeOfSqlite(int extendedCode) {
  switch (extendedCode & 0xFF) {
    case SQLITE_CONSTRAINT:
      return extendedCode == SQLITE_CONSTRAINT_UNIQUE || extendedCode == SQLITE_CONSTRAINT_PRIMARYKEY
                 ? err::DuplicateKey
                 : err::DriverError;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH: return err::AccessDenied;
    default: return err::DriverError;
  }
}

Step SqliteStatement::step() {
  if (!started_) {
    started_ = true;
    if (connection_.tracing()) connection_.traced(sqlite3_sql(statement_));
  }
  const int rc = sqlite3_step(statement_);
  if (rc == SQLITE_ROW) return Step::Row;
  if (rc == SQLITE_DONE) return Step::Done;
  connection_.fail(rc);
  return Step::Failed;
}

ColumnKind SqliteStatement::kind(int column) const {
  switch (sqlite3_column_type(statement_, column)) {
    case SQLITE_INTEGER: return ColumnKind::Integer;
    case SQLITE_FLOAT: return ColumnKind::Real;
    case SQLITE_TEXT: return ColumnKind::Text;
    case SQLITE_BLOB: return ColumnKind::Blob;
    default: return ColumnKind::Null;
  }
}

// The blob is fetched before its size because fetching may convert the value, and the size must be
// that of the converted form. NULL and a zero-length value both give an empty view; kind() tells
// them apart. The view points into SQLite's memory and ends with the next step or reset.
std::string_view SqliteStatement::columnBytes(int column) const {
  const void* data = sqlite3_column_blob(statement_, column);
  int size = sqlite3_column_bytes(statement_, column);
  if (!data || size <= 0) return {};
  return {static_cast<const char*>(data), static_cast<std::size_t>(size)};
}

namespace {

// Prepared inserts of one row after another into one table.
class SqliteBulkInsert final : public BulkInsert {
 public:
  // The statement is borrowed from the connection's cache, so this object must not outlive it
  // there.
  explicit SqliteBulkInsert(Statement* insert) : insert_(insert) {}
  ValueSink& row() override { return *insert_; }
  // The reset comes after a failed step too, so that the statement can take the next row.
  bool add() override {
    const Step step = insert_->step();
    insert_->reset();
    return step == Step::Done;
  }
  // Nothing is left to flush: add() has already run the insert of each row.
  bool finish() override { return true; }

 private:
  Statement* insert_;
};

}  // namespace

SqliteConnection::~SqliteConnection() { close(); }

int SqliteConnection::open(const std::string& path, bool readOnly, bool create, bool ownThread) {
  close();
  ownThread_ = ownThread;
  int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
  if (create && !readOnly) flags |= SQLITE_OPEN_CREATE;
  // A connection is used by one thread at a time (its file's), so SQLite need not lock it
  // at every call (about a tenth of the time of adding a record went to those locks).
  flags |= SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX;
  int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  // SQLite usually hands back a handle even when opening fails: it supplies the message, so fail()
  // comes first, and it must still be closed.
  if (rc != SQLITE_OK) {
    fail(rc);
    sqlite3_close_v2(db_);
    db_ = nullptr;
    return rc;
  }
  sqlite3_extended_result_codes(db_, 1);
  if (rc = HardenConnection(db_); rc == SQLITE_OK) rc = RegisterFold(db_);
  // A statement that reads long (a search through many records inside SQLite) lets the
  // windows be drawn meanwhile, as a filter that passes over records does; told to stop,
  // it is interrupted (SQLITE_INTERRUPT).
  if (!ownThread) {
    sqlite3_progress_handler(
        db_, kInstructionsBetweenBusyChecks, [](void*) { return StillBusy() ? 1 : 0; }, nullptr);
  }
  if (rc != SQLITE_OK) {
    lastCode_ = rc;
    setFailure(std::to_string(rc), "the connection cannot be made safe: " + std::string(sqlite3_errstr(rc)));
    sqlite3_close_v2(db_);
    db_ = nullptr;
    return rc;
  }
  beginSession();
  lastCode_ = SQLITE_OK;
  setFailure({}, {}, err::NoError);
  return rc;
}

// Statements go before the connection, since sqlite3_close_v2 keeps a connection alive while it
// has unfinalized statements. Pointers got from statement() are dead afterwards.
void SqliteConnection::close() {
  statements_.clear();
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

// Callers with the same text share one statement, so they must not use it at the same time. The
// connection owns it; the pointer lasts until close() or forgetStatementsWith(). Null means that
// the failure is set.
Statement* SqliteConnection::statement(const std::string& sql) {
  if (auto found = statements_.find(sql); found != statements_.end()) return found->second.get();
  if (!db_) {
    lastCode_ = SQLITE_MISUSE;
    setFailure(std::to_string(SQLITE_MISUSE), "file is not open");
    return nullptr;
  }
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement,
                              nullptr);
  if (rc != SQLITE_OK) {
    fail(rc);
    sqlite3_finalize(statement);
    return nullptr;
  }
  auto made = std::make_unique<SqliteStatement>(statement, *this);
  Statement* kept = made.get();
  statements_.emplace(sql, std::move(made));
  return kept;
}

// Matches `text` anywhere in the SQL, so a short name also drops statements that merely contain
// it; they are prepared again when next asked for.
void SqliteConnection::forgetStatementsWith(std::string_view text) {
  for (auto it = statements_.begin(); it != statements_.end();) {
    if (it->first.find(text) == std::string::npos) {
      ++it;
    } else {
      it = statements_.erase(it);
    }
  }
}

bool SqliteConnection::exec(const std::string& sql) {
  if (!db_) {
    lastCode_ = SQLITE_MISUSE;
    setFailure(std::to_string(SQLITE_MISUSE), "file is not open");
    return false;
  }
  traced(sql);
  int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    fail(rc);
    return false;
  }
  return true;
}

bool SqliteConnection::savepoint(const std::string& name) { return exec("SAVEPOINT " + name); }
bool SqliteConnection::release(const std::string& name) { return exec("RELEASE " + name); }
// ROLLBACK TO undoes the changes but leaves the savepoint open; the RELEASE removes it.
void SqliteConnection::rollbackTo(const std::string& name) { exec("ROLLBACK TO " + name + "; RELEASE " + name); }

// For table t with columns a and b the text is "INSERT INTO t(a, b) VALUES(?, ?)". Names go in as
// given, so the caller quotes them where needed.
std::unique_ptr<BulkInsert> SqliteConnection::bulkInsert(const std::string& table,
                                                         const std::vector<std::string>& columns) {
  std::string list, values;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    list += (i ? ", " : "") + columns[i];
    values += i ? ", ?" : "?";
  }
  Statement* insert = statement("INSERT INTO " + table + "(" + list + ") VALUES(" + values + ")");
  if (!insert) return nullptr;
  return std::make_unique<SqliteBulkInsert>(insert);
}

void SqliteConnection::allowSchemaRepair(bool allow) {
  if (db_) sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, allow ? 0 : 1, nullptr);
}

void SqliteConnection::setBusyTimeout(int milliseconds) {
  if (!db_) return;
  if (ownThread_) {
    sqlite3_busy_timeout(db_, milliseconds);
  } else {
    busyWait_.install(db_, milliseconds);
  }
}

// SQLite keeps the address of this object, which must therefore stay in place while the handler is
// installed. With zero or less there is no handler, and a locked file fails at once.
void BusyWait::install(sqlite3* db, int milliseconds) {
  milliseconds_ = milliseconds;
  if (milliseconds <= 0) sqlite3_busy_handler(db, nullptr, nullptr);
  else sqlite3_busy_handler(db, &BusyWait::OnBusy, this);
}

// `count` is the number of earlier calls for the same lock, so 0 starts the clock. Returning 0
// gives up, 1 tries again. With 25 ms allowed the naps are about 10, 10 and at most 5 ms.
int BusyWait::OnBusy(void* self, int count) {
  // A nap short enough that the windows stay lively, long enough not to spin.
  constexpr auto kNap = std::chrono::milliseconds(10);
  auto& wait = *static_cast<BusyWait*>(self);
  const auto now = std::chrono::steady_clock::now();
  if (count == 0) wait.since_ = now;
  const auto left = std::chrono::milliseconds(wait.milliseconds_) - (now - wait.since_);
  if (left <= std::chrono::milliseconds(0)) return 0;
  std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(kNap, left));
  // Told to stop, the wait gives up; the caller then reports the stop, not the lock.
  return StillBusy() ? 0 : 1;
}

// Call it right after the failing call, as the handle remembers only its latest error. The
// handle's code is taken only when it refines `rc`: 2067 refines 19, while 0 or another primary
// code is passed over for `rc`.
int SqliteConnection::fail(int rc) {
  int extended = db_ ? sqlite3_extended_errcode(db_) : rc;
  if (extended == SQLITE_OK || (extended & 0xFF) != (rc & 0xFF)) extended = rc;
  lastCode_ = extended;
  std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
  setFailure(std::to_string(extended), std::move(message), RuntimeCodeOfSqlite(extended));
  return rc;
}

}  // namespace qor::storage

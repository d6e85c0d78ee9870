// The seam between the keyed-file driver and the database engine that stores its files.
// Internal to the storage library.
//
// The driver is one body of code: the services of file_services.h, view.h and
// transactions.h, the key and record codecs, positions, the cursor's page window, sorted
// orders and filter evaluation are written once, over the interfaces of this header. What
// truly differs between engines sits behind them:
//  - Connection and Statement: one connection to the engine and its prepared statements.
//    SQL texts are written once, with `?` or `?N` parameters (an engine that numbers its
//    parameters otherwise translates them) and the identifiers the driver made; every
//    value travels as a bound parameter.
//  - Engine: one per declared file: where and how the file is stored (opening with its
//    checks, making, rebuilding, checking, removing), the file's table as SQL names it,
//    record numbers, the frame around a write, holds, the signal of other stations'
//    commits, and the carrier of a transaction over several files.
// Two engines implement it: SQLite (a file on this machine, sqlite/sqlite_engine.h) and
// PostgreSQL (a table on a server, postgres/pg_engine.h). A file's name chooses: a PostgreSQL
// connection URI names a file on a server (file_name.h), anything else a path.
//
// The library's files sit on floors (docs/architecture.md, "The storage library's floors"),
// this header on the second: the engines include it and what lies below the driver's
// services, never those services, and only engine.cpp includes an engine's header.
//
// Thread safety: as the file's (file.h): one thread at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/error_state.h"

namespace qor {
struct FileCheckReport;
struct FileIdentity;
struct KeyDecl;
}  // namespace qor

namespace qor::storage {

struct FileState;
struct KeyShape;
struct SearchTerm;

// The outcome of one step of a statement.
enum class Step { Row, Done, Failed };

// What a result column holds in the current row.
enum class ColumnKind { Null, Integer, Real, Text, Blob };

// Values given by parameter number (1-based): a statement's parameters, or one row of a
// bulk insert (its columns in the order they were named).
class ValueSink {
 public:
  virtual void bindNull(int n) = 0;
  virtual void bindInt(int n, std::int64_t value) = 0;
  virtual void bindReal(int n, double value) = 0;
  virtual void bindText(int n, std::string_view utf8) = 0;
  virtual void bindBlob(int n, std::string_view bytes) = 0;
  // The same for bytes that stay as they are, where they lie, until the bindings are
  // cleared (the statement's StatementUse ends, or the bulk row is added): an engine may
  // bind them without a copy.
  virtual void bindTextInPlace(int n, std::string_view utf8) { bindText(n, utf8); }
  virtual void bindBlobInPlace(int n, std::string_view bytes) { bindBlob(n, bytes); }

 protected:
  ~ValueSink() = default;
};

// A prepared statement of a connection, made and kept by it (Connection::statement).
// step() runs it at the first call and answers its result rows one by one; columns are
// 0-based and read the current row. A failed step leaves the failure on the connection.
class Statement : public ValueSink {
 public:
  virtual ~Statement() = default;
  virtual Step step() = 0;
  virtual ColumnKind kind(int column) const = 0;
  // An integer (a text reads as the number it starts with; NULL as 0).
  virtual std::int64_t columnInt(int column) const = 0;
  virtual double columnReal(int column) const = 0;
  // The bytes of a text (UTF-8) or a blob; empty for NULL. Valid until the next step.
  virtual std::string_view columnBytes(int column) const = 0;
  // Rows the statement inserted, changed or deleted, once it is done.
  virtual std::int64_t changes() const = 0;
  // Back to before the first step, with the bindings cleared.
  virtual void reset() = 0;
};

// Resets a statement when it goes out of scope, so that no read keeps its result (or a
// snapshot) open between runtime calls.
class StatementUse {
 public:
  explicit StatementUse(Statement* statement) : statement_(statement) {}
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;
  ~StatementUse() {
    if (statement_) statement_->reset();
  }
  Statement* get() const { return statement_; }
  Statement* operator->() const { return statement_; }
  explicit operator bool() const { return statement_ != nullptr; }

  void bindInt(int n, std::int64_t value) { statement_->bindInt(n, value); }
  void bindBlob(int n, std::string_view bytes) { statement_->bindBlob(n, bytes); }
  void bindText(int n, std::string_view utf8) { statement_->bindText(n, utf8); }
  Step step() { return statement_->step(); }
  std::int64_t columnInt(int n) const { return statement_->columnInt(n); }
  std::string_view columnBytes(int n) const { return statement_->columnBytes(n); }

 private:
  Statement* statement_;
};

// Rows appended to one table in one go, as fast as the engine takes them: prepared inserts,
// or a stream of rows. Until finish() answers, nothing else runs on its connection.
class BulkInsert {
 public:
  virtual ~BulkInsert() = default;
  // The values of the next row (ValueSink numbers are the columns', from 1).
  virtual ValueSink& row() = 0;
  // Appends the row given; false on failure (on the connection).
  virtual bool add() = 0;
  // Ends the rows; false on failure (on the connection).
  virtual bool finish() = 0;
};

// Sets the runtime error `code` for a failure in the driver's own terms: FILEERRORCODE()
// `driverCode`, FILEERRORMSG() `message`.
void SetDriverError(std::string_view driverCode, std::string_view message, int code = err::DriverError);

// A failure as the engine reports it, and the runtime's code for it.
struct EngineFailure {
  std::string code;     // the engine's own code as text (SQLite's result code, PostgreSQL's SQLSTATE)
  std::string message;  // the engine's message
  int runtimeCode = err::DriverError;
};

// One connection to the engine, with its cache of prepared statements.
class Connection {
 public:
  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  virtual ~Connection() = default;

  virtual bool isOpen() const = 0;
  virtual void close() = 0;
  // A number of this connection's current session, never used for another session of the
  // process: what was made in a session (temporary tables) exists while it is the same.
  std::uint64_t session() const { return session_; }

  // The cached statement for `sql`, prepared on first use (or when it runs again); nullptr
  // when it cannot be made (failure() says why; an engine may find a faulty text only when
  // the statement runs).
  virtual Statement* statement(const std::string& sql) = 0;
  // Runs statements without parameters or results; false on failure.
  virtual bool exec(const std::string& sql) = 0;
  // A nested frame: inside the connection's transaction, or a transaction of its own when
  // none is open. False on failure.
  virtual bool savepoint(const std::string& name) = 0;
  virtual bool release(const std::string& name) = 0;
  virtual void rollbackTo(const std::string& name) = 0;
  // Rows appended to `table` (as the connection names it), `columns` in that order;
  // nullptr when that cannot begin (failure() says why).
  virtual std::unique_ptr<BulkInsert> bulkInsert(const std::string& table, const std::vector<std::string>& columns) = 0;

  // Calls `trace` with the SQL text of every statement the connection runs from now on
  // (an empty function: none), for tests and diagnostics.
  void setTrace(std::function<void(std::string_view)> trace) { trace_ = std::move(trace); }
  bool tracing() const { return static_cast<bool>(trace_); }
  void traced(std::string_view sql) const {
    if (trace_) trace_(sql);
  }

  const EngineFailure& failure() const { return failure_; }
  // Records a failure on the connection (the engine's, or the driver's own: a misuse, a
  // value the engine cannot take).
  void setFailure(std::string code, std::string message, int runtimeCode = err::DriverError) {
    failure_ = {std::move(code), std::move(message), runtimeCode};
  }

 protected:
  // Marks the start of a new session (every open).
  void beginSession();

 private:
  EngineFailure failure_;
  std::uint64_t session_ = 0;
  std::function<void(std::string_view)> trace_;
};

// One transaction of a connection, rolled back unless it was committed: whichever way a
// change leaves before its commit, the file stays as it was. The rollback keeps the
// connection's failure (what stopped the change). A change of a closed file, made over a
// connection opened for it, has the connection closed at the guard's end too (`closing`).
class WriteGuard {
 public:
  explicit WriteGuard(Connection& db, bool closing = false) : db_(db), closing_(closing) {}
  WriteGuard(const WriteGuard&) = delete;
  WriteGuard& operator=(const WriteGuard&) = delete;
  ~WriteGuard();
  // Begins the transaction with `begin` (the engine's form: "BEGIN IMMEDIATE" takes
  // SQLite's write lock at once); false on failure (on the connection).
  bool begin(const std::string& begin = "BEGIN");
  // Commits; false on failure (on the connection): what is left is rolled back at the
  // guard's end.
  bool commit();
  // Rolls back now what was begun and not committed.
  void rollback();

 private:
  Connection& db_;
  bool closing_;
  bool begun_ = false;
};

// Holds of records between stations (FILE_HOLDf), and the file-wide lock of a sharing
// mode. What this station holds is counted here; taking and dropping a lock is the
// engine's. Every lock dies with its holder: it is dropped when the file closes, and the
// engine drops it when the holding process dies.
class HoldLocks {
 public:
  HoldLocks() = default;
  HoldLocks(const HoldLocks&) = delete;
  HoldLocks& operator=(const HoldLocks&) = delete;
  virtual ~HoldLocks() = default;

  virtual bool isOpen() const = 0;
  enum class Result { Locked, HeldElsewhere, Failed };
  // Takes record `id` for this station (again is fine).
  Result lock(std::int64_t id);
  void unlock(std::int64_t id);
  bool holds(std::int64_t id) const;
  // The file-wide lock: shared for opens that let others in, exclusive for an open that
  // denies all others. False when another station's open conflicts (or on failure).
  virtual bool lockFile(bool exclusive) = 0;
  // The same, waiting (polling) up to `milliseconds` for another station's conflicting
  // open to end.
  bool lockFileWaiting(bool exclusive, int milliseconds);
  // Drops every lock of this station.
  void dropAll();
  const std::string& error() const { return error_; }

 protected:
  const std::set<std::int64_t>& mine() const { return mine_; }
  virtual Result take(std::int64_t id) = 0;
  virtual void drop(std::int64_t id) = 0;
  // Drops every record lock at once (the engine may drop them by closing what holds them).
  virtual void dropEvery() = 0;
  std::string error_;

 private:
  std::set<std::int64_t> mine_;
};

class TransactionCarrier;

// The engine's part of one declared file.
class Engine {
 public:
  enum class Kind { Sqlite, Postgresql };
  Engine() = default;
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  virtual ~Engine() = default;
  virtual Kind kind() const = 0;

  // ---- The closed file ----
  // Opens the file at file->name() for use: the checks of FILE_OPEN (file_services.h),
  // the own connection and the file-wide lock of the sharing mode. False with the runtime
  // error set and nothing left open.
  virtual bool open(FileState& state, bool forWriting, bool exclusive) = 0;
  // Closes the own connection and drops every lock.
  virtual void close(FileState& state) = 0;
  // A new, empty file of the declaration, replacing any file of that name at once.
  virtual bool create(FileState& state) = 0;
  // A new, empty file of the declaration where there is none (file_remove.h,
  // FILE_CREATE_NEW); `made` then names it.
  virtual bool createNew(FileState& state, FileIdentity& made) = 0;
  // Rebuilds every key of the closed file (FILE_BUILDf).
  virtual bool rebuildKeys(FileState& state) = 0;
  // Gives field `field` of the closed file a search index or drops it (file_search.h).
  virtual bool setSearch(FileState& state, int field, bool on) = 0;
  // Declares `order` in the closed file (FILE_ADD_ORDER): its column, its values and its
  // index, and its line in the declaration table, in one transaction, while no other
  // station has the file open. False with the runtime error set; the file is then as it was.
  virtual bool addOrder(FileState& state, const KeyDecl& order) = 0;
  // Drops the declared order labelled `label` from the closed file (FILE_DROP_ORDER): its
  // index, its column and its row, in one transaction, alone with the file.
  virtual bool dropOrder(FileState& state, const std::string& label) = 0;
  // A thorough check of the closed file (file_check.h); false with the error set when it
  // cannot be checked at all.
  virtual bool check(FileState& state, FileCheckReport& report) = 0;
  // Removes the closed file and everything the driver keeps beside it; with
  // removeUnchanged only while it is still the file `made` names, unchanged and open
  // nowhere (file_remove.h, FILE_REMOVE_UNCHANGED).
  virtual bool remove(FileState& state) = 0;
  virtual bool removeUnchanged(FileState& state, const FileIdentity& made) = 0;
  // Whether a file of that name exists (a folder or other thing at a path counts);
  // false with the error set when that cannot be told.
  virtual bool exists(FileState& state, bool& found) = 0;
  // The bytes the file takes where it is stored (-1 with the error set when unknown).
  virtual std::int64_t storedBytes(FileState& state) = 0;

  // ---- The open file ----
  virtual Connection& own() = 0;
  // False, with the runtime error set, when the file's name no longer names the file that
  // was opened (a tool made it anew meanwhile): reading it on would read another file.
  // Asked before every fetch of records, and again after it (`afterFetch`) for an engine
  // that may learn of it only while a fetch runs.
  virtual bool stillTheFile(FileState& state, bool afterFetch) = 0;
  // Whether the engine has found no damage in the open file since its open (see
  // CheckedSound, file_impl.h); false with the runtime error set once it has.
  virtual bool checkedSound(FileState& state, bool wait) = 0;
  // Whether the whole file's count may be left to the engine's choice of index: only when
  // the file, in the state it is in now, was found with as many index entries as records.
  virtual bool indexCountSound(FileState& state) = 0;
  // Adding in bulk (bulk_add.h), asked at the first add of a transaction to a file whose
  // own connection carries it: drops the indexes that can be made again at the end, and
  // says so in `state.bulkKeys` (Deferred); then makes them again (before the commit, or
  // before a read in a key's order). False with the runtime error set.
  virtual bool prepareBulkAdd(FileState& state) = 0;
  virtual bool restoreDeferredKeys(FileState& state) = 0;
  // Whether the transaction the file takes part in has ended by itself after a failed
  // write (the engine rolled it back, or will only roll it back): nothing more of it is
  // written.
  virtual bool transactionLost(FileState& state) = 0;
  // The records table as the own connection names it.
  virtual std::string recordsTable() const = 0;
  virtual HoldLocks& holds() = 0;
  // How long a busy file or a lock is waited for (FILE_SEND "Recover=").
  virtual void setBusyTimeout(int milliseconds) = 0;
  // The page cache of the open own connection, in KiB (FILE_SEND "CACHE="; 0: the
  // engine's default). An engine whose server caches for every connection ignores it.
  virtual void setPageCache(int kibibytes) = 0;
  // Text that makes a query read through `index` (after the table's name; an empty name:
  // through the table itself, no index), or "" when the engine's planner needs no hint.
  virtual std::string indexHint(const std::string& index) const = 0;
  // The condition (SQL on the records table, one parameter `parameter`) that keeps the
  // records whose field `field` holds `text` (Windows-1252), ignoring case at least as
  // broadly as the runtime: through the field's search index when `indexed`, else tested
  // row by row inside the engine.
  virtual std::string textCondition(const FileState& state, int field, const std::string& text, bool indexed,
                                    std::string& parameter) const = 0;
  // The condition (SQL, one parameter) that holds exactly when `term` does (search_index.h:
  // an exact term): the same test of the stored text as the runtime's.
  virtual std::string exactCondition(const FileState& state, const SearchTerm& term, std::string& parameter) const = 0;
  // How many records the search index of field `field` finds for `text`; -1 when the
  // engine does not tell (its planner chooses how to read by itself). -2 with the runtime
  // error set on failure.
  virtual std::int64_t searchMatches(FileState& state, int field, const std::string& text) = 0;

  // The name of the schema of temporary tables on the own connection ("temp", "pg_temp").
  virtual std::string temporarySchema() const = 0;
  // The statements that make the temporary table `name` of a sorted order (sorted_order.h:
  // its columns id, the record number, and sort, the sort value) and its unique index
  // `index` on the sort value.
  virtual std::string temporaryOrderTable(const std::string& name) const = 0;
  virtual std::string temporaryOrderIndex(const std::string& table, const std::string& index) const = 0;

  // The connection a browsing read (a page of an order, a count) goes through: the file's
  // conn(), unless the engine reads from elsewhere (a standby server that has replayed
  // this station's own changes). Reads that hold, and reads inside a transaction, go
  // through conn().
  virtual Connection& reading(FileState& state);
  // Called before every write and transaction of the open file: whether a server that
  // takes writes is there (it may be found anew after the one the file opened on was
  // lost), and, for a write of the current record (`ofCurrent`), whether its hold
  // survived. False with the runtime error set.
  virtual bool readyToWrite(FileState&, bool /*ofCurrent*/) { return true; }

  // Frames one write of a record (an add, a rewrite, a delete): begin, then end with
  // whether the write succeeded (a failed one is undone, and does not end a transaction
  // the file takes part in). False with the runtime error set.
  virtual bool beginWrite(FileState& state, bool adding) = 0;
  virtual bool endWrite(FileState& state, bool succeeded) = 0;
  // The record number of the record about to be added (inside beginWrite/endWrite); 0
  // with the runtime error set on failure.
  virtual std::int64_t nextRecordNumber(FileState& state) = 0;
  // Inserts the record buffer as record `id` with key values `keys`; false with the
  // runtime error set (40 for a duplicate value of a key without duplicates).
  virtual bool insertRecord(FileState& state, std::int64_t id, const std::vector<std::string>& keys) = 0;

  // The search index (search_index.h) follows a write of record `id`, inside the write's
  // frame: searchBefore before a rewrite or delete, searchAfter once the record was
  // rewritten or deleted (`removed`); an add puts the index in step itself. An engine whose
  // server keeps the index does nothing. False with the runtime error set.
  virtual bool searchBefore(FileState& state, std::int64_t id) { return (void)state, (void)id, true; }
  virtual bool searchAfter(FileState& state, std::int64_t id, bool removed) {
    return (void)state, (void)id, (void)removed, true;
  }

  // A number that changes when another connection commits a change of the file's
  // records, as seen by the connection the records are read through. False with the
  // runtime error set.
  virtual bool dataVersion(FileState& state, std::int64_t& version) = 0;

  // Refines the runtime code of a failure on one of the file's connections (damage found
  // to be a key index's only, for example).
  virtual void refineFailure(FileState& state, EngineFailure& failure) { (void)state, (void)failure; }

  // Carries a transaction over `files` (all of this engine's kind, open for writing, the
  // first the one this engine belongs to): nullptr with the runtime error set when they
  // cannot take part together.
  virtual std::unique_ptr<TransactionCarrier> carry(const std::vector<FileState*>& files) = 0;
};

// The engine's side of one open transaction over several files (transactions.cpp frames
// it). begin() routes every file's reads and writes through the connection carrying the
// transaction; end() commits or rolls back all of them at once and routes them back.
class TransactionCarrier {
 public:
  virtual ~TransactionCarrier() = default;
  // Begins, waiting up to `timeoutSeconds` for files another station is writing. False
  // with the runtime error set; then nothing is open and no file is routed.
  virtual bool begin(int timeoutSeconds) = 0;
  // Commits (or rolls back) and routes the files back to their own connections. False,
  // with `failure` saying why, when a commit failed (everything is then rolled back).
  virtual bool end(bool commit, std::string& failure) = 0;
  // The driver's code of the last failed end: "commit", or kOutcomeUnknown when the
  // answer to the commit was lost (it may have been made).
  virtual std::string failureCode() const { return "commit"; }
};

// An SQL identifier in double quotes, with any double quote in it doubled; and back
// (a text not in double quotes stays as it is).
std::string Quoted(std::string_view identifier);
std::string Unquoted(std::string_view quoted);

// The kind of engine that stores a file named `name` (file_name.h), and a new one.
Engine::Kind EngineKindFor(std::string_view name);
std::unique_ptr<Engine> MakeEngine(std::string_view name);

}  // namespace qor::storage

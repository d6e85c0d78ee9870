// PgConnection: one connection to a PostgreSQL server through libpq, with its prepared
// statements, the PostgreSQL engine's Connection (engine.h). Internal to the storage
// library (the framework never sees libpq).
//
// - Statements are kept per SQL text (the driver's `?` and `?N` parameters become `$N`)
//   and run with their values as bound parameters: integers and texts in text form, reals
//   and blobs in binary form; results come in binary form. A statement's first run is one
//   round trip; one that runs again is prepared then, and planned once for all its runs
//   (but one with a LIKE pattern as a value, planned for its values each time). A statement's result is
//   read whole when it runs, so that other statements may run on the connection while its
//   rows are read (ForEachRecord reads big tables in chunks for that reason).
// - Failures carry PostgreSQL's SQLSTATE as their code and its message; the runtime codes:
//   23505 (unique violation) 40; 42501 (no privilege), 28xxx (login refused), 25006 (a
//   read-only session) 5; 3D000 (no such database), 42P01 (no such table) 2; XX002 (a
//   damaged index) 46; all others 90 (08001 when no server was reached, 08006 when the
//   connection was lost: libpq's own failures; 08007, kOutcomeUnknown, when it was lost
//   while a COMMIT or a write outside a transaction ran, whose outcome is then unknown).
//   A message never shows the password.
// - While a statement runs the busy hook keeps being called (busy.h); a read told to stop
//   has its statement cancelled by the server and fails with kCancelledCode (inside a
//   transaction block the statement alone is undone, through a savepoint).
// - Rows may be deferred (defer()): kept and sent in batches by binary COPY before the next
//   statement of the connection runs, which then reports a failure of theirs.
// - The connection listens for the driver's change notifications (pg_engine.h) and counts
//   those that other sessions sent per table.
#pragma once

#include <libpq-fe.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/engine.h"

namespace qor::storage {

// The type oids of the values the driver sends, reads and makes columns of (PostgreSQL's
// pg_type.h).
inline constexpr Oid kBoolOid = 16, kByteaOid = 17, kInt8Oid = 20, kInt2Oid = 21, kInt4Oid = 23, kTextOid = 25,
                     kOidOid = 26;
inline constexpr Oid kFloat4Oid = 700, kFloat8Oid = 701;

class PgConnection;

class PgStatement final : public Statement {
 public:
  // `numbered` is `sql` with PostgreSQL's parameters; `types` one type per parameter (0:
  // the server infers it).
  PgStatement(PgConnection& connection, std::string name, std::string sql, std::string numbered,
              std::vector<Oid> types);
  ~PgStatement() override;

  void bindNull(int n) override;
  void bindInt(int n, std::int64_t value) override;
  void bindReal(int n, double value) override;
  void bindText(int n, std::string_view utf8) override;
  void bindBlob(int n, std::string_view bytes) override;
  Step step() override;
  ColumnKind kind(int column) const override;
  std::int64_t columnInt(int column) const override;
  double columnReal(int column) const override;
  std::string_view columnBytes(int column) const override;
  std::int64_t changes() const override;
  void reset() override;

 private:
  void set(int n, std::string value, int format);
  PgConnection& connection_;
  std::string name_, sql_, numbered_;
  std::vector<Oid> types_;
  bool planEachRun_;  // never prepared: planned for its values at every run
  int runs_ = 0;
  bool prepared_ = false;
  std::vector<std::string> values_;
  std::vector<bool> given_;
  std::vector<int> formats_;
  PGresult* result_ = nullptr;
  int row_ = -1;
  mutable std::vector<std::string> texts_;  // integers and reals read as texts
};

// Rows of one table in PostgreSQL's binary COPY form, sent in one COPY command.
class PgCopyRows final : public ValueSink {
 public:
  PgCopyRows(std::string table, std::vector<std::string> columns);
  const std::string& table() const { return table_; }
  const std::vector<std::string>& columns() const { return columns_; }
  void bindNull(int n) override;
  void bindInt(int n, std::int64_t value) override;
  void bindReal(int n, double value) override;
  void bindText(int n, std::string_view utf8) override;
  void bindBlob(int n, std::string_view bytes) override;
  // Appends the row given to the data.
  void endRow();
  std::size_t rows() const { return rows_; }
  std::size_t bytes() const { return data_.size(); }
  // Sends the rows in one COPY; false on failure (on the connection). The rows are gone.
  bool send(PgConnection& connection);

 private:
  std::string table_;
  std::vector<std::string> columns_;
  std::vector<std::string> fields_;  // the row given: each field's length and bytes
  std::vector<bool> given_;
  std::string data_;
  std::size_t rows_ = 0;
};

class PgConnection final : public Connection {
 public:
  PgConnection() = default;
  ~PgConnection() override;

  // Connects to `uri` (libpq's form, the driver's `file` taken out) within
  // `timeoutSeconds` (at least 2; the URI's connect_timeout wins); `secrets` are the URI's
  // password as written and decoded, kept out of messages; `setup` statements that set the
  // session up (run with the LISTEN, in one round trip); `sessionAttrs`, when given, libpq's
  // target_session_attrs, which then holds whatever the URI says ("read-write": only a
  // server that takes writes; "prefer-standby"). Of several hosts the URI names, libpq
  // tries each in turn, within the one time. Without `listen` the connection does not
  // listen for change notifications (a standby takes no LISTEN). False with failure() set
  // (the code then the SQLSTATE of the server's refusal).
  bool open(const std::string& uri, const std::vector<std::string>& secrets, int timeoutSeconds,
            const std::string& setup = {}, const char* sessionAttrs = nullptr, bool listen = true);
  // Whether the connection is open and its server has not closed it, as far as the
  // connection can tell without a round trip (what has arrived is read).
  bool alive();
  // Whether the server of the connection is a standby (in recovery), as it reported at
  // the connection's start.
  bool onStandby() const;
  void close() override;
  // Closes the connection; until it opens again every statement fails with `reason`.
  void closeBecause(const EngineFailure& reason);
  bool isOpen() const override { return conn_ != nullptr; }
  PGconn* handle() const { return conn_; }

  Statement* statement(const std::string& sql) override;
  bool exec(const std::string& sql) override;
  bool savepoint(const std::string& name) override;
  bool release(const std::string& name) override;
  void rollbackTo(const std::string& name) override;
  std::unique_ptr<BulkInsert> bulkInsert(const std::string& table, const std::vector<std::string>& columns) override;

  // The values of a row to defer into `table`'s `columns` (engine.h numbers), to be
  // appended by the next endDeferredRow(); rows of another table are sent first.
  ValueSink& deferRow(const std::string& table, const std::vector<std::string>& columns);
  // Ends the row; sends the rows kept when they are many. False on failure.
  bool endDeferredRow();
  // Sends the deferred rows now; false on failure (failure() says why). Every statement
  // of the connection does this first.
  bool sendDeferred();
  // The deferred rows sent since the connection opened (for ANALYZE after big imports).
  std::size_t rowsSentByCopy() const { return rowsSentByCopy_; }

  // Whether the connection is inside a transaction block (or a failed one).
  bool inTransactionBlock() const;
  // Changes of the table with oid `table` that other sessions committed, counted since
  // the connection opened (their notifications read now).
  std::int64_t foreignChanges(std::uint32_t table);
  // Whether another session announced that it dropped the table (made its file anew, or
  // removed it); reads what has arrived, without a round trip.
  bool dropped(std::uint32_t table);

  // Records the failure of a result (or, without one, of the connection) and frees the
  // result. Returns false.
  bool failWith(PGresult* result);
  // `text` without the connection's password.
  std::string withoutPassword(std::string text) const;

 private:
  friend class PgStatement;
  friend class PgCopyRows;
  // Marks, while it lives, a statement whose answer decides what is stored.
  class Stake {
   public:
    Stake(PgConnection& connection, std::string_view sql);
    ~Stake();
    Stake(const Stake&) = delete;
    Stake& operator=(const Stake&) = delete;

   private:
    PgConnection& connection_;
  };
  // Waits for the answer to the statement just sent (PQsend*), calling StillBusy all the
  // while so that the windows keep being drawn during a long statement. When the work is
  // told to stop meanwhile and the statement `mayStop` (never one whose answer decides what
  // is stored), the server is asked to cancel it; it then fails with kCancelledCode. The
  // answer as PQexec gives it: the first failure, else the last result (null: none).
  PGresult* awaitResult(bool mayStop);
  // PQexec through awaitResult.
  PGresult* execute(const std::string& sql, bool mayStop);
  // Around a statement that may be cancelled inside a transaction block: a savepoint, so
  // that a cancel undoes the statement alone and not the transaction. begin answers
  // whether it took one; end rolls back to it after a cancel, else releases it.
  bool beginCancellable();
  void endCancellable(bool taken);
  // True for a result that succeeded (the caller frees it); else failWith(result).
  bool checkResult(PGresult* result);
  // The failure of a statement on the closed connection.
  void failClosed();
  void readNotifications();

  PGconn* conn_ = nullptr;
  std::vector<std::string> secrets_;
  std::map<std::string, std::unique_ptr<PgStatement>, std::less<>> statements_;
  int nextStatement_ = 1;
  std::unique_ptr<PgCopyRows> deferred_;
  std::size_t rowsSentByCopy_ = 0;
  std::map<std::uint32_t, std::int64_t> foreignChanges_;
  std::set<std::uint32_t> dropped_;
  // Frames of savepoint(): true for a frame that began a transaction of its own.
  std::vector<std::pair<std::string, bool>> frames_;
  bool cancelSent_ = false;                            // the server was asked to cancel the statement awaited
  bool atStake_ = false;                               // a statement whose answer decides what is stored is running
  EngineFailure closedBecause_{{}, {}, err::NoError};  // why the connection was closed (closeBecause)
};

// The runtime's code for a SQLSTATE.
int RuntimeCodeOfSqlstate(std::string_view sqlstate);

// The `?`/`?N` parameters of a driver's SQL text as PostgreSQL's `$N`; `parameters`
// receives the highest number, `used` (when given) which numbers the text uses. Quoted
// texts and identifiers are left as they are.
std::string NumberedParameters(std::string_view sql, int& parameters, std::vector<bool>* used = nullptr);

// The channel of the driver's change notifications; each carries the oid of the table,
// followed by " dropped" when the table is dropped.
inline constexpr const char* kChangeChannel = "kvd_changes";

}  // namespace qor::storage

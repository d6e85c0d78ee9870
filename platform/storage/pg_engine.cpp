#include "platform/storage/pg_engine.h"

#include <algorithm>

#include "platform/core/collation.h"
#include "platform/core/error_state.h"
#include "platform/core/text.h"
#include "platform/storage/check_problems.h"
#include "platform/storage/declared_orders.h"
#include "platform/storage/file_format.h"
#include "platform/storage/file_impl.h"
#include "platform/storage/file_remove.h"
#include "platform/storage/file_services.h"
#include "platform/storage/key_codec.h"
#include "platform/storage/search_index.h"

namespace qor::storage {

namespace {

// The field folded as UPPER() and the keys that ignore case fold it (collation.h),
// whatever the server's locale: replace() of each character that folds to two (ß as SS),
// then translate() of every other character that folds to another.
std::string FoldedColumn(const std::string& column) {
  std::string folded = column, from, to;
  for (int c = 1; c < 256; ++c) {
    const auto byte = static_cast<unsigned char>(c);
    const std::string_view fold = SortFoldOf(byte);
    if (fold.size() == 1 && static_cast<unsigned char>(fold[0]) == byte) continue;
    if (fold.size() == 1) {
      from += static_cast<char>(byte);
      to += fold[0];
    } else {
      folded = "replace(" + folded + ", '" + Cp1252ToUtf8(std::string(1, static_cast<char>(byte))) + "', '" +
               std::string(fold) + "')";
    }
  }
  return "translate(" + folded + ", '" + Cp1252ToUtf8(from) + "', '" + Cp1252ToUtf8(to) + "')";
}

}  // namespace
namespace {

// Record numbers are taken from the sequence this many at most at a time.
constexpr std::size_t kMostNumbers = 1024;
// After a transaction that sent this many rows by COPY the table's statistics are made
// afresh, so that the planner knows the table has grown.
constexpr std::size_t kRowsBeforeAnalyze = 10000;

// The last component of a path: the declaration's own name for a file on a server.
std::string LastComponent(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // "data/orders" gives "orders"; a path without a slash comes back whole.
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The oid and a record number as the two 32-bit keys of an advisory lock. Record numbers
// 2^32 apart share a lock (they are held together, never wrongly granted).
std::int64_t Signed32(std::uint64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }

// One column as the table should have it: its name (unquoted) and type.
struct ExpectedColumn {
  std::string name, type;
};

// Undoes SQL quoting: the loop leaves out the outer quotes and, after a quote inside, skips the
// second one of the doubled pair, so "a""b" gives a"b. A name that does not start with a quote is
// returned as it is.
std::string Unquoted(const std::string& quoted) {
  if (quoted.size() < 2 || quoted.front() != '"') return quoted;
  std::string name;
  for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
    name += quoted[i];
    if (quoted[i] == '"') ++i;
  }
  return name;
}

std::vector<ExpectedColumn> ExpectedColumns(const Schema& schema) {
  std::vector<ExpectedColumn> columns{{"kvd_id", "bigint"}, {"kvd_version", "bigint"}};
  for (std::size_t i = 0; i < schema.fieldColumns.size(); ++i) {
    const std::string& type = schema.fieldTypes[i];
    columns.push_back({Unquoted(schema.fieldColumns[i]), type == "TEXT"   ? "text"
                                                         : type == "REAL" ? "double precision"
                                                                          : "bigint"});
  }
  for (std::size_t k = 0; k < schema.declaredKeys; ++k) columns.push_back({schema.keys[k].column, "bytea"});
  for (const std::string& memo : schema.memoColumns) columns.push_back({Unquoted(memo), "text"});
  // The columns of declared orders, added to the table after it was made.
  for (std::size_t k = schema.declaredKeys; k < schema.keys.size(); ++k)
    columns.push_back({schema.keys[k].column, "bytea"});
  return columns;
}

// The columns of every insert, in the order of Schema::insertSql's parameters.
std::vector<std::string> InsertColumns(const Schema& schema) {
  std::vector<std::string> columns{"kvd_id", "kvd_version"};
  for (const std::string& field : schema.fieldColumns) columns.push_back(field);
  // The schema holds key columns without quotes, unlike field and memo columns, so only these are
  // quoted here.
  for (const KeyShape& key : schema.keys) columns.push_back(Quoted(key.column));
  for (const std::string& memo : schema.memoColumns) columns.push_back(memo);
  return columns;
}

// One value of a query with one text parameter; false on failure (on the connection).
bool QueryOne(PgConnection& db, const std::string& sql, const std::string& parameter, std::string& value, bool& null) {
  StatementUse query(db.statement(sql));
  if (!query) return false;
  query.bindText(1, parameter);
  const Step step = query.step();
  if (step == Step::Failed) return false;
  // No row and a NULL value both count as null, so a caller tells "not there" from "could not ask"
  // by the return value alone.
  null = step == Step::Done || query->kind(0) == ColumnKind::Null;
  // Integers are read as decimal text here, which is why callers turn an oid back into a number
  // with stoul or stoull. The bytes are copied because they belong to the statement's result.
  value = null ? std::string() : std::string(query.columnBytes(0));
  return true;
}

// A log position ("16/B374D848") as a number; 0 when it is not one.
std::uint64_t LogPosition(const std::string& text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string::npos) return 0;
  return (std::strtoull(text.substr(0, slash).c_str(), nullptr, 16) << 32) |
         std::strtoull(text.substr(slash + 1).c_str(), nullptr, 16);
}

// Whether a standby that replayed up to `replayed` has everything logged before `wanted`
// (the primary's insert position, which stands past the header of a page the log has
// just begun: a log that ends on a page boundary has replayed all there is).
bool Replayed(const std::string& replayed, const std::string& wanted) {
  constexpr std::uint64_t kLogPage = 8192, kLongestPageHeader = 40;
  const std::uint64_t at = LogPosition(replayed), want = LogPosition(wanted);
  if (at >= want) return true;
  return at % kLogPage == 0 && want - at <= kLongestPageHeader;
}

}  // namespace

// ---- Holds ----

bool AdvisoryHolds::ask(const std::string& sql, std::int64_t id, bool& granted) {
  // Returns whether the server answered; the answer itself goes to `granted`, which stays as the
  // caller set it when the question fails. The failure's message is then kept in error_.
  StatementUse lock(connection_.statement(sql));
  if (lock) {
    lock.bindInt(1, Signed32(table_));
    // int4 is signed, so only the low 32 bits go over, read as signed: record 3000000000 is sent
    // as -1294967296, and record 4294967301 (2^32 + 5) as 5.
    lock.bindInt(2, Signed32(static_cast<std::uint64_t>(id)));
    if (lock.step() == Step::Row) {
      granted = lock.columnInt(0) != 0;
      return true;
    }
  }
  error_ = connection_.failure().message;
  return false;
}

// The "try" form answers at once, so a record another session holds gives HeldElsewhere instead of
// a wait. The lock belongs to the session and not to a transaction: neither COMMIT nor ROLLBACK
// ends it, only drop() or the end of the connection.
HoldLocks::Result AdvisoryHolds::take(std::int64_t id) {
  bool granted = false;
  if (!ask("SELECT pg_try_advisory_lock(?::int4, ?::int4)", id, granted)) return Result::Failed;
  return granted ? Result::Locked : Result::HeldElsewhere;
}

void AdvisoryHolds::drop(std::int64_t id) {
  bool released = false;
  ask("SELECT pg_advisory_unlock(?::int4, ?::int4)", id, released);
}

// Unlocks record by record; pg_advisory_unlock_all would release the session's file-wide lock as
// well.
void AdvisoryHolds::dropEvery() {
  for (std::int64_t id : mine()) drop(id);
}

std::set<std::int64_t> AdvisoryHolds::forget() {
  std::set<std::int64_t> held = mine();
  const std::uint32_t table = table_;
  table_ = 0;  // not open: nothing is asked of the server
  dropAll();
  table_ = table;
  return held;
}

// False has two meanings, told apart by error_: empty when another session holds the lock in a
// conflicting mode, filled when the server could not be asked. That is why error_ is cleared
// first; open() chooses its message by it.
bool AdvisoryHolds::lockFile(bool exclusive) {
  error_.clear();
  StatementUse lock(connection_.statement(exclusive ? "SELECT pg_try_advisory_lock(?::int8)"
                                                    : "SELECT pg_try_advisory_lock_shared(?::int8)"));
  if (lock) {
    // PostgreSQL keeps locks with one 8-byte key apart from those with two 4-byte keys, so the
    // file-wide lock cannot collide with a record's lock of ask().
    lock.bindInt(1, static_cast<std::int64_t>(table_));
    if (lock.step() == Step::Row) return lock.columnInt(0) != 0;
  }
  error_ = connection_.failure().message;
  return false;
}

// ---- The engine ----

std::unique_ptr<Engine> MakePgEngine() { return std::make_unique<PgEngine>(); }

// The cast is unchecked: the state's engine must be a PgEngine.
PgEngine& PgEngineOf(FileState& state) { return static_cast<PgEngine&>(*state.engine); }

// Reports a failure of the engine's own connection. Writes that may run on another file's
// connection in a transaction call SetConnectionError without db_ instead. Returns false so that
// callers can return it directly.
bool PgEngine::failed(FileState& state) {
  SetConnectionError(state, db_);
  return false;
}

bool PgEngine::openPrimary(FileState& state) {
  // Of the hosts the URI names, the one that takes writes now.
  return db_.open(name_.connection, name_.secrets, (state.busyMilliseconds + 999) / 1000, setup_, "read-write");
}

bool PgEngine::openStandbyOnly(FileState& state) {
  // A file opened to be read with read=standby while no host takes writes: read from a
  // standby alone (it takes no LISTEN, so other stations' changes are not announced).
  if (!readingOnly_ || !name_.readStandby) return false;
  const EngineFailure primary = db_.failure();
  if (db_.open(name_.connection, name_.secrets, (state.busyMilliseconds + 999) / 1000, setup_, "standby", false))
    return true;
  db_.setFailure(primary.code, primary.message, primary.runtimeCode);
  return false;
}

bool PgEngine::connect(FileState& state) {
  name_ = ParseServerFileName(state.file->name(), LastComponent(state.file->declaration().name));
  if (!name_.error.empty()) {
    SetDriverError("name", DisplayName(state) + ": " + name_.error);
    return false;
  }
  // lock_timeout 0 would wait for ever: "Recover=0" waits as short as the server can.
  setup_ = "SET lock_timeout = " + std::to_string(std::max(1, state.busyMilliseconds));
  if (!openPrimary(state) && !openStandbyOnly(state)) {
    const EngineFailure& failure = db_.failure();
    SetDriverError(failure.code, DisplayName(state) + ": " + failure.message, failure.runtimeCode);
    return false;
  }
  // The schema the connection works in and the file's tables and key indexes in it (their
  // oids), in one round trip.
  std::string schema;
  bool none = false;
  AdoptOrders(state, {});  // until the table says which it declares
  {
    const std::size_t keys = state.schema.keys.size();
    std::string sql = "SELECT s.name";
    for (std::size_t n = 0; n < keys + 2; ++n)
      sql += ", to_regclass(quote_ident(s.name) || '.' || quote_ident(?))::oid";
    StatementUse facts(db_.statement(sql + " FROM (SELECT current_schema() AS name) s"));
    if (!facts) return failed(state);
    facts.bindText(1, name_.table);
    facts.bindText(2, name_.table + "#declaration");
    for (std::size_t k = 0; k < keys; ++k)
      facts.bindText(static_cast<int>(k + 3), name_.table + "#k" + std::to_string(k + 1));
    if (facts.step() != Step::Row) return failed(state);
    none = facts->kind(0) == ColumnKind::Null;
    schema.assign(facts.columnBytes(0));
    oid_ = static_cast<std::uint32_t>(facts.columnInt(1));
    declared_ = facts->kind(2) != ColumnKind::Null;
    indexOids_.clear();
    for (std::size_t k = 0; k < keys; ++k) indexOids_.push_back(facts.columnInt(static_cast<int>(k + 3)));
  }
  if (none) {
    SetDriverError("schema",
                   DisplayName(state) + ": the connection has no schema to work in (its search_path is empty)");
    db_.close();
    return false;
  }
  schema_ = Quoted(schema);
  table_ = schema_ + "." + Quoted(name_.table);
  declaration_ = schema_ + "." + Quoted(name_.table + "#declaration");
  if (!readDeclaration(state)) return false;
  uniqueKeys_ = std::any_of(state.schema.keys.begin(), state.schema.keys.end(),
                            [](const KeyShape& key) { return !key.withRecordNumber; });
  numbers_.clear();
  insertColumns_ = InsertColumns(state.schema);
  state.path = state.file->name();
  state.route(nullptr);
  return true;
}

bool PgEngine::readDeclaration(FileState& state) {
  declarationRows_.clear();
  ordersProblem_.clear();
  if (!declared_) return true;
  std::vector<DeclarationRow> stored;
  {
    StatementUse lines(db_.statement("SELECT line, text FROM " + declaration_ + " ORDER BY line"));
    if (!lines) return failed(state);
    Step step;
    while ((step = lines.step()) == Step::Row) stored.emplace_back(lines.columnInt(0), lines.columnBytes(1));
    if (step != Step::Done) return failed(state);
  }
  // The orders declared in the table become its keys after the declaration's own; one
  // that cannot be kept keeps the file from being opened (checkTable says why).
  if (!TakeStoredRows(state, stored, declarationRows_)) {
    ordersProblem_ = FILEERRORMSG();
    ClearError();
    return true;
  }
  for (std::size_t k = indexOids_.size(); k < state.schema.keys.size(); ++k) {
    std::string oid;
    bool null = false;
    if (!QueryOne(db_, "SELECT to_regclass(?)::oid", indexName(static_cast<int>(k + 1)), oid, null))
      return failed(state);
    indexOids_.push_back(null ? 0 : std::stoll(oid));
  }
  return true;
}

// `key` counts from 1. The schema is needed in DROP INDEX and to_regclass; CREATE INDEX takes the
// bare name, so indexStatement() builds its own.
std::string PgEngine::indexName(int key) const {
  return schema_ + "." + Quoted(name_.table + "#k" + std::to_string(key));
}

namespace {

// The type oids of the columns the driver makes (PostgreSQL's pg_type.h).
Oid TypeOid(const std::string& type) {
  if (type == "bigint") return 20;
  if (type == "text") return 25;
  if (type == "double precision") return 701;
  // ExpectedColumns() gives only one type besides the three above. A new type there needs its oid
  // here, or checkColumns() would compare it as bytea.
  return 17;  // bytea
}

}  // namespace

bool PgEngine::checkTable(FileState& state, bool forWriting, bool indexes) {
  const std::string name = DisplayName(state);
  if (oid_ == 0) {
    SetDriverError("42P01", name + ": no such file on the server (the database has no table " + table_ + ")",
                   err::FileNotFound);
    return false;
  }
  {
    StatementUse rights(
        db_.statement("SELECT has_table_privilege(?1::oid, 'SELECT'), has_table_privilege(?1::oid, 'INSERT') AND "
                      "has_table_privilege(?1::oid, 'UPDATE') AND has_table_privilege(?1::oid, 'DELETE')"));
    if (!rights) return failed(state);
    rights.bindInt(1, oid_);
    if (rights.step() != Step::Row) return failed(state);
    if (rights.columnInt(0) == 0 || (forWriting && rights.columnInt(1) == 0)) {
      SetDriverError("42501", name + ": no privilege to " + (rights.columnInt(0) == 0 ? "read" : "write") + " it",
                     err::AccessDenied);
      return false;
    }
  }
  // The declaration the file was made for.
  if (!declared_) {
    SetDriverError("declaration", name + " was not made by the KORVANTE driver");
    return false;
  }
  if (!ordersProblem_.empty()) {
    SetDriverError("declaration", ordersProblem_);
    return false;
  }
  if (!JudgeDeclarationRows(name, declarationRows_, state.file->declaration(), state.formatVersion)) return false;
  if (!checkColumns(state) || !findSearchIndexes(state)) return false;
  if (!checkNoForeignActions(state)) return false;
  if (!indexes) return true;
  // Every key's index is there (how it is made, and that it orders its table, the check
  // finds out: a server reads in key order through any index, or none, only slower).
  const auto& keys = state.decl.keys;
  for (std::size_t k = 0; k < indexOids_.size(); ++k) {
    if (indexOids_[k] != 0) continue;
    SetDriverError("index", name + ": the index of key " + keys[k].label + " is missing: rebuild the keys",
                   err::InvalidKeyFile);
    return false;
  }
  return true;
}

bool PgEngine::checkNoForeignActions(FileState& state) {
  // A trigger or rule of another program may change, swallow or redirect the rows the
  // driver writes, which would then keep places in the keys that they do not hold: such a
  // file is refused, as a file on this machine with a foreign trigger is. The driver makes
  // one trigger, kvd_changes, which calls its notify function.
  StatementUse foreign(
      db_.statement("SELECT 'trigger', tgname::text FROM pg_trigger WHERE tgrelid = ?1::oid AND NOT tgisinternal AND "
                    "(tgname <> 'kvd_changes' OR tgfoid <> coalesce(to_regprocedure(?2), 0)) UNION ALL "
                    "SELECT 'rule', rulename::text FROM pg_rewrite WHERE ev_class = ?1::oid ORDER BY 1, 2 LIMIT 1"));
  if (!foreign) return failed(state);
  foreign.bindInt(1, oid_);
  foreign.bindText(2, schema_ + "." + Quoted(name_.table + "#notify") + "()");
  const Step step = foreign.step();
  if (step == Step::Failed) return failed(state);
  if (step == Step::Done) return true;
  SetDriverError("schema", DisplayName(state) + ": the file holds a " + std::string(foreign.columnBytes(0)) + " \"" +
                               std::string(foreign.columnBytes(1)) +
                               "\" that its driver did not make (another program changed it)");
  return false;
}

// Returns an empty text when the index is as it should be, else words that continue "key X ". A
// failure of the query comes back the same way, so check() reports it as a finding for that key.
std::string PgEngine::indexProblem(const KeyShape& shape, std::size_t key) {
  StatementUse index(db_.statement(
      "SELECT indisunique, indisvalid AND indisready AND indnatts = 1 AND indexprs IS NULL AND indpred IS NULL AND "
      "(SELECT relam FROM pg_class WHERE oid = indexrelid) = 403, pg_get_indexdef(indexrelid, 1, true) "
      "FROM pg_index WHERE indexrelid = ?::oid AND indrelid = ?::oid"));
  if (!index) return db_.failure().message;
  index.bindInt(1, indexOids_[key]);
  index.bindInt(2, oid_);
  const Step step = index.step();
  if (step == Step::Failed) return db_.failure().message;
  // No row although the oid exists: the relation of that name is not an index, or is an index of
  // another table.
  if (step == Step::Done) return "has no index";
  // Unique must be the opposite of withRecordNumber. With the record number in the key and a
  // unique index, this compares true with false, and the index is reported.
  if ((index.columnInt(0) != 0) != !shape.withRecordNumber) return "has an index that is not unique as it should be";
  // pg_get_indexdef names the column as SQL would write it: the driver's names need no quotes.
  if (index.columnInt(1) == 0 || index.columnBytes(2) != shape.column) return "has an index that is not the key's";
  return {};
}

bool PgEngine::checkColumns(FileState& state) {
  const std::vector<ExpectedColumn> expected = ExpectedColumns(state.schema);
  // The table's columns as a query of it describes them (what reading it needs anyway).
  PGresult* shape = PQexec(db_.handle(), ("SELECT * FROM " + table_ + " LIMIT 0").c_str());
  // This result comes straight from libpq and must be freed on both ways out: failWith() frees it
  // here, PQclear below.
  if (PQresultStatus(shape) != PGRES_TUPLES_OK) {
    db_.failWith(shape);
    return failed(state);
  }
  // A different number of columns ends the comparison before the loop starts, which keeps
  // expected[n] within its range.
  bool same = PQnfields(shape) == static_cast<int>(expected.size());
  for (int n = 0; same && n < PQnfields(shape); ++n) {
    same = expected[static_cast<std::size_t>(n)].name == PQfname(shape, n) &&
           TypeOid(expected[static_cast<std::size_t>(n)].type) == PQftype(shape, n);
  }
  PQclear(shape);
  if (same) return true;
  // Not: the catalog says how, in SQL's words.
  StatementUse columns(db_.statement(
      "SELECT attname, format_type(atttypid, atttypmod) FROM pg_attribute WHERE attrelid = ?::oid AND attnum > 0 "
      "AND NOT attisdropped ORDER BY attnum"));
  if (!columns) return failed(state);
  columns.bindInt(1, oid_);
  std::size_t n = 0;
  Step step;
  std::string problem;
  // Only the first difference is kept, but the loop reads on so that n ends as the true number of
  // columns and a failure of the query is noticed. The size is tested before expected[n] is read,
  // since the table may have more columns than expected.
  while ((step = columns.step()) == Step::Row) {
    const std::string column(columns.columnBytes(0)), type(columns.columnBytes(1));
    if (problem.empty() && (n >= expected.size() || expected[n].name != column || expected[n].type != type)) {
      problem = "column " + std::to_string(n + 1) + " is " + column + " " + type +
                (n < expected.size() ? " where " + expected[n].name + " " + expected[n].type + " belongs"
                                     : " where there should be none");
    }
    ++n;
  }
  if (step != Step::Done) return failed(state);
  // All n columns matched and the table ends there, so expected[n] is the first one missing.
  if (problem.empty() && n < expected.size()) problem = "column " + expected[n].name + " is missing";
  if (problem.empty()) problem = "their names or types differ";
  SetDriverError("declaration", DisplayName(state) + ": the table's columns are not its declaration's: " + problem);
  return false;
}

bool PgEngine::open(FileState& state, bool forWriting, bool exclusive) {
  readingOnly_ = !forWriting;
  const bool connected = connect(state);
  readingOnly_ = false;
  if (!connected) return false;
  if (!checkTable(state, forWriting, true) || !CheckRecordNumbers(state)) {
    db_.close();
    return false;
  }
  holds_.setTable(oid_);
  exclusive_ = exclusive;
  if (!holds_.lockFileWaiting(exclusive, state.lockWaitMilliseconds)) {
    const bool conflict = holds_.error().empty();
    SetDriverError("lock",
                   DisplayName(state) + (conflict ? " is open elsewhere in a sharing mode that excludes this open"
                                                  : ": the file-wide lock cannot be taken: " + holds_.error()),
                   err::AccessDenied);
    close(state);
    return false;
  }
  lostHolds_.clear();
  replayWanted_.clear();
  replaySeen_ = state.generation + 1;  // the open's own change of generation (FILE_OPEN) asks no replay
  if (name_.readStandby && !db_.onStandby()) openReader(state);
  return true;
}

void PgEngine::close(FileState&) {
  holds_.setTable(0);  // the server drops every lock with the connection
  holds_.dropAll();
  db_.close();
  reader_.close();
  numbers_.clear();
}

void PgEngine::openReader(FileState& state) {
  // A standby when one answers; on the primary the file's own connection reads.
  if (reader_.open(name_.connection, name_.secrets, (state.busyMilliseconds + 999) / 1000, setup_, "prefer-standby",
                   false) &&
      !reader_.onStandby()) {
    reader_.close();
  }
}

Connection& PgEngine::reading(FileState& state) {
  // A hold is taken on the host that takes writes: a lost one is looked for again first
  // (when none is found, the read fails saying so).
  if (state.holdNext && !state.inTransaction && state.connection == &db_ && !db_.alive()) findPrimary(state);
  if (!name_.readStandby || state.inTransaction || state.connection != &db_ || state.holdNext || db_.onStandby())
    return state.conn();
  const bool primary = db_.alive();
  if (reader_.isOpen() && !reader_.alive()) reader_.close();
  // With the primary gone, a standby is looked for again (one that was down at the open).
  if (!reader_.isOpen() && !primary) openReader(state);
  if (!reader_.isOpen()) return db_;
  // This station's own changes are read from the primary until the standby has replayed
  // them: up to the primary's log position after the latest of them.
  if (state.generation != replaySeen_ && primary) {
    std::string position;
    bool null = true;
    replaySeen_ = state.generation;
    // A primary lost just now leaves the standby to read from.
    // A commit is in the log up to the flush position once it has returned, unless the
    // session commits without waiting for that (synchronous_commit off): then up to the
    // insert position, which the server flushes soon.
    if (!QueryOne(db_,
                  "SELECT (CASE WHEN current_setting('synchronous_commit') = 'off' THEN pg_current_wal_insert_lsn() "
                  "ELSE pg_current_wal_flush_lsn() END)::text WHERE ?::text IS NOT NULL",
                  "", position, null) ||
        null)
      return reader_;
    replayWanted_ = position;
  }
  if (replayWanted_.empty()) return reader_;
  // Without the primary, what the standby has is all there is to read.
  if (!primary) {
    replayWanted_.clear();
    return reader_;
  }
  std::string replayed;
  bool null = true;
  if (!QueryOne(reader_, "SELECT pg_last_wal_replay_lsn()::text WHERE ?::text IS NOT NULL", "", replayed, null) ||
      null || !Replayed(replayed, replayWanted_))
    return db_;
  replayWanted_.clear();
  return reader_;
}

bool PgEngine::readyToWrite(FileState& state, bool ofCurrent) {
  if (!state.inTransaction && !db_.alive() && !findPrimary(state)) return false;
  if (ofCurrent && state.hasCurrent && state.currentHeld && lostHolds_.count(state.currentId)) {
    lostHolds_.erase(state.currentId);
    state.currentHeld = false;
    SetDriverError("hold lost",
                   DisplayName(state) + ": record " + std::to_string(state.currentId) +
                       " was held on a server that was lost, and its hold is gone with it (another station may have "
                       "changed it since): read it again to change it");
    return false;
  }
  return true;
}

bool PgEngine::findPrimary(FileState& state) {
  // The holds and the file-wide lock died with the lost connection.
  lostHolds_ = holds_.forget();
  numbers_.clear();
  db_.close();
  const std::string noPrimary = DisplayName(state) + ": no server of this file accepts changes now";
  auto none = [&](const std::string& why) {
    const EngineFailure failure{"no primary", noPrimary + " (" + why + ")", err::DriverError};
    db_.closeBecause(failure);
    SetDriverError(failure.code, failure.message, failure.runtimeCode);
    return false;
  };
  if (!openPrimary(state)) return none(db_.failure().message);
  // A promoted standby holds the same file, the same table.
  std::string oid;
  bool null = true;
  if (!QueryOne(db_, "SELECT to_regclass(?)::oid", table_, oid, null) || null ||
      std::stoull(oid) != static_cast<unsigned long long>(oid_)) {
    return none("the server that takes changes holds another file of that name");
  }
  holds_.setTable(oid_);
  if (!holds_.lockFile(exclusive_)) {
    db_.close();
    SetDriverError("lock", DisplayName(state) + " is open elsewhere in a sharing mode that excludes this open",
                   err::AccessDenied);
    return false;
  }
  state.noteChange(0);  // what the lost server had not passed on is gone
  return true;
}

void PgEngine::setBusyTimeout(int milliseconds) {
  // A closed connection needs nothing: connect() sets the timeout of each new session from
  // state.busyMilliseconds.
  if (db_.isOpen()) db_.exec("SET lock_timeout = " + std::to_string(std::max(1, milliseconds)));
}

bool PgEngine::makeTables(FileState& state, bool replacing) {
  AdoptOrders(state, {});  // a new file declares no order
  const std::string name = DisplayName(state);
  std::string oid, value;
  bool noTable = false, noDeclaration = false;
  if (!QueryOne(db_, "SELECT to_regclass(?)::oid", table_, oid, noTable) ||
      !QueryOne(db_, "SELECT to_regclass(?)::oid", declaration_, value, noDeclaration)) {
    return failed(state);
  }
  if (!noTable && !replacing) {
    SetDriverError("exists", name + " exists already");
    return false;
  }
  // A table of that name that the driver did not make is someone else's: it stays.
  if (!noTable && noDeclaration) {
    SetDriverError("declaration", name +
                                      ": the server has a table of that name that the KORVANTE driver did not make; "
                                      "it is left as it is");
    return false;
  }
  if (!noTable && !announceDrop(static_cast<std::uint32_t>(std::stoul(oid)))) return failed(state);
  const std::string notify = schema_ + "." + Quoted(name_.table + "#notify");
  std::vector<std::string> statements{"DROP TABLE IF EXISTS " + table_ + ", " + declaration_};
  {
    std::string table =
        "CREATE TABLE " + table_ +
        "(kvd_id bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, kvd_version bigint NOT NULL DEFAULT 1";
    for (const ExpectedColumn& column : ExpectedColumns(state.schema)) {
      if (column.name == "kvd_id" || column.name == "kvd_version") continue;
      table += ", " + Quoted(column.name) + " " + column.type + (column.type == "bytea" ? " NOT NULL" : "");
    }
    statements.push_back(table + ")");
  }
  for (std::size_t k = 0; k < state.schema.keys.size(); ++k)
    statements.push_back(indexStatement(state, static_cast<int>(k + 1)));
  statements.push_back("CREATE OR REPLACE FUNCTION " + notify +
                       "() RETURNS trigger LANGUAGE plpgsql AS $kvd$BEGIN PERFORM pg_notify('" + kChangeChannel +
                       "', TG_RELID::text); RETURN NULL; END$kvd$");
  statements.push_back("CREATE TRIGGER kvd_changes AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON " + table_ +
                       " FOR EACH STATEMENT EXECUTE FUNCTION " + notify + "()");
  statements.push_back("CREATE TABLE " + declaration_ + "(line integer PRIMARY KEY, text text NOT NULL)");
  for (const std::string& statement : statements) {
    if (db_.exec(statement)) continue;
    if (db_.failure().code == "42P07" && !replacing) {  // another station made it meanwhile
      SetDriverError("exists", name + " exists already");
      return false;
    }
    return failed(state);
  }
  if (!makeSearchIndexes(state, NewFileSearchFields(state.file->declaration()))) return failed(state);
  for (const auto& [line, text] : DeclarationRows(state.file->declaration())) {
    StatementUse insert(db_.statement("INSERT INTO " + declaration_ + "(line, text) VALUES(?, ?)"));
    if (!insert) return failed(state);
    insert.bindInt(1, line);
    insert.bindText(2, text);
    if (insert.step() != Step::Done) return failed(state);
  }
  return true;
}

// Must run in the transaction that drops the table, as NOTIFY is delivered at COMMIT. The text is
// the oid followed by " dropped", such as "16384 dropped". A failure is left on db_ for the caller
// to report.
bool PgEngine::announceDrop(std::uint32_t oid) {
  StatementUse notify(db_.statement("SELECT pg_notify(?, ?)"));
  if (!notify) return false;
  notify.bindText(1, kChangeChannel);
  notify.bindText(2, std::to_string(oid) + " dropped");
  return notify.step() == Step::Row;
}

bool PgEngine::transactionLost(FileState& state) {
  // Asks the connection that carries the transaction, which for every file but the first is not
  // db_. libpq knows the status locally, so this costs no round trip.
  return state.inTransaction &&
         PQtransactionStatus(static_cast<PgConnection&>(state.conn()).handle()) == PQTRANS_INERROR;
}

bool PgEngine::stillTheFile(FileState& state, bool) {
  // A table made anew under the same name has another oid, so the old oid tells the opened file
  // from its successor.
  if (!db_.dropped(oid_)) return true;
  SetDriverError("replaced", DisplayName(state) + " was replaced by another file, or removed: open it again");
  return false;
}

// `key` counts from 1. The index's name goes without a schema because PostgreSQL puts an index in
// its table's schema and accepts none here. UNIQUE leaves the refusal of duplicates to the server.
std::string PgEngine::indexStatement(FileState& state, int key) const {
  const KeyShape& shape = state.schema.keys[static_cast<std::size_t>(key - 1)];
  return std::string("CREATE ") + (shape.withRecordNumber ? "" : "UNIQUE ") + "INDEX " +
         Quoted(name_.table + "#k" + std::to_string(key)) + " ON " + table_ + "(" + Quoted(shape.column) + ")";
}

bool PgEngine::findSearchIndexes(FileState& state) {
  state.schema.searchFields.clear();
  StatementUse names(db_.statement(
      "SELECT c.relname FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid WHERE i.indrelid = ?::oid"));
  if (!names) return failed(state);
  names.bindInt(1, oid_);
  std::vector<std::string> found;
  Step step;
  while ((step = names.step()) == Step::Row) found.emplace_back(names.columnBytes(0));
  if (step != Step::Done) return failed(state);
  for (int n = 1; n <= state.file->layout().fieldCount(); ++n) {
    if (!IsSearchableField(state.file->layout(), n)) continue;
    const std::string name = name_.table + "#s_" + state.schema.columnOf(n);
    if (std::find(found.begin(), found.end(), name) != found.end()) state.schema.searchFields.push_back(n);
  }
  return true;
}

std::string PgEngine::searchIndexName(const FileState& state, int field) const {
  return Quoted(name_.table + "#s_" + state.schema.columnOf(field));
}

std::string PgEngine::searchIndexStatement(const FileState& state, int field) const {
  return "CREATE INDEX " + searchIndexName(state, field) + " ON " + table_ + " USING gin ((" +
         FoldedColumn(state.schema.fieldColumns[static_cast<std::size_t>(field - 1)]) + ") gin_trgm_ops)";
}

bool PgEngine::makeSearchIndexes(FileState& state, const std::vector<int>& fields) {
  state.schema.searchFields.clear();
  if (fields.empty()) return true;
  // A database that cannot have pg_trgm (not installed on the server, or no right to make
  // it) keeps its files without a search index: they are read as they were, only slower.
  if (!db_.savepoint("kvd_trigrams")) return false;
  if (!ensureTrigrams()) {
    db_.rollbackTo("kvd_trigrams");
    return db_.release("kvd_trigrams");
  }
  if (!db_.release("kvd_trigrams")) return false;
  for (int field : fields) {
    if (!db_.exec("DROP INDEX IF EXISTS " + schema_ + "." + searchIndexName(state, field)) ||
        !db_.exec(searchIndexStatement(state, field))) {
      return false;
    }
  }
  state.schema.searchFields = fields;
  return true;
}

bool PgEngine::ensureTrigrams() {
  std::string value;
  bool none = false;
  if (!QueryOne(db_, "SELECT extname FROM pg_extension WHERE extname = ?", "pg_trgm", value, none)) return false;
  return !none || db_.exec("CREATE EXTENSION IF NOT EXISTS pg_trgm");
}

bool PgEngine::setSearch(FileState& state, int field, bool on) {
  if (!connect(state)) return false;
  auto fail = [&] {
    if (ERRCODE() == 0) SetConnectionError(state, db_);
    db_.exec("ROLLBACK");
    db_.close();
    return false;
  };
  if (!checkTable(state, true, false) || RefuseEarlierFormat(state, DisplayName(state))) return fail();
  auto& fields = state.schema.searchFields;
  const bool has = std::find(fields.begin(), fields.end(), field) != fields.end();
  if (has != on) {
    if (!db_.exec("BEGIN") || (on && !ensureTrigrams())) return fail();
    const std::string change = on ? searchIndexStatement(state, field)
                                  : "DROP INDEX IF EXISTS " + schema_ + "." + searchIndexName(state, field);
    if (!db_.exec(change) || !db_.exec("COMMIT")) return fail();
  }
  db_.close();
  return true;
}

bool PgEngine::create(FileState& state) {
  if (!connect(state)) return false;
  const bool made = db_.exec("BEGIN") && makeTables(state, true) && db_.exec("COMMIT");
  // makeTables() may have set a more exact error, which stands; a failed BEGIN or COMMIT sets none
  // and is reported here. No ROLLBACK is needed: closing the connection ends the open transaction.
  if (!made && ERRCODE() == 0) failed(state);
  db_.close();
  return made;
}

bool PgEngine::createNew(FileState& state, FileIdentity& made) {
  if (!connect(state)) return false;
  bool done = db_.exec("BEGIN") && makeTables(state, false);
  std::string value;
  bool null = true;
  // The oid is asked for before COMMIT, while no other station can replace the new table. It
  // becomes the file's identity, which removeUnchanged() compares later.
  done = done && QueryOne(db_, "SELECT to_regclass(?)::oid", table_, value, null) && !null && db_.exec("COMMIT");
  if (!done && ERRCODE() == 0) failed(state);
  db_.close();
  if (!done) return false;
  made = {};
  made.exists = true;
  made.inode = std::stoull(value);
  return true;
}

bool PgEngine::rebuildKeys(FileState& state) {
  if (!connect(state)) return false;
  if (!checkTable(state, true, false)) {
    db_.close();
    return false;
  }
  auto fail = [&] {
    SetConnectionError(state, db_);
    db_.exec("ROLLBACK");
    db_.close();
    return false;
  };
  // Other stations read on meanwhile; their writes wait for the rebuild.
  if (!db_.exec("BEGIN") || !db_.exec("LOCK TABLE " + table_ + " IN SHARE ROW EXCLUSIVE MODE")) return fail();
  if (!RenumberRecordsBelowOne(state, db_) || !RecomputeKeyValues(state, db_)) {
    db_.exec("ROLLBACK");  // a connection's calls leave the runtime error as it is
    db_.close();
    return false;
  }
  for (std::size_t k = 0; k < state.schema.keys.size(); ++k) {
    const int number = static_cast<int>(k + 1);
    if (!db_.exec("DROP INDEX IF EXISTS " + indexName(number)) || !db_.exec(indexStatement(state, number)))
      return fail();
  }
  // The search indexes afresh; a file of a format before them gets those of a new file.
  const std::vector<int> searched = state.formatVersion < kSearchIndexFormatVersion
                                        ? NewFileSearchFields(state.file->declaration())
                                        : state.schema.searchFields;
  if (!makeSearchIndexes(state, searched)) return fail();
  if (!StoreFormatLine(db_, declaration_) || !db_.exec("COMMIT")) return fail();
  db_.exec("ANALYZE " + table_);
  db_.close();
  return true;
}

bool PgEngine::takeForOrderChange(FileState& state, bool indexes) {
  if (!checkTable(state, true, indexes) || RefuseEarlierFormat(state, DisplayName(state))) return false;
  // Alone with the file: another station would go on writing records without the order's
  // values.
  holds_.setTable(oid_);
  if (!holds_.lockFile(true)) {
    SetDriverError("lock", DisplayName(state) + " is open elsewhere: close it there first", err::AccessDenied);
    return false;
  }
  return true;
}

bool PgEngine::addOrder(FileState& state, const KeyDecl& order) {
  if (!connect(state)) return false;
  const std::vector<KeyDecl> before = DeclaredOrders(state);
  auto leave = [&](bool done) {
    if (!done) {
      if (db_.inTransactionBlock()) db_.exec("ROLLBACK");
      AdoptOrders(state, before);
    }
    close(state);
    return done;
  };
  auto fail = [&] {
    SetConnectionError(state, db_);
    return leave(false);
  };
  if (!takeForOrderChange(state, true)) return leave(false);
  std::vector<KeyDecl> orders = before;
  if (std::string problem = OrderProblem(state.file->declaration(), orders, order); !problem.empty()) {
    SetDriverError("order", DisplayName(state) + ": the order " + order.label + " cannot be declared: " + problem);
    return leave(false);
  }
  orders.push_back(order);
  AdoptOrders(state, orders);
  state.route(nullptr);
  const KeyShape& shape = state.schema.keys.back();
  const int number = static_cast<int>(state.schema.keys.size());
  if (!db_.exec("BEGIN") || !db_.exec("LOCK TABLE " + table_ + " IN SHARE ROW EXCLUSIVE MODE") ||
      !db_.exec("ALTER TABLE " + table_ + " ADD COLUMN " + Quoted(shape.column) + " bytea NOT NULL DEFAULT ''"))
    return fail();
  if (!StoreOrderLine(db_, declaration_, order)) return fail();
  if (!RecomputeKeyValues(state, db_)) return leave(false);
  if (!db_.exec(indexStatement(state, number)) || !db_.exec("COMMIT")) return fail();
  db_.exec("ANALYZE " + table_);
  ClearError();
  return leave(true);
}

bool PgEngine::dropOrder(FileState& state, const std::string& label) {
  if (!connect(state)) return false;
  auto leave = [&](bool done) {
    if (!done && db_.inTransactionBlock()) db_.exec("ROLLBACK");
    close(state);
    return done;
  };
  auto fail = [&] {
    SetConnectionError(state, db_);
    return leave(false);
  };
  // A missing index of the order need not stop it going.
  if (!takeForOrderChange(state, false)) return leave(false);
  const int gone = FindDeclaredOrder(state, label);
  if (gone < 0) return leave(false);
  std::vector<KeyDecl> orders = DeclaredOrders(state);
  const std::size_t key = state.schema.declaredKeys + static_cast<std::size_t>(gone);
  const int number = static_cast<int>(key + 1);
  if (!db_.exec("BEGIN") || !db_.exec("LOCK TABLE " + table_ + " IN SHARE ROW EXCLUSIVE MODE") ||
      !db_.exec("DROP INDEX IF EXISTS " + indexName(number)) ||
      !db_.exec("ALTER TABLE " + table_ + " DROP COLUMN " + Quoted(state.schema.keys[key].column)))
    return fail();
  if (!RemoveOrderLine(db_, declaration_, orders[static_cast<std::size_t>(gone)])) return fail();
  // The indexes of the keys after it are named by their numbers, one lower now.
  for (int later = number + 1; later <= static_cast<int>(state.schema.keys.size()); ++later) {
    if (!db_.exec("ALTER INDEX IF EXISTS " + indexName(later) + " RENAME TO " +
                  Quoted(name_.table + "#k" + std::to_string(later - 1))))
      return fail();
  }
  if (!db_.exec("COMMIT")) return fail();
  orders.erase(orders.begin() + gone);
  AdoptOrders(state, orders);
  ClearError();
  return leave(true);
}

bool PgEngine::check(FileState& state, FileCheckReport& report) {
  if (!connect(state)) return false;
  if (!checkTable(state, false, false)) {
    db_.close();
    return false;
  }
  CheckFindings findings;
  const auto& keys = state.decl.keys;
  // amcheck's index check, when the database has it and this user may run it (PostgreSQL
  // grants its functions to no one by default): one row saying whether it may be run, none
  // without the extension.
  std::string mayRun;
  bool noAmcheck = false;
  if (!QueryOne(db_,
                "SELECT bool_or(has_function_privilege(p.oid, 'EXECUTE'))::int::text FROM pg_extension e "
                "JOIN pg_proc p ON p.pronamespace = e.extnamespace AND p.proname = 'bt_index_check' "
                "AND p.pronargs = 2 WHERE e.extname = ?",
                "amcheck", mayRun, noAmcheck)) {
    return failed(state);
  }
  const auto cannotRun = [&] {
    noAmcheck = true;
    report.unchecked.emplace_back(
        "the structure of the key indexes: this user may not run amcheck's bt_index_check "
        "(GRANT EXECUTE ON FUNCTION bt_index_check(regclass, boolean) TO the user, as a superuser, lets it be "
        "checked)");
  };
  if (noAmcheck) {
    report.unchecked.emplace_back(
        "the structure of the key indexes: the database has no amcheck extension "
        "(CREATE EXTENSION amcheck, as a superuser, lets it be checked)");
  } else if (mayRun != "1") {
    cannotRun();
  }
  for (std::size_t k = 0; k < state.schema.keys.size(); ++k) {
    const std::string index = indexName(static_cast<int>(k + 1));
    if (std::string problem = indexOids_[k] == 0 ? "has no index" : indexProblem(state.schema.keys[k], k);
        !problem.empty()) {
      findings.keys.add("key " + keys[k].label + " " + problem);
      continue;
    }
    if (noAmcheck) continue;
    // Every record's entry in the index, and the index's order.
    StatementUse verify(db_.statement("SELECT bt_index_check(to_regclass(?), true)"));
    if (!verify) return failed(state);
    verify.bindText(1, index);
    if (verify.step() != Step::Failed) continue;
    // A right taken away meanwhile, or one the function needs beyond its own.
    if (db_.failure().code == "42501") {
      cannotRun();
      continue;
    }
    findings.keys.add("index of key " + keys[k].label + ": " + db_.failure().message);
  }
  CheckFormat(state, findings);
  CheckEveryRecord(state, db_, report, findings);
  db_.close();
  findings.fill(report);
  return true;
}

bool PgEngine::remove(FileState& state) {
  if (!connect(state)) return false;
  const std::string name = DisplayName(state);
  std::string oid, value;
  bool noTable = false, noDeclaration = false;
  if (!QueryOne(db_, "SELECT to_regclass(?)::oid", table_, oid, noTable) ||
      !QueryOne(db_, "SELECT to_regclass(?)::oid", declaration_, value, noDeclaration)) {
    failed(state);
    db_.close();
    return false;
  }
  if (!noTable && noDeclaration) {
    db_.close();
    SetDriverError("declaration", name + ": the table was not made by the KORVANTE driver; it is left as it is",
                   err::AccessDenied);
    return false;
  }
  const bool removed = db_.exec("BEGIN") && (noTable || announceDrop(static_cast<std::uint32_t>(std::stoul(oid)))) &&
                       db_.exec("DROP TABLE IF EXISTS " + table_ + ", " + declaration_) &&
                       db_.exec("DROP FUNCTION IF EXISTS " + schema_ + "." + Quoted(name_.table + "#notify") + "()") &&
                       db_.exec("COMMIT");
  if (!removed) failed(state);
  db_.close();
  if (!removed) return false;
  // The drops ran even without a table, so a declaration table or function left alone is cleared
  // away before the file is reported as not found.
  if (noTable) {
    SetDriverError("42P01", name + ": no such file on the server", err::FileNotFound);
    return false;
  }
  return true;
}

bool PgEngine::removeUnchanged(FileState& state, const FileIdentity& made) {
  if (!connect(state)) return false;
  const std::string name = DisplayName(state);
  // Each way of leaving the file in place ends here. `why` is put together before the call, so it
  // holds the connection's message as it was before ROLLBACK.
  auto stay = [&](const char* code, const std::string& why) {
    db_.exec("ROLLBACK");
    db_.close();
    SetDriverError(code, name + why);
    return false;
  };
  std::string value;
  bool null = false;
  if (!db_.exec("BEGIN") || !QueryOne(db_, "SELECT to_regclass(?)::oid", table_, value, null)) {
    // Sets the runtime error first, because the next line takes its text from there.
    failed(state);
    return stay("failed", ": " + FILEERRORMSG());
  }
  // Null is tested first: the value is then empty, and stoull throws on a text without digits.
  if (null || std::stoull(value) != made.inode)
    return stay("changed", " was replaced by another station meanwhile: it stays");
  // Held until the transaction ends: no station opens it in between (opens take the
  // file-wide lock shared).
  {
    StatementUse lock(db_.statement("SELECT pg_try_advisory_xact_lock(?::int8)"));
    if (!lock) return stay("failed", ": " + db_.failure().message);
    // The same 8-byte key as in lockFile(), so an exclusive lock here conflicts with the shared
    // one of every open station. Being a transaction's lock, it is released by the COMMIT or
    // ROLLBACK.
    lock.bindInt(1, static_cast<std::int64_t>(made.inode));
    if (lock.step() != Step::Row) return stay("failed", ": " + db_.failure().message);
    if (lock.columnInt(0) == 0) return stay("in use", " is in use by another station: it stays");
  }
  // A file that holds no record has lost nothing that anyone wrote to it.
  {
    StatementUse any(db_.statement("SELECT EXISTS (SELECT 1 FROM " + table_ + ")"));
    if (!any || any.step() != Step::Row) return stay("failed", ": " + db_.failure().message);
    if (any.columnInt(0) != 0) return stay("changed", " was written to by another station meanwhile: it stays");
  }
  const bool removed = announceDrop(static_cast<std::uint32_t>(made.inode)) &&
                       db_.exec("DROP TABLE " + table_ + ", " + declaration_) &&
                       db_.exec("DROP FUNCTION IF EXISTS " + schema_ + "." + Quoted(name_.table + "#notify") + "()") &&
                       db_.exec("COMMIT");
  if (!removed) {
    failed(state);
    return stay("failed", ": " + FILEERRORMSG());
  }
  db_.close();
  return true;
}

// The result says whether the server could be asked, `found` what it answered. Only the table
// counts; its declaration is not looked at.
bool PgEngine::exists(FileState& state, bool& found) {
  found = false;
  if (!connect(state)) return false;
  std::string value;
  bool null = false;
  const bool asked = QueryOne(db_, "SELECT to_regclass(?)::oid", table_, value, null);
  if (!asked) failed(state);
  db_.close();
  found = asked && !null;
  return asked;
}

std::int64_t PgEngine::storedBytes(FileState& state) {
  // An open file keeps its connection and with it its locks; only a connection made here for the
  // question is closed again.
  const bool wasOpen = db_.isOpen();
  if (!wasOpen && !connect(state)) return -1;
  std::int64_t bytes = -1;
  {
    StatementUse size(
        db_.statement("SELECT pg_total_relation_size(to_regclass(?)) + "
                      "coalesce(pg_total_relation_size(to_regclass(?)), 0)"));
    Step step = Step::Failed;
    if (size) {
      size.bindText(1, table_);
      size.bindText(2, declaration_);
      step = size.step();
    }
    if (step != Step::Row) {
      failed(state);
    } else if (size->kind(0) == ColumnKind::Null) {
      SetDriverError("42P01", DisplayName(state) + ": no such file on the server", err::FileNotFound);
    } else {
      bytes = size.columnInt(0);
    }
  }
  if (!wasOpen) db_.close();
  return bytes;
}

std::string PgEngine::temporaryOrderTable(const std::string& name) const {
  return "CREATE TEMP TABLE " + name + "(id bigint PRIMARY KEY, sort bytea NOT NULL)";
}

std::string PgEngine::temporaryOrderIndex(const std::string& table, const std::string& index) const {
  // pg_temp is the session's own temporary schema, so a permanent table of the same name cannot be
  // meant.
  return "CREATE UNIQUE INDEX " + index + " ON pg_temp." + table + "(sort)";
}

bool PgEngine::beginWrite(FileState& state, bool) {
  // In a transaction a failed statement ends it; a write that may fail with a duplicate
  // (40) runs in a savepoint, so that only the write fails.
  framedWrite_ = uniqueKeys_ && state.inTransaction;
  if (framedWrite_ && !state.conn().savepoint("kvd_write")) {
    framedWrite_ = false;
    SetConnectionError(state);
    return false;
  }
  return true;
}

bool PgEngine::endWrite(FileState& state, bool succeeded) {
  // Without a savepoint there is nothing to release or undo, so this is true even for a write that
  // failed. With one, true means that the write succeeded and its savepoint was released; in every
  // other case the write is rolled back and the transaction goes on.
  if (!framedWrite_) return true;
  framedWrite_ = false;
  if (succeeded && state.conn().release("kvd_write")) return true;
  if (succeeded) SetConnectionError(state);
  state.conn().rollbackTo("kvd_write");  // keeps the failure that made the write undo
  return false;
}

// Returns 0 on failure. Numbers are fetched in batches to save round trips, and a rollback does
// not give them back, so a cancelled add leaves a gap.
std::int64_t PgEngine::nextRecordNumber(FileState& state) {
  if (numbers_.empty()) {
    StatementUse take(db_.statement(
        "SELECT nextval(pg_get_serial_sequence(?, 'kvd_id')::regclass) FROM generate_series(1, ?) ORDER BY 1 DESC"));
    if (!take) {
      failed(state);
      return 0;
    }
    take.bindText(1, table_);
    take.bindInt(2, static_cast<std::int64_t>(numbersWanted_));
    Step step;
    while ((step = take.step()) == Step::Row) numbers_.push_back(take.columnInt(0));
    // A batch broken off midway is thrown away whole, so that the next call starts with a fresh
    // query.
    if (step != Step::Done || numbers_.empty()) {
      numbers_.clear();
      failed(state);
      return 0;
    }
    // Each fetch asks for twice as many as the last, up to the limit: after 600 come 1024, not
    // 1200. A few adds thus waste few numbers, and many adds need few round trips.
    numbersWanted_ = std::min(kMostNumbers, numbersWanted_ * 2);
  }
  const std::int64_t id = numbers_.back();
  numbers_.pop_back();
  return id;
}

bool PgEngine::insertRecord(FileState& state, std::int64_t id, const std::vector<std::string>& keys) {
  if (!state.inTransaction || uniqueKeys_) return InsertWithStatement(state, id, keys);
  // Sent in batches by COPY: no add of such a file can be refused for a duplicate.
  auto& carrier = static_cast<PgConnection&>(state.conn());
  ValueSink& row = carrier.deferRow(state.records, insertColumns_);
  // The values follow InsertColumns(): record number, version 1 for a new record, then the
  // record's own values from 3 on. COPY fills the columns by position, so both must change
  // together.
  row.bindInt(1, id);
  row.bindInt(2, 1);
  BindRecord(state, row, 3, keys, true);
  // True means that the row is kept or sent, not that the server has accepted it. A refusal may
  // show only at a later statement, at the latest at COMMIT.
  if (carrier.endDeferredRow()) return true;
  SetConnectionError(state);
  return false;
}

bool PgEngine::dataVersion(FileState&, std::int64_t& version) {
  // Fit only to be compared with an earlier value: PostgreSQL merges equal notifications of one
  // transaction, so the count tells that others changed the table, not how often.
  version = db_.foreignChanges(oid_);
  return true;
}

std::string PgEngine::serverIdentity() const {
  PGconn* conn = db_.handle();
  if (!conn) return {};
  auto text = [](const char* value) { return std::string(value ? value : ""); };
  // The line breaks keep the parts apart, so that "ab" and "c" do not look like "a" and "bc".
  // These are the names as used to connect: one server reached under two host names counts as two.
  return text(PQhost(conn)) + "\n" + text(PQport(conn)) + "\n" + text(PQdb(conn)) + "\n" + text(PQuser(conn));
}

namespace {

class PgCarrier final : public TransactionCarrier {
 public:
  explicit PgCarrier(std::vector<FileState*> files)
      : files_(std::move(files)), db_(PgEngineOf(*files_[0]).connection()) {}

  bool begin(int) override {
    // Nothing waits at the beginning: stations write side by side, and a write waits for a
    // record another transaction wrote for as long as "Recover=" allows (lock_timeout).
    if (!db_.exec("BEGIN")) {
      SetConnectionError(*files_[0], db_);
      return false;
    }
    // The connection counts since it was opened; end() subtracts this to get the rows of this
    // transaction alone.
    sentBefore_ = db_.rowsSentByCopy();
    // Starts at 1, since the first file works on db_ already.
    for (std::size_t i = 1; i < files_.size(); ++i) files_[i]->route(&db_, files_[i]->records);
    return true;
  }

  bool end(bool commit, std::string& failure) override {
    const bool ended = db_.exec(commit ? "COMMIT" : "ROLLBACK");
    if (!ended) {
      failure = DisplayName(*files_[0]) + ": " + db_.failure().message;
      if (db_.inTransactionBlock()) db_.exec("ROLLBACK");
    }
    if (ended && commit && db_.rowsSentByCopy() - sentBefore_ >= kRowsBeforeAnalyze) {
      for (FileState* file : files_) db_.exec("ANALYZE " + file->records);
    }
    return ended;
  }
  std::string failureCode() const override {
    return db_.failure().code == kOutcomeUnknown ? kOutcomeUnknown : "commit";
  }

 private:
  std::vector<FileState*> files_;
  PgConnection& db_;
  std::size_t sentBefore_ = 0;
};

}  // namespace

std::unique_ptr<TransactionCarrier> PgEngine::carry(const std::vector<FileState*>& files) {
  const std::string identity = serverIdentity();
  // The database is compared first because oids tell tables apart only within one database. Each
  // file is then compared with those before it, so that none takes part twice, even under two
  // names.
  for (std::size_t i = 1; i < files.size(); ++i) {
    PgEngine& other = PgEngineOf(*files[i]);
    if (other.serverIdentity() != identity) {
      SetDriverError("transaction",
                     DisplayName(*files[0]) + " and " + DisplayName(*files[i]) +
                         " are not in one database reached as one user, and cannot take part in one transaction",
                     err::NoTransactions);
      return nullptr;
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (PgEngineOf(*files[j]).tableOid() != other.tableOid()) continue;
      SetDriverError("transaction",
                     DisplayName(*files[i]) + " takes part twice: " + DisplayName(*files[j]) + " is the same file");
      return nullptr;
    }
  }
  return std::make_unique<PgCarrier>(files);
}

std::string PgEngine::textCondition(const FileState& state, int field, const std::string& text, bool,
                                    std::string& parameter) const {
  // A LIKE pattern of the text with its own wildcards escaped; a GIN index of pg_trgm over
  // the folded field answers it when there is one, otherwise the server tests every row.
  parameter = "%";
  for (char c : Cp1252ToUtf8(SortFold(text))) {
    if (c == '%' || c == '_' || c == '\\') parameter += '\\';
    parameter += c;
  }
  parameter += '%';
  return FoldedColumn(state.schema.fieldColumns[static_cast<std::size_t>(field - 1)]) + " LIKE ?";
}

std::string PgEngine::exactCondition(const FileState& state, const SearchTerm& term, std::string& parameter) const {
  const std::string& column = state.schema.fieldColumns[static_cast<std::size_t>(term.field - 1)];
  return ExactTermSql(term, term.folded ? FoldedColumn(column) : column, "strpos", parameter);
}

}  // namespace qor::storage

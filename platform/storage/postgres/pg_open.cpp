// The PostgreSQL engine (pg_engine.h), its opening and checking of a file: connecting and
// finding the file's tables, the table against the declaration, the server that takes writes
// again after a lost one, and FILE_CHECK's check.
#include <algorithm>

#include "platform/core/error_state.h"
#include "platform/storage/check/check_problems.h"
#include "platform/storage/check/stored_declaration.h"
#include "platform/storage/file_format.h"
#include "platform/storage/file_impl.h"
#include "platform/storage/postgres/pg_engine.h"
#include "platform/storage/postgres/pg_tables.h"

namespace qor::storage {

namespace {

// The last component of a path: the declaration's own name for a file on a server.
std::string LastComponent(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The columns of every insert, in the order of Schema::insertSql's parameters.
std::vector<std::string> InsertColumns(const Schema& schema) {
  std::vector<std::string> columns{"kvd_id", "kvd_version"};
  for (const std::string& field : schema.fieldColumns) columns.push_back(field);
  for (const KeyShape& key : schema.keys) columns.push_back(Quoted(key.column));
  for (const std::string& memo : schema.memoColumns) columns.push_back(memo);
  return columns;
}

}  // namespace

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
  storedRows_.clear();
  if (!declared_) return true;
  std::vector<DeclarationRow>& stored = storedRows_;
  {
    StatementUse lines(db_.statement("SELECT line, text FROM " + declaration_ + " ORDER BY line"));
    if (!lines) return failed(state);
    Step step;
    while ((step = lines.step()) == Step::Row) stored.emplace_back(lines.columnInt(0), lines.columnBytes(1));
    if (step != Step::Done) return failed(state);
  }
  // The orders declared in the table become its keys after the declaration's own; one
  // that cannot be kept keeps the file from being opened (checkTable says why).
  std::vector<DeclarationRow> declaration;
  if (!TakeStoredRows(state, stored, declaration)) {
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
  if (!CheckStoredDeclaration(state, declared_, storedRows_)) return false;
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
  foreign.bindText(2, notifyFunction() + "()");
  const Step step = foreign.step();
  if (step == Step::Failed) return failed(state);
  if (step == Step::Done) return true;
  SetDriverError("schema", DisplayName(state) + ": the file holds a " + std::string(foreign.columnBytes(0)) + " \"" +
                               std::string(foreign.columnBytes(1)) +
                               "\" that its driver did not make (another program changed it)");
  return false;
}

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
  if (step == Step::Done) return "has no index";
  if ((index.columnInt(0) != 0) != !shape.withRecordNumber) return "has an index that is not unique as it should be";
  // pg_get_indexdef names the column as SQL would write it: the driver's names need no quotes.
  if (index.columnInt(1) == 0 || index.columnBytes(2) != shape.column) return "has an index that is not the key's";
  return {};
}

bool PgEngine::checkColumns(FileState& state) {
  const std::vector<ExpectedColumn> expected = ExpectedColumns(state.schema);
  // The table's columns as a query of it describes them (what reading it needs anyway).
  PGresult* shape = PQexec(db_.handle(), ("SELECT * FROM " + table_ + " LIMIT 0").c_str());
  if (PQresultStatus(shape) != PGRES_TUPLES_OK) {
    db_.failWith(shape);
    return failed(state);
  }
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

}  // namespace qor::storage

// The PostgreSQL engine (pg_engine.h), its reads: the connection a browsing read goes
// through (a standby that has replayed this station's changes), the signals of other
// stations, and the conditions filters become.
#include "platform/storage/postgres/pg_engine.h"

#include <algorithm>

#include "platform/core/collation.h"
#include "platform/core/error_state.h"
#include "platform/core/text.h"
#include "platform/storage/file_impl.h"
#include "platform/storage/postgres/pg_tables.h"
#include "platform/storage/search_index.h"

namespace qor::storage {

namespace {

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

std::unique_ptr<Engine> MakePgEngine() { return std::make_unique<PgEngine>(); }

PgEngine& PgEngineOf(FileState& state) { return static_cast<PgEngine&>(*state.engine); }

bool PgEngine::failed(FileState& state) {
  SetConnectionError(state, db_);
  return false;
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

void PgEngine::setBusyTimeout(int milliseconds) {
  if (db_.isOpen()) db_.exec("SET lock_timeout = " + std::to_string(std::max(1, milliseconds)));
}

bool PgEngine::transactionLost(FileState& state) {
  return state.inTransaction &&
         PQtransactionStatus(static_cast<PgConnection&>(state.conn()).handle()) == PQTRANS_INERROR;
}

bool PgEngine::stillTheFile(FileState& state, bool) {
  if (!db_.dropped(oid_)) return true;
  SetDriverError("replaced", DisplayName(state) + " was replaced by another file, or removed: open it again");
  return false;
}

std::string PgEngine::temporaryOrderTable(const std::string& name) const {
  return "CREATE TEMP TABLE " + name + "(id bigint PRIMARY KEY, sort bytea NOT NULL)";
}

std::string PgEngine::temporaryOrderIndex(const std::string& table, const std::string& index) const {
  return "CREATE UNIQUE INDEX " + index + " ON pg_temp." + table + "(sort)";
}

bool PgEngine::dataVersion(FileState&, std::int64_t& version) {
  version = db_.foreignChanges(oid_);
  return true;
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

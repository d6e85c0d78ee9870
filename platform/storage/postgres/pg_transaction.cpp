// The PostgreSQL engine (pg_engine.h), its writes: the frame around one write, record
// numbers, adds sent by COPY, and the carrier of a transaction over several files.
#include <algorithm>

#include "platform/core/error_state.h"
#include "platform/storage/file_impl.h"
#include "platform/storage/postgres/pg_engine.h"

namespace qor::storage {

namespace {

// Record numbers are taken from the sequence this many at most at a time.
constexpr std::size_t kMostNumbers = 1024;

// After a transaction that sent this many rows by COPY the table's statistics are made
// afresh, so that the planner knows the table has grown.
constexpr std::size_t kRowsBeforeAnalyze = 10000;

}  // namespace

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
  if (!framedWrite_) return true;
  framedWrite_ = false;
  if (succeeded && state.conn().release("kvd_write")) return true;
  if (succeeded) SetConnectionError(state);
  state.conn().rollbackTo("kvd_write");  // keeps the failure that made the write undo
  return false;
}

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
    if (step != Step::Done || numbers_.empty()) {
      numbers_.clear();
      failed(state);
      return 0;
    }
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
  row.bindInt(1, id);
  row.bindInt(2, 1);
  BindRecord(state, row, 3, keys, true);
  if (carrier.endDeferredRow()) return true;
  SetConnectionError(state);
  return false;
}

std::string PgEngine::serverIdentity() const {
  PGconn* conn = db_.handle();
  if (!conn) return {};
  auto text = [](const char* value) { return std::string(value ? value : ""); };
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
    sentBefore_ = db_.rowsSentByCopy();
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

}  // namespace qor::storage

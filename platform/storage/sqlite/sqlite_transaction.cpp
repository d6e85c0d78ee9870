// A transaction over several files stored by SQLite, carried by the first file's
// connection. Every other file taking part is attached to that connection under a schema
// name of its own and read and written through it, so SQLite commits all of them
// together: with rollback journals it writes a super-journal whose removal is the moment
// of commit, and a crash before it rolls back every file's journal.
#include <algorithm>
#include <atomic>
#include <filesystem>

#include "platform/core/error_state.h"
#include "platform/storage/file_impl.h"
#include "platform/storage/sqlite/sqlite_engine.h"

namespace qor::storage {
namespace {

// SQLite's limit of databases attached to one connection (SQLITE_MAX_ATTACHED).
constexpr std::size_t kMostAttached = 10;
// The page cache of each file while a transaction is open (KiB; SQLite's default is 2000).
// With a rollback journal every spill of changed pages from a full cache into the file
// waits for the journal to reach the disk, so a large transaction needs room.
constexpr int kTransactionCacheKiB = 65536;

// Schema names of attached files are never used twice, so no statement cached for one
// can meet another file.
std::atomic<unsigned> nextSchema{1};

void SetCacheSize(SqliteConnection& db, const std::string& schema, int kibibytes) {
  db.exec("PRAGMA " + schema + ".cache_size = " + std::to_string(-kibibytes));
}

// An absolute path, so that ATTACH never reads a file name as a URI.
std::string AbsolutePath(const std::string& path) {
  std::error_code error;
  auto canonical = std::filesystem::weakly_canonical(path, error);
  if (error) canonical = std::filesystem::absolute(path, error);
  return canonical.string();
}

// SQLite's answer to `sql`, a statement with one text result, on the connection.
std::string QueryText(SqliteConnection& db, const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  std::string text;
  if (sqlite3_prepare_v2(db.handle(), sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW) {
    if (const unsigned char* value = sqlite3_column_text(statement, 0)) text = reinterpret_cast<const char*>(value);
  }
  sqlite3_finalize(statement);
  return text;
}

// Attaches `path` to the connection as `schema`; SQLite's result code.
int Attach(SqliteConnection& db, const std::string& path, const std::string& schema) {
  sqlite3_stmt* statement = nullptr;
  int rc =
      sqlite3_prepare_v2(db.handle(), ("ATTACH DATABASE ?1 AS " + Quoted(schema)).c_str(), -1, &statement, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_bind_text(statement, 1, path.c_str(), -1, SQLITE_TRANSIENT);
    rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  sqlite3_finalize(statement);
  return rc;
}

class SqliteCarrier final : public TransactionCarrier {
 public:
  explicit SqliteCarrier(std::vector<FileState*> files) : files_(std::move(files)), db_(SqliteOwn(*files_[0])) {}

  bool begin(int timeoutSeconds) override {
    db_.setBusyTimeout(std::max(0, timeoutSeconds) * 1000);
    if (!attachOthers()) {
      db_.setBusyTimeout(files_[0]->busyMilliseconds);
      return false;
    }
    SetCacheSize(db_, "main", kTransactionCacheKiB);
    if (!db_.exec("BEGIN IMMEDIATE")) {
      SetConnectionError(*files_[0], db_);
      const int code = ERRCODE();
      const std::string driverCode = FILEERRORCODE(), message = FILEERRORMSG();
      db_.exec("ROLLBACK");
      detachAll();
      SetDriverError(driverCode, message, code);
      return false;
    }
    db_.setBusyTimeout(files_[0]->busyMilliseconds);
    for (std::size_t i = 1; i < files_.size(); ++i) files_[i]->route(&db_, Quoted(attached_[i - 1]) + ".records");
    return true;
  }

  bool end(bool commit, std::string& failure) override {
    bool ended = true;
    if (sqlite3_get_autocommit(db_.handle())) {
      // SQLite rolled it back already, after a write failed on the disk.
      if (commit) {
        ended = false;
        failure = DisplayName(*files_[0]) + ": " + kTransactionLost;
      }
    } else if (!db_.exec(commit ? "COMMIT" : "ROLLBACK")) {
      ended = false;
      failure = DisplayName(*files_[0]) + ": " + db_.failure().message;
      if (commit) db_.exec("ROLLBACK");
    }
    detachAll();
    return ended;
  }

 private:
  void detachAll() {
    for (const std::string& schema : attached_) {
      const std::string quoted = Quoted(schema);
      db_.forgetStatementsWith(quoted + ".");
      db_.exec("DETACH DATABASE " + quoted);
    }
    attached_.clear();
    db_.setBusyTimeout(files_[0]->busyMilliseconds);
    SqliteEngineOf(*files_[0]).setPageCache(files_[0]->pageCacheKiB);
  }

  // Attaches files[1...] to the carrier and checks that SQLite can commit them together.
  // False with the runtime error set (the attached ones are detached again).
  bool attachOthers() {
    std::vector<std::string> paths{AbsolutePath(files_[0]->path)};
    for (std::size_t i = 1; i < files_.size(); ++i) {
      FileState& file = *files_[i];
      const std::string path = AbsolutePath(file.path);
      for (std::size_t j = 0; j < paths.size(); ++j) {
        if (paths[j] != path) continue;
        detachAll();
        SetDriverError("transaction",
                       DisplayName(file) + " takes part twice: " + DisplayName(*files_[j]) + " is the same file");
        return false;
      }
      paths.push_back(path);
      const std::string schema = "kvd_tx" + std::to_string(nextSchema++);
      if (int rc = Attach(db_, path, schema); rc != SQLITE_OK) {
        SetDriverError(std::to_string(rc), DisplayName(file) + ": " + sqlite3_errmsg(db_.handle()));
        detachAll();
        return false;
      }
      attached_.push_back(schema);
      db_.exec("PRAGMA " + Quoted(schema) + ".synchronous = FULL");
      SetCacheSize(db_, Quoted(schema), kTransactionCacheKiB);
    }
    // A file in WAL mode would be committed on its own, not with the others.
    for (std::size_t i = 0; i < files_.size(); ++i) {
      const std::string schema = i == 0 ? std::string("main") : Quoted(attached_[i - 1]);
      if (QueryText(db_, "PRAGMA " + schema + ".journal_mode") != "wal") continue;
      const std::string name = DisplayName(*files_[i]);
      detachAll();
      SetDriverError("wal",
                     name +
                         " is still in write-ahead-log mode (another station has had it open since an older "
                         "version made it) and cannot take part in a transaction over several files",
                     err::NoTransactions);
      return false;
    }
    return true;
  }

  std::vector<FileState*> files_;
  SqliteConnection& db_;
  std::vector<std::string> attached_;  // schema names of files[1...] on the carrier
};

}  // namespace

std::unique_ptr<TransactionCarrier> CarrySqliteTransaction(const std::vector<FileState*>& files) {
  if (files.size() > kMostAttached + 1) {
    SetDriverError("files", "at most " + std::to_string(kMostAttached + 1) + " files can take part in one transaction",
                   err::NoTransactions);
    return nullptr;
  }
  return std::make_unique<SqliteCarrier>(files);
}

}  // namespace qor::storage

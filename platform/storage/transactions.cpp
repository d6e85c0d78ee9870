#include "platform/storage/transactions.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/error_state.h"
#include "platform/storage/bulk_add.h"
#include "platform/storage/file_health.h"
#include "platform/storage/file_impl.h"

namespace qor {
namespace storage {

// One open transaction, carried by the first file's connection. Every other file taking
// part is attached to that connection under a schema name of its own and read and written
// through it, so SQLite commits all of them together: with rollback journals it writes a
// super-journal whose removal is the moment of commit, and a crash before it rolls back
// every file's journal.
struct Transaction {
  std::vector<File*> files;           // in the order they joined; files[0] carries it
  FileState* carrier = nullptr;
  std::vector<std::string> attached;  // schema names of files[1...] on the carrier
  bool ended = false;
  std::string rolledBackBecause;      // set when closing a file rolled it back
};

namespace {

// SQLite's limit of databases attached to one connection (SQLITE_MAX_ATTACHED).
constexpr std::size_t kMostAttached = 10;
// The page cache of each file while a transaction is open (KiB; SQLite's default is 2000).
// With a rollback journal every spill of changed pages from a full cache into the file
// waits for the journal to reach the disk, so a large transaction needs room.
constexpr int kTransactionCacheKiB = 65536;
constexpr int kDefaultCacheKiB = 2000;

// Schema names of attached files are never used twice, so no statement cached for one
// can meet another file.
std::atomic<unsigned> nextSchema{1};

void SetCacheSize(Database& db, const std::string& schema, int kibibytes) {
  db.exec("PRAGMA " + schema + ".cache_size = " + std::to_string(-kibibytes));
}

// The calling thread's transaction.
std::shared_ptr<Transaction>& Current() {
  thread_local std::shared_ptr<Transaction> transaction;
  return transaction;
}

// Every open file of the process that takes part (property 29441), for LOGOUT.
std::vector<File*> TakingPart(File* also) {
  std::vector<File*> files;
  for (File* file : AllFiles()) {
    if (StateOf(*file).enlisted || file == also) files.push_back(file);
  }
  return files;
}

// An absolute path, so that ATTACH never reads a file name as a URI.
std::string AbsolutePath(const std::string& path) {
  std::error_code error;
  auto canonical = std::filesystem::weakly_canonical(path, error);
  if (error) canonical = std::filesystem::absolute(path, error);
  return canonical.string();
}

// SQLite's answer to `sql`, a statement with one text result, on the connection.
std::string QueryText(Database& db, const std::string& sql) {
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
int Attach(Database& db, const std::string& path, const std::string& schema) {
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db.handle(), ("ATTACH DATABASE ?1 AS " + Quoted(schema)).c_str(), -1, &statement,
                              nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_bind_text(statement, 1, path.c_str(), -1, SQLITE_TRANSIENT);
    rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
  }
  sqlite3_finalize(statement);
  return rc;
}

void DetachAll(Transaction& transaction) {
  Database& db = transaction.carrier->db;
  for (const std::string& schema : transaction.attached) {
    const std::string quoted = Quoted(schema);
    db.forgetStatementsWith(quoted + ".");
    db.exec("DETACH DATABASE " + quoted);
  }
  transaction.attached.clear();
  db.setBusyTimeout(transaction.carrier->busyMilliseconds);
  SetCacheSize(db, "main", kDefaultCacheKiB);
}

// Ends one file's part: releases the records its writes locked and reads it through its
// own connection again. After a rollback its records are as they were before the
// transaction, whichever were written in it.
void FinishPart(FileState& state, bool committed) {
  for (auto id : state.writeLocks) {
    if (!(state.currentHeld && state.hasCurrent && id == state.currentId)) state.locks.unlock(id);
  }
  state.writeLocks.clear();
  state.inTransaction = false;
  state.enlisted = false;
  state.nextId = 0;
  EndBulkAdd(state);
  if (!committed) state.noteChange(0);
  state.transaction.reset();
  state.route(nullptr, {});
}

// Commits or rolls back the transaction over all its files. Returns SQLite's result code;
// on failure `failure` says why (a failed commit is rolled back).
int End(Transaction& transaction, bool commit, std::string& failure) {
  Database& db = transaction.carrier->db;
  int rc = SQLITE_OK;
  if (sqlite3_get_autocommit(db.handle())) {
    // SQLite rolled it back already, after a write failed on the disk.
    if (commit) {
      rc = SQLITE_ABORT;
      failure = transaction.carrier->file->name() + ": " + kTransactionLost;
    }
  } else {
    // Indexes left to the end of a bulk add are made before the commit, inside it.
    for (File* file : transaction.files) {
      if (!commit || rc != SQLITE_OK || RestoreDeferredKeys(StateOf(*file))) continue;
      rc = db.lastCode() != SQLITE_OK ? db.lastCode() : SQLITE_ERROR;
      failure = FILEERRORMSG();
    }
    if (rc != SQLITE_OK) {
      db.exec("ROLLBACK");
    } else if (rc = db.exec(commit ? "COMMIT" : "ROLLBACK"); rc != SQLITE_OK) {
      failure = transaction.carrier->file->name() + ": " + db.lastMessage();
      if (commit) db.exec("ROLLBACK");
    }
  }
  for (File* file : transaction.files) FinishPart(StateOf(*file), commit && rc == SQLITE_OK);
  DetachAll(transaction);
  transaction.ended = true;
  return rc;
}

// Sets the runtime error `code` for `file` with SQLite's code and message of the carrier.
void SetCarrierError(Database& db, int code, File& file, int rc) {
  SetDriverError(std::to_string(rc), file.name() + ": " + sqlite3_errmsg(db.handle()), code);
}

// Attaches files[1...] to the carrier and checks that SQLite can commit them together.
// False with the runtime error set (the attached ones are detached again).
bool AttachOthers(Transaction& transaction) {
  Database& db = transaction.carrier->db;
  std::vector<std::string> paths{AbsolutePath(transaction.carrier->path)};
  for (std::size_t i = 1; i < transaction.files.size(); ++i) {
    File& file = *transaction.files[i];
    const std::string path = AbsolutePath(StateOf(file).path);
    for (std::size_t j = 0; j < paths.size(); ++j) {
      if (paths[j] != path) continue;
      DetachAll(transaction);
      SetDriverError("transaction", file.name() + " takes part twice: " + transaction.files[j]->name() +
                                        " is the same file");
      return false;
    }
    paths.push_back(path);
    const std::string schema = "kvd_tx" + std::to_string(nextSchema++);
    if (int rc = Attach(db, path, schema); rc != SQLITE_OK) {
      SetCarrierError(db, err::DriverError, file, rc);
      DetachAll(transaction);
      return false;
    }
    transaction.attached.push_back(schema);
    db.exec("PRAGMA " + Quoted(schema) + ".synchronous = FULL");
    SetCacheSize(db, Quoted(schema), kTransactionCacheKiB);
  }
  // A file in WAL mode would be committed on its own, not with the others.
  for (std::size_t i = 0; i < transaction.files.size(); ++i) {
    const std::string schema = i == 0 ? std::string("main") : Quoted(transaction.attached[i - 1]);
    if (QueryText(db, "PRAGMA " + schema + ".journal_mode") != "wal") continue;
    const std::string name = transaction.files[i]->name();
    DetachAll(transaction);
    SetDriverError("wal",
                   name + " is still in write-ahead-log mode (another station has had it open since an older "
                          "version made it) and cannot take part in a transaction over several files",
                   err::NoTransactions);
    return false;
  }
  return true;
}

}  // namespace

void AbandonTransaction(FileState& state) {
  std::shared_ptr<Transaction> transaction = state.transaction;
  if (!transaction || transaction->ended) return;
  std::string ignored;
  End(*transaction, false, ignored);
  transaction->rolledBackBecause = state.file->name() + " was closed";
}

}  // namespace storage

void LOGOUT(int timeoutSeconds, File* also) {
  std::shared_ptr<storage::Transaction>& current = storage::Current();
  if (current && !current->ended) {
    storage::SetDriverError("transaction", "a transaction is already open");
    return;
  }
  current.reset();
  std::vector<File*> files = storage::TakingPart(also);
  if (files.empty()) {
    storage::SetDriverError("transaction", "no file takes part in the transaction");
    return;
  }
  if (files.size() > storage::kMostAttached + 1) {
    storage::SetDriverError(
        "files", "at most " + std::to_string(storage::kMostAttached + 1) + " files can take part in one transaction",
        err::NoTransactions);
    return;
  }
  for (File* file : files) {
    storage::FileState& state = storage::StateOf(*file);
    if (!storage::EnsureOpen(state) || !storage::CheckedSound(state, true)) return;
    if (state.readOnly) {
      storage::SetDriverError("readonly", file->name() + " is open read only", err::NoTransactions);
      return;
    }
  }
  auto transaction = std::make_shared<storage::Transaction>();
  transaction->files = files;
  transaction->carrier = &storage::StateOf(*files[0]);
  storage::Database& db = transaction->carrier->db;
  db.setBusyTimeout(std::max(0, timeoutSeconds) * 1000);
  if (!storage::AttachOthers(*transaction)) return;
  storage::SetCacheSize(db, "main", storage::kTransactionCacheKiB);
  if (int rc = db.exec("BEGIN IMMEDIATE"); rc != SQLITE_OK) {
    storage::SetSqliteError(*transaction->carrier, rc);
    const int code = ERRCODE();
    const std::string driverCode = FILEERRORCODE(), message = FILEERRORMSG();
    db.exec("ROLLBACK");
    storage::DetachAll(*transaction);
    storage::SetDriverError(driverCode, message, code);
    return;
  }
  db.setBusyTimeout(transaction->carrier->busyMilliseconds);
  for (std::size_t i = 0; i < files.size(); ++i) {
    storage::FileState& state = storage::StateOf(*files[i]);
    if (i > 0) state.route(&db, transaction->attached[i - 1]);
    state.inTransaction = true;
    state.nextId = 0;
    state.transaction = transaction;
  }
  current = std::move(transaction);
  ClearError();
}

namespace {

void EndCurrent(bool commit) {
  std::shared_ptr<storage::Transaction> transaction = std::move(storage::Current());
  if (!transaction) {
    storage::SetDriverError("transaction", "no transaction is open");
    return;
  }
  if (transaction->ended) {
    // Closing one of its files rolled it back already: a rollback has nothing left to do.
    if (commit) {
      storage::SetDriverError("transaction", "the transaction was rolled back: " + transaction->rolledBackBecause);
    } else {
      ClearError();
    }
    return;
  }
  std::string failure;
  if (storage::End(*transaction, commit, failure) != SQLITE_OK) {
    storage::SetDriverError("commit", failure);
  } else {
    ClearError();
  }
}

}  // namespace

void COMMIT() { EndCurrent(true); }
void ROLLBACK() { EndCurrent(false); }

}  // namespace qor

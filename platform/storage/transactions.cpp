#include "platform/storage/transactions.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "platform/core/error_state.h"
#include "platform/storage/file_impl.h"

namespace qor {
namespace {

// The files of the calling thread's open transaction, in the order they joined it.
std::vector<File*>& OpenTransaction() {
  thread_local std::vector<File*> files;
  return files;
}
thread_local bool transactionOpen = false;

// Every open file of the process that takes part (property 29441), for LOGOUT.
std::vector<File*> TakingPart(File* also) {
  std::vector<File*> files;
  for (File* file : storage::AllFiles()) {
    if (storage::StateOf(*file).enlisted || file == also) files.push_back(file);
  }
  return files;
}

void EndAll(bool commit) {
  auto& files = OpenTransaction();
  bool failed = false;
  std::string message;
  for (File* file : files) {
    if (!FindFile(file->label())) continue;  // destroyed meanwhile (its close rolled back)
    storage::FileState& state = storage::StateOf(*file);
    if (!state.inTransaction) continue;
    int rc = storage::LeaveTransaction(state, commit && !failed);
    if (rc != SQLITE_OK && !failed) {
      failed = true;
      message = file->name() + ": " + state.db.lastMessage();
    }
  }
  files.clear();
  transactionOpen = false;
  if (failed) {
    storage::SetDriverError("commit", message);
  } else {
    ClearError();
  }
}

}  // namespace

namespace storage {

int LeaveTransaction(FileState& state, bool commit) {
  int rc = state.db.exec(commit ? "COMMIT" : "ROLLBACK");
  if (rc != SQLITE_OK && commit) state.db.exec("ROLLBACK");
  for (auto id : state.writeLocks) {
    if (!(state.currentHeld && state.hasCurrent && id == state.currentId)) state.locks.unlock(id);
  }
  state.writeLocks.clear();
  state.inTransaction = false;
  state.enlisted = false;
  state.nextId = 0;
  state.generation++;
  state.db.setBusyTimeout(state.busyMilliseconds);
  return rc;
}

}  // namespace storage

void LOGOUT(int timeoutSeconds, File* also) {
  if (transactionOpen) {
    storage::SetDriverError("transaction", "a transaction is already open");
    return;
  }
  std::vector<File*> files = TakingPart(also);
  if (files.empty()) {
    storage::SetDriverError("transaction", "no file takes part in the transaction");
    return;
  }
  std::vector<File*> begun;
  auto undo = [&] {
    for (File* file : begun) storage::LeaveTransaction(storage::StateOf(*file), false);
  };
  for (File* file : files) {
    storage::FileState& state = storage::StateOf(*file);
    if (!storage::EnsureOpen(state)) return undo();
    if (state.readOnly) {
      undo();
      SetError(err::NoTransactions, ErrorTextFor(err::NoTransactions), "readonly", file->name() + " is open read only");
      return;
    }
    state.db.setBusyTimeout(std::max(0, timeoutSeconds) * 1000);
    if (state.db.exec("BEGIN IMMEDIATE") != SQLITE_OK) {
      storage::SetSqliteError(state, state.db.lastCode());
      state.db.setBusyTimeout(state.busyMilliseconds);
      const int code = ERRCODE();
      const std::string driverCode = FILEERRORCODE(), message = FILEERRORMSG();
      undo();
      SetError(code, ErrorTextFor(code), driverCode, message);
      return;
    }
    state.db.setBusyTimeout(state.busyMilliseconds);
    state.inTransaction = true;
    state.nextId = 0;
    begun.push_back(file);
  }
  OpenTransaction() = std::move(begun);
  transactionOpen = true;
  ClearError();
}

void COMMIT() {
  if (!transactionOpen) {
    storage::SetDriverError("transaction", "no transaction is open");
    return;
  }
  EndAll(true);
}

void ROLLBACK() {
  if (!transactionOpen) {
    storage::SetDriverError("transaction", "no transaction is open");
    return;
  }
  EndAll(false);
}

}  // namespace qor

#include "platform/storage/transactions.h"

#include <memory>
#include <string>
#include <vector>

#include "platform/core/error_state.h"
#include "platform/storage/bulk_add.h"
#include "platform/storage/file_impl.h"

namespace qor {
namespace storage {

// One open transaction over the files taking part, carried by their engine.
struct Transaction {
  std::vector<File*> files;  // in the order they joined; files[0]'s engine carries it
  std::unique_ptr<TransactionCarrier> carrier;
  bool ended = false;
  std::string rolledBackBecause;  // set when closing a file rolled it back
};

namespace {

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

// Ends one file's part: releases the records its writes locked and reads it through its
// own connection again. After a rollback its records are as they were before the
// transaction, whichever were written in it.
void FinishPart(FileState& state, bool committed) {
  for (auto id : state.writeLocks) {
    if (!(state.currentHeld && state.hasCurrent && id == state.currentId)) state.locks().unlock(id);
  }
  state.writeLocks.clear();
  state.inTransaction = false;
  state.enlisted = false;
  state.nextId = 0;
  EndBulkAdd(state);
  if (!committed) state.noteChange(0);
  state.transaction.reset();
  state.route(nullptr);
}

// Commits or rolls back the transaction over all its files; false, with `failure` saying
// why, when a commit failed (it is then rolled back).
bool End(Transaction& transaction, bool commit, std::string& failure, std::string* code = nullptr) {
  // Indexes left to the end of a bulk add are made before the commit, inside it: when one
  // cannot be made, everything is rolled back.
  bool restored = true;
  for (File* file : transaction.files) {
    if (!commit || RestoreDeferredKeys(StateOf(*file))) continue;
    restored = false;
    failure = FILEERRORMSG();
    break;
  }
  bool ended = false;
  if (restored) {
    ended = transaction.carrier->end(commit, failure);
    if (!ended && code) *code = transaction.carrier->failureCode();
  } else {
    std::string ignored;
    transaction.carrier->end(false, ignored);
  }
  for (File* file : transaction.files) FinishPart(StateOf(*file), commit && ended);
  transaction.ended = true;
  return ended;
}

}  // namespace

void AbandonTransaction(FileState& state) {
  std::shared_ptr<Transaction> transaction = state.transaction;
  if (!transaction || transaction->ended) return;
  std::string ignored;
  End(*transaction, false, ignored);
  transaction->rolledBackBecause = DisplayName(state) + " was closed";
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
  std::vector<storage::FileState*> states;
  for (File* file : files) {
    storage::FileState& state = storage::StateOf(*file);
    if (!storage::EnsureOpen(state) || !storage::CheckedSound(state, true) || !state.engine->readyToWrite(state, false))
      return;
    if (state.readOnly) {
      storage::SetDriverError("readonly", storage::DisplayName(state) + " is open read only", err::NoTransactions);
      return;
    }
    states.push_back(&state);
  }
  for (storage::FileState* state : states) {
    if (state->engine->kind() == states.front()->engine->kind()) continue;
    storage::SetDriverError("transaction",
                            storage::DisplayName(*states.front()) + " and " + storage::DisplayName(*state) +
                                " are stored by different engines (a file on this machine and one on a server) and "
                                "cannot take part in one transaction",
                            err::NoTransactions);
    return;
  }
  auto transaction = std::make_shared<storage::Transaction>();
  transaction->files = files;
  transaction->carrier = states.front()->engine->carry(states);
  if (!transaction->carrier || !transaction->carrier->begin(timeoutSeconds)) return;
  for (storage::FileState* state : states) {
    state->inTransaction = true;
    state->nextId = 0;
    state->transaction = transaction;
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
  std::string failure, code = "commit";
  if (!storage::End(*transaction, commit, failure, &code)) {
    storage::SetDriverError(code, failure);
  } else {
    ClearError();
  }
}

}  // namespace

void COMMIT() { EndCurrent(true); }
void ROLLBACK() { EndCurrent(false); }

}  // namespace qor

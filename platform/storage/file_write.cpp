// Writing records: clear, add, rewrite, delete, and the duplicate check.
#include "platform/core/error_state.h"
#include "platform/storage/bulk_add.h"
#include "platform/storage/file_impl.h"
#include "platform/storage/file_services.h"
#include "platform/storage/key_codec.h"
#include "platform/storage/record_codec.h"

namespace qor {
namespace {

using storage::FileState;
using storage::HoldLocks;
using storage::StatementUse;
using storage::Step;

// The checks run before a write has begun, so a false result leaves nothing to undo. ofCurrent
// tells the engine whether the write goes to the current record (rewrite, delete) or makes a new
// one (add).
bool EnsureWritable(FileState& state, bool ofCurrent) {
  if (!storage::EnsureOpen(state) || !storage::CheckedSound(state, true)) return false;
  if (state.readOnly) {
    storage::SetDriverError("readonly", storage::DisplayName(state) + " is open read only", err::AccessDenied);
    return false;
  }
  if (!state.engine->readyToWrite(state, ofCurrent)) return false;
  // A transaction the engine ended by itself after a failed write takes nothing more:
  // later writes would be committed one by one.
  if (state.engine->transactionLost(state)) {
    storage::SetDriverError("transaction", storage::DisplayName(state) + ": " + storage::kTransactionLost);
    return false;
  }
  return true;
}

// Encodes from the record buffer, not from the stored row, and gives one value per key in the
// order of schema.keys. The id ends the value of a key that allows duplicates, so it must be known
// before the call.
std::vector<std::string> KeyValues(FileState& state, std::int64_t id) {
  File& file = *state.file;
  std::vector<std::string> values;
  for (const auto& shape : state.schema.keys)
    values.push_back(storage::EncodeKey(shape, file.layout(), file.record(), id));
  return values;
}

// Takes the current record for a write: 0, or RecordHeld when another station holds it.
int LockForWrite(FileState& state, bool& lockedHere) {
  // Becomes true only for a lock this write takes itself. A record this station already holds
  // returns 0 with false, so UnlockAfterWrite leaves that earlier hold in place.
  lockedHere = false;
  HoldLocks& locks = state.locks();
  if (!locks.isOpen() || locks.holds(state.currentId)) return 0;
  switch (locks.lock(state.currentId)) {
    case HoldLocks::Result::Locked: lockedHere = true; return 0;
    case HoldLocks::Result::HeldElsewhere:
      storage::SetDriverError("held", "record " + std::to_string(state.currentId) + " is held by another station",
                              err::RecordHeld);
      return err::RecordHeld;
    case HoldLocks::Result::Failed: return 0;
  }
  return 0;
}

// The checks before the current record is rewritten or deleted: the file is writable, it
// has a current record (else NoRecord "no current record to <what>") and this station takes it
// (LockForWrite). False with the error set.
bool TakeCurrentForWrite(FileState& state, std::string_view what, bool& lockedHere) {
  if (!EnsureWritable(state, true)) return false;
  if (!state.hasCurrent) {
    storage::SetDriverError({}, "no current record to " + std::string(what), err::NoRecord);
    return false;
  }
  return LockForWrite(state, lockedHere) == 0;
}

// Works on currentId, so it must run while that still names the record written. Inside a
// transaction the lock is noted in writeLocks instead of dropped, because the change is not final
// yet and another station must not take the record before it is.
void UnlockAfterWrite(FileState& state, bool lockedHere) {
  if (!lockedHere) return;
  if (state.inTransaction) {
    state.writeLocks.push_back(state.currentId);
  } else {
    state.locks().unlock(state.currentId);
  }
}

// Ends a write that failed: undoes it and drops its lock, keeping the runtime error set.
void AbandonWrite(FileState& state, bool lockedHere) {
  // The error is copied first because undoing the write may set an error of its own; putting it
  // back last lets the caller see why the write failed, not how the undo went.
  const int code = ERRCODE();
  const std::string driverCode = FILEERRORCODE(), message = FILEERRORMSG();
  state.engine->endWrite(state, false);
  UnlockAfterWrite(state, lockedHere);
  storage::SetDriverError(driverCode, message, code);
}

// After an update or delete changed nothing: NoRecord when the record is gone, else RecordChanged.
void ExplainNoChange(FileState& state) {
  // A statement that touched no row looks the same for a missing record and for a version that no
  // longer matches. Asking by record number alone, without the version, tells the two apart.
  StatementUse exists(state.conn().statement("SELECT 1 FROM " + state.records + " WHERE kvd_id = ?"));
  if (!exists) return storage::SetConnectionError(state);
  exists.bindInt(1, state.currentId);
  const Step step = exists.step();
  if (step == Step::Failed) return storage::SetConnectionError(state);
  if (step == Step::Row) {
    storage::SetDriverError(
        "changed", "record " + std::to_string(state.currentId) + " was changed by another station since it was read",
        err::RecordChanged);
  } else {
    storage::SetDriverError("gone", "record " + std::to_string(state.currentId) + " is gone", err::NoRecord);
  }
}

}  // namespace

void FILE_CLEAR(File& file) {
  ClearRecord(file.layout(), file.record());
  FileState& state = storage::StateOf(file);
  for (auto& memo : state.memos) memo.clear();
  // The emptied memos now count as the buffer's content, so a following FILE_PUTf writes them too.
  // The current record is kept: clearing and then rewriting blanks that record.
  state.memosCurrent = true;
  ClearError();
}

void FILE_ADDf(File& file) {
  FileState& state = storage::StateOf(file);
  if (!EnsureWritable(state, false)) return;
  if (!storage::PrepareBulkAdd(state)) return;
  storage::Engine& engine = *state.engine;
  if (!engine.beginWrite(state, true)) return;
  // The number is drawn inside the write and before the keys, since KeyValues builds it into them.
  // 0 means that none was given, and the write is abandoned without an insert.
  const std::int64_t id = engine.nextRecordNumber(state);
  std::vector<std::string> keys;
  if (id != 0) keys = KeyValues(state, id);
  if (id == 0 || !engine.insertRecord(state, id, keys)) return AbandonWrite(state, false);
  if (!engine.endWrite(state, true)) return;
  // Reached only when the write ended well, so a failed add leaves the previous current record and
  // its hold as they were.
  storage::ReleaseHold(state);
  state.hasCurrent = true;
  state.currentId = id;
  // Set without reading it back, unlike FILE_PUTf, which takes the new version from the row it
  // wrote.
  state.currentVersion = 1;
  state.currentKeys = std::move(keys);
  state.currentUnfit.clear();  // written from the buffer: every value fits
  state.currentWatched = false;
  state.memosCurrent = true;
  state.noteChange(id);
  ClearError();
}

void FILE_PUTf(File& file) {
  FileState& state = storage::StateOf(file);
  bool lockedHere = false;
  if (!TakeCurrentForWrite(state, "rewrite", lockedHere)) return;
  std::vector<std::string> keys = KeyValues(state, state.currentId);
  // Memo columns join the update only when the parts in memory belong to the current record. After
  // a read that skipped them, writing them would put stale text over the stored memos.
  const bool memos = state.memosCurrent && !file.declaration().memos.empty();
  if (!state.engine->beginWrite(state, false)) return UnlockAfterWrite(state, lockedHere);
  // searchBefore and searchAfter enclose the row change within one write, so a failure in either
  // undoes the row change as well.
  if (!state.engine->searchBefore(state, state.currentId)) return AbandonWrite(state, lockedHere);
  bool changed = false;
  {
    // The enclosing block ends the use of this statement before searchAfter and endWrite run.
    StatementUse update(state.conn().statement(state.schema.updateSql(state.records, memos, state.currentWatched) +
                                               " RETURNING kvd_version"));
    if (!update) {
      storage::SetConnectionError(state);
      return AbandonWrite(state, lockedHere);
    }
    // Parameters 1 and 2 are the record number and the version last seen; the values BindRecord
    // supplies start at 3.
    update.bindInt(1, state.currentId);
    update.bindInt(2, state.currentVersion);
    storage::BindRecord(state, *update.get(), 3, keys, memos);
    Step step = update.step();
    // RETURNING yields a row only when the update matched, and a second step then brings the
    // statement to Done. Without a match the first step is already Done and changed stays false,
    // which is no failure here but is explained after the write has ended.
    if (step == Step::Row) {
      changed = true;
      state.currentVersion = update.columnInt(0);
      step = update.step();
    }
    if (step != Step::Done) {
      storage::SetConnectionError(state);
      return AbandonWrite(state, lockedHere);
    }
  }
  if (changed && !state.engine->searchAfter(state, state.currentId, false)) return AbandonWrite(state, lockedHere);
  const bool ended = state.engine->endWrite(state, true);
  // Unlocked only after endWrite, so no other station can take the record while the write is still
  // under way, and before the outcome is looked at, so that each return below leaves the lock
  // settled.
  UnlockAfterWrite(state, lockedHere);
  if (!ended) return;
  if (!changed) return ExplainNoChange(state);
  state.currentKeys = std::move(keys);
  state.currentUnfit.clear();  // written from the buffer: every value fits
  state.noteChange(state.currentId);
  ClearError();
}

void FILE_DELETE(File& file) {
  FileState& state = storage::StateOf(file);
  bool lockedHere = false;
  if (!TakeCurrentForWrite(state, "delete", lockedHere)) return;
  if (!state.engine->beginWrite(state, false)) return UnlockAfterWrite(state, lockedHere);
  if (!state.engine->searchBefore(state, state.currentId)) return AbandonWrite(state, lockedHere);
  std::int64_t deleted = 0;
  {
    // Only a watched record is matched by version as well; the unwatched form has no second
    // parameter, which is why the bind of 2 below is conditional.
    StatementUse remove(state.conn().statement(
        state.currentWatched ? "DELETE FROM " + state.records + " WHERE kvd_id = ?1 AND kvd_version = ?2"
                             : "DELETE FROM " + state.records + " WHERE kvd_id = ?1"));
    if (!remove) {
      storage::SetConnectionError(state);
      return AbandonWrite(state, lockedHere);
    }
    remove.bindInt(1, state.currentId);
    if (state.currentWatched) remove.bindInt(2, state.currentVersion);
    if (remove.step() != Step::Done) {
      storage::SetConnectionError(state);
      return AbandonWrite(state, lockedHere);
    }
    // Read while the statement is still in use. 0 means that no row matched, and ExplainNoChange
    // then finds out why.
    deleted = remove->changes();
  }
  if (deleted != 0 && !state.engine->searchAfter(state, state.currentId, true)) return AbandonWrite(state, lockedHere);
  const bool ended = state.engine->endWrite(state, true);
  UnlockAfterWrite(state, lockedHere);
  if (!ended) return;
  if (deleted == 0) return ExplainNoChange(state);
  // Drops a hold that was taken before this call, which UnlockAfterWrite leaves alone.
  storage::ReleaseHold(state);
  state.hasCurrent = false;
  state.currentWatched = false;
  // currentId keeps the deleted number for this call; hasCurrent alone says that there is no
  // current record.
  state.noteChange(state.currentId);
  ClearError();
}

bool FILE_DUPLICATEk(Key& key) {
  FileState& state = storage::StateOf(key.file());
  if (!storage::EnsureOpen(state)) return false;
  // Cleared before the search, so both answers leave ERRCODE() 0 and only a failed statement sets
  // an error.
  ClearError();
  const auto& shape = state.schema.keys[static_cast<std::size_t>(key.number() - 1)];
  if (shape.withRecordNumber) return false;
  File& file = key.file();
  StatementUse find(state.conn().statement("SELECT kvd_id FROM " + state.records +
                                           state.engine->indexHint(shape.index) + " WHERE " +
                                           storage::Quoted(shape.column) + " = ?"));
  if (!find) {
    storage::SetConnectionError(state);
    return false;
  }
  // The id 0 has no effect: shapes that end with a record number have returned above, so the value
  // holds field contents only.
  find.bindBlob(1, storage::EncodeKey(shape, file.layout(), file.record(), 0));
  const Step step = find.step();
  // Finding the current record itself is no duplicate. With record 7 current and its key unchanged
  // in the buffer, the search finds 7 and the answer is false; without a current record the same
  // row gives true.
  if (step == Step::Row) return !state.hasCurrent || find.columnInt(0) != state.currentId;
  if (step == Step::Failed) storage::SetConnectionError(state);
  return false;
}

}  // namespace qor

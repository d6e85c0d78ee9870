// Writing records: clear, add, rewrite, delete, and the duplicate check.
#include "platform/core/error_state.h"
#include "platform/storage/bulk_add.h"
#include "platform/storage/file_health.h"
#include "platform/storage/file_impl.h"
#include "platform/storage/file_services.h"
#include "platform/storage/key_codec.h"
#include "platform/storage/record_codec.h"

namespace qor {
namespace {

using storage::FileState;
using storage::StatementUse;

bool EnsureWritable(FileState& state) {
  if (!storage::EnsureOpen(state) || !storage::CheckedSound(state, true)) return false;
  if (state.readOnly) {
    storage::SetDriverError("readonly", state.file->name() + " is open read only", err::AccessDenied);
    return false;
  }
  // SQLite rolls a transaction back by itself when a write in it fails on the disk (I/O
  // errors, a full disk); later writes would then be committed one by one.
  if (state.inTransaction && sqlite3_get_autocommit(state.conn().handle())) {
    storage::SetDriverError("transaction", state.file->name() + ": " + storage::kTransactionLost);
    return false;
  }
  return true;
}

std::vector<std::string> KeyValues(FileState& state, std::int64_t id) {
  File& file = *state.file;
  std::vector<std::string> values;
  for (const auto& shape : state.schema.keys) values.push_back(storage::EncodeKey(shape, file.layout(), file.record(), id));
  return values;
}

// Binds fields, keys and (with memos) memo parts from parameter `first` on. The record
// buffer and `keys` are bound where they lie: both must stay as they are while
// `statement` is in use.
void BindRecord(FileState& state, StatementUse& statement, int first, const std::vector<std::string>& keys,
                bool memos) {
  File& file = *state.file;
  const RecordLayout& layout = file.layout();
  int parameter = first;
  for (int n = 1; n <= layout.fieldCount(); ++n) storage::BindField(statement.get(), parameter++, layout.ref(file.record(), n));
  for (const auto& key : keys) statement.bindBlobInPlace(parameter++, key);
  if (memos) {
    const auto& declared = file.declaration().memos;
    for (std::size_t m = 0; m < declared.size(); ++m) {
      std::string_view memo = m < state.memos.size() ? std::string_view(state.memos[m]) : std::string_view();
      if (memo.size() > declared[m].size) memo = memo.substr(0, declared[m].size);
      storage::BindMemo(statement.get(), parameter++, memo);
    }
  }
}

// Takes the current record for a write: 0, or 43 when another station holds it.
int LockForWrite(FileState& state, bool& lockedHere) {
  lockedHere = false;
  if (!state.locks.isOpen() || state.locks.holds(state.currentId)) return 0;
  switch (state.locks.lock(state.currentId)) {
    case storage::HoldLocks::Result::Locked: lockedHere = true; return 0;
    case storage::HoldLocks::Result::HeldElsewhere:
      storage::SetDriverError("held", "record " + std::to_string(state.currentId) + " is held by another station",
                              err::RecordHeld);
      return err::RecordHeld;
    case storage::HoldLocks::Result::Failed: return 0;
  }
  return 0;
}

// The checks before the current record is rewritten or deleted: the file is writable, it
// has a current record (else 33 "no current record to <what>") and this station takes it
// (LockForWrite). False with the error set.
bool TakeCurrentForWrite(FileState& state, std::string_view what, bool& lockedHere) {
  if (!EnsureWritable(state)) return false;
  if (!state.hasCurrent) {
    storage::SetDriverError({}, "no current record to " + std::string(what), err::NoRecord);
    return false;
  }
  return LockForWrite(state, lockedHere) == 0;
}

void UnlockAfterWrite(FileState& state, bool lockedHere) {
  if (!lockedHere) return;
  if (state.inTransaction) {
    state.writeLocks.push_back(state.currentId);
  } else {
    state.locks.unlock(state.currentId);
  }
}

// After an update or delete changed nothing: 33 when the record is gone, else 89.
void ExplainNoChange(FileState& state) {
  StatementUse exists(state.conn().statement("SELECT 1 FROM " + state.records + " WHERE kvd_id = ?"));
  if (!exists) return storage::SetSqliteError(state, state.conn().lastCode());
  exists.bindInt(1, state.currentId);
  if (exists.step() == SQLITE_ROW) {
    storage::SetDriverError("changed",
                            "record " + std::to_string(state.currentId) +
                                " was changed by another station since it was read",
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
  state.memosCurrent = true;
  ClearError();
}

void FILE_ADDf(File& file) {
  FileState& state = storage::StateOf(file);
  if (!EnsureWritable(state)) return;
  const bool framed = !state.inTransaction;
  if (framed && state.conn().exec("BEGIN IMMEDIATE") != SQLITE_OK) {
    return storage::SetSqliteError(state, state.conn().lastCode());
  }
  auto fail = [&](int rc) {
    storage::SetSqliteError(state, rc);
    if (framed) state.conn().exec("ROLLBACK");
  };
  if (!storage::PrepareBulkAdd(state)) return;
  std::int64_t id = state.inTransaction ? state.nextId : 0;
  if (id == 0) {
    StatementUse highest(state.conn().statement("SELECT coalesce(max(kvd_id), 0) + 1 FROM " + state.records));
    if (!highest) return fail(state.conn().lastCode());
    if (int rc = highest.step(); rc != SQLITE_ROW) return fail(state.conn().fail(rc));
    id = highest.columnInt(0);
  }
  std::vector<std::string> keys = KeyValues(state, id);
  {
    StatementUse insert(state.conn().statement(state.insertSql));
    if (!insert) return fail(state.conn().lastCode());
    insert.bindInt(1, id);
    insert.bindInt(2, 1);
    BindRecord(state, insert, 3, keys, true);
    if (int rc = insert.step(); rc != SQLITE_DONE) return fail(state.conn().fail(rc));
  }
  if (framed && state.conn().exec("COMMIT") != SQLITE_OK) return fail(state.conn().lastCode());
  if (state.inTransaction) state.nextId = id + 1;
  storage::ReleaseHold(state);
  state.hasCurrent = true;
  state.currentId = id;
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
  const bool memos = state.memosCurrent && !file.declaration().memos.empty();
  int rc;
  bool changed = false;
  {
    StatementUse update(state.conn().statement(state.schema.updateSql(state.records, memos, state.currentWatched) +
                                               " RETURNING kvd_version"));
    if (!update) {
      UnlockAfterWrite(state, lockedHere);
      return storage::SetSqliteError(state, state.conn().lastCode());
    }
    update.bindInt(1, state.currentId);
    update.bindInt(2, state.currentVersion);
    BindRecord(state, update, 3, keys, memos);
    rc = update.step();
    if (rc == SQLITE_ROW) {
      changed = true;
      state.currentVersion = update.columnInt(0);
      rc = update.step();
    }
    if (rc != SQLITE_DONE) state.conn().fail(rc);
  }
  UnlockAfterWrite(state, lockedHere);
  if (rc != SQLITE_DONE) return storage::SetSqliteError(state, rc);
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
  int rc;
  {
    StatementUse remove(state.conn().statement(state.currentWatched
                                               ? "DELETE FROM " + state.records + " WHERE kvd_id = ?1 AND kvd_version = ?2"
                                                  : "DELETE FROM " + state.records + " WHERE kvd_id = ?1"));
    if (!remove) {
      UnlockAfterWrite(state, lockedHere);
      return storage::SetSqliteError(state, state.conn().lastCode());
    }
    remove.bindInt(1, state.currentId);
    if (state.currentWatched) remove.bindInt(2, state.currentVersion);
    rc = remove.step();
    if (rc != SQLITE_DONE) state.conn().fail(rc);
  }
  UnlockAfterWrite(state, lockedHere);
  if (rc != SQLITE_DONE) return storage::SetSqliteError(state, rc);
  if (sqlite3_changes(state.conn().handle()) == 0) return ExplainNoChange(state);
  storage::ReleaseHold(state);
  state.hasCurrent = false;
  state.currentWatched = false;
  state.noteChange(state.currentId);
  ClearError();
}

bool FILE_DUPLICATEk(Key& key) {
  FileState& state = storage::StateOf(key.file());
  if (!storage::EnsureOpen(state)) return false;
  ClearError();
  const auto& shape = state.schema.keys[static_cast<std::size_t>(key.number() - 1)];
  if (shape.withRecordNumber) return false;
  File& file = key.file();
  StatementUse find(state.conn().statement("SELECT kvd_id FROM " + state.records + " INDEXED BY " + storage::Quoted(shape.index) +
                                       " WHERE " + storage::Quoted(shape.column) + " = ?"));
  if (!find) {
    storage::SetSqliteError(state, state.conn().lastCode());
    return false;
  }
  find.bindBlob(1, storage::EncodeKey(shape, file.layout(), file.record(), 0));
  int rc = find.step();
  if (rc == SQLITE_ROW) return !state.hasCurrent || find.columnInt(0) != state.currentId;
  if (rc != SQLITE_DONE) {
    state.conn().fail(rc);
    storage::SetSqliteError(state, rc);
  }
  return false;
}

}  // namespace qor

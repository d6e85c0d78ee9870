// Sequential reading, positions and re-reading of files.
#include "platform/core/error_state.h"
#include "platform/storage/file_impl.h"
#include "platform/storage/file_services.h"
#include "platform/storage/key_codec.h"

namespace qor {
namespace {

using storage::Anchor;
using storage::FileState;
using storage::Order;
using storage::Row;

constexpr int kQuickScanRows = 32;

void StartReading(FileState& state, int key, Anchor anchor) {
  state.cursor.start(Order{key, false}, std::move(anchor));
  state.cursorKey = key;
  ClearError();
}

// Whether the next read fills the memo parts.
bool MemosWanted(const FileState& state) { return !state.noMemoNext && !state.file->declaration().memos.empty(); }

// Ends a read that gave `rc` (0; NoRecord, `missing` saying why; -1 with the error set): the row
// read becomes the current record, held or watched as the read was asked to. False when
// the record was deleted before it could be held: the read goes on to the next one.
bool FinishRead(FileState& state, int rc, Row& row, std::string_view missing) {
  if (rc != 0) {
    state.holdNext = state.watchNext = state.noMemoNext = false;
    if (rc == 33) storage::SetDriverError({}, missing, err::NoRecord);
    return true;
  }
  const int applied = storage::ApplyReadFlags(state, row);
  if (applied == storage::kReadAgain) return false;
  if (applied != 0) return true;
  storage::Deliver(state, std::move(row));
  ClearError();
  return true;
}

void Read(File& file, bool forward) {
  FileState& state = storage::StateOf(file);
  if (!storage::EnsureOpen(state)) return;
  storage::ReleaseHold(state);
  // A held read sees the record as it is now, not as it was read ahead.
  const int readAhead = state.quickScan && !state.holdNext ? kQuickScanRows : 1;
  if (state.holdNext) state.cursor.flush();
  Row row;
  int rc;
  do {
    rc = state.cursor.read(state, forward, readAhead, MemosWanted(state), row);
  } while (!FinishRead(state, rc, row, "no further record"));
}

// Reads record `id` into the buffer; the reading position is unchanged.
void ReadById(FileState& state, std::int64_t id) {
  storage::ReleaseHold(state);
  Row row;
  const int rc = storage::FetchById(state, id, MemosWanted(state), row);
  if (!FinishRead(state, rc, row, "the record is gone")) FinishRead(state, 33, row, "the record is gone");
}

// Re-reads the record named by a position into the buffer.
void Reget(File& file, std::string_view position) {
  FileState& state = storage::StateOf(file);
  if (!storage::EnsureOpen(state)) return;
  storage::ParsedPosition parsed = storage::ParsePosition(position);
  if (!parsed.valid) {
    storage::SetDriverError("position", "not a position", err::NoRecord);
    return;
  }
  ReadById(state, parsed.id);
}

// The position of the current record in `key`'s order (0: the file's own).
std::string PositionOfCurrent(FileState& state, int key) {
  if (!storage::EnsureOpen(state)) return {};
  if (!state.hasCurrent) {
    storage::SetDriverError({}, "no current record", err::NoRecord);
    return {};
  }
  ClearError();
  return storage::PositionFor(state, key);
}

}  // namespace

void FILE_SETk(Key& key) {
  FileState& state = storage::StateOf(key.file());
  if (!storage::EnsureOpen(state)) return;
  StartReading(state, key.number(), {});
}

void FILE_SETkk(Key& key, Key& valueKey) {
  FileState& state = storage::StateOf(key.file());
  if (!storage::EnsureOpen(state)) return;
  File& file = key.file();
  const auto& shape = state.schema.keys[static_cast<std::size_t>(valueKey.number() - 1)];
  Anchor anchor;
  anchor.kind = Anchor::Kind::Prefix;
  anchor.value = storage::EncodeKey(shape, file.layout(), file.record(), 0, static_cast<int>(shape.parts.size()));
  if (shape.withRecordNumber) anchor.value.resize(shape.valueWidth);
  StartReading(state, key.number(), std::move(anchor));
}

void FILE_SETf(File& file) {
  FileState& state = storage::StateOf(file);
  if (!storage::EnsureOpen(state)) return;
  StartReading(state, 0, {});
}

void FILE_NEXT(File& file) { Read(file, true); }
void FILE_PREV(File& file) { Read(file, false); }

void FILE_NOMEMO(File& file) {
  storage::StateOf(file).noMemoNext = true;
  ClearError();
}
void FILE_HOLDf(File& file) {
  storage::StateOf(file).holdNext = true;
  ClearError();
}
void FILE_WATCH(File& file) {
  storage::StateOf(file).watchNext = true;
  ClearError();
}

void FILE_GETfl(File& file, std::int64_t pointer) {
  FileState& state = storage::StateOf(file);
  if (!storage::EnsureOpen(state)) return;
  if (pointer <= 0) {
    storage::ReleaseHold(state);
    state.hasCurrent = false;
    state.currentWatched = false;
    storage::SetDriverError({}, "no current record", err::NoRecord);
    return;
  }
  ReadById(state, pointer);
}

std::string FILE_POSITIONf(File& file) { return PositionOfCurrent(storage::StateOf(file), 0); }

std::string FILE_POSITIONk(Key& key) { return PositionOfCurrent(storage::StateOf(key.file()), key.number()); }

void FILE_RESETf(File& file, std::string_view position) {
  FileState& state = storage::StateOf(file);
  if (!storage::EnsureOpen(state)) return;
  Anchor anchor;
  if (!storage::AnchorAt(state, Order{0, false}, position, anchor)) return;
  StartReading(state, 0, std::move(anchor));
}

void FILE_RESETk(Key& key, std::string_view position) {
  FileState& state = storage::StateOf(key.file());
  if (!storage::EnsureOpen(state)) return;
  Anchor anchor;
  if (!storage::AnchorAt(state, Order{key.number(), false}, position, anchor)) return;
  StartReading(state, key.number(), std::move(anchor));
}

void FILE_REGETf(File& file, std::string_view position) { Reget(file, position); }
void FILE_REGETk(Key& key, std::string_view position) { Reget(key.file(), position); }

}  // namespace qor

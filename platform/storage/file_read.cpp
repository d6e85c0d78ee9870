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

void Read(File& file, bool forward) {
  FileState& state = storage::StateOf(file);
  if (!storage::EnsureOpen(state)) return;
  storage::ReleaseHold(state);
  const bool memos = !state.noMemoNext && !file.declaration().memos.empty();
  // A held read sees the record as it is now, not as it was read ahead.
  const int readAhead = state.quickScan && !state.holdNext ? kQuickScanRows : 1;
  if (state.holdNext) state.cursor.flush();
  Row row;
  int rc = state.cursor.read(state, forward, readAhead, memos, row);
  if (rc != 0) {
    state.holdNext = state.watchNext = state.noMemoNext = false;
    if (rc == 33) SetError(err::NoRecord, ErrorTextFor(err::NoRecord), {}, "no further record");
    return;
  }
  if (storage::ApplyReadFlags(state, row) != 0) return;
  storage::Deliver(state, row);
  ClearError();
}

// Re-reads the record named by a position into the buffer.
void Reget(File& file, std::string_view position) {
  FileState& state = storage::StateOf(file);
  if (!storage::EnsureOpen(state)) return;
  storage::ParsedPosition parsed = storage::ParsePosition(position);
  if (!parsed.valid) {
    SetError(err::NoRecord, ErrorTextFor(err::NoRecord), "position", "not a position");
    return;
  }
  storage::ReleaseHold(state);
  const bool memos = !state.noMemoNext && !file.declaration().memos.empty();
  Row row;
  int rc = storage::FetchById(state, parsed.id, memos, row);
  if (rc != 0) {
    state.holdNext = state.watchNext = state.noMemoNext = false;
    if (rc == 33) SetError(err::NoRecord, ErrorTextFor(err::NoRecord), {}, "the record is gone");
    return;
  }
  if (storage::ApplyReadFlags(state, row) != 0) return;
  storage::Deliver(state, row);
  ClearError();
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
    SetError(err::NoRecord, ErrorTextFor(err::NoRecord), {}, "no current record");
    return;
  }
  Reget(file, "F:" + std::to_string(pointer));
}

std::string FILE_POSITIONf(File& file) {
  FileState& state = storage::StateOf(file);
  if (!storage::EnsureOpen(state)) return {};
  if (!state.hasCurrent) {
    SetError(err::NoRecord, ErrorTextFor(err::NoRecord), {}, "no current record");
    return {};
  }
  ClearError();
  return storage::PositionFor(state, 0, state.currentId, {});
}

std::string FILE_POSITIONk(Key& key) {
  FileState& state = storage::StateOf(key.file());
  if (!storage::EnsureOpen(state)) return {};
  if (!state.hasCurrent) {
    SetError(err::NoRecord, ErrorTextFor(err::NoRecord), {}, "no current record");
    return {};
  }
  ClearError();
  return storage::PositionFor(state, key.number(), state.currentId,
                              state.currentKeys[static_cast<std::size_t>(key.number() - 1)]);
}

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

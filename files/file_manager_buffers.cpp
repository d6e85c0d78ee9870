// FileManager: saved copies of the record buffer (with its memo parts) and saved file
// states.
#include <cstring>
#include <string>

#include "files/file_manager.h"
#include "files/file_manager_layouts.h"
#include "files/heap_copy.h"
#include "files/runtime_error_guard.h"
#include "platform/core/error_state.h"
#include "platform/core/text.h"
#include "platform/storage/file.h"
#include "platform/storage/file_services.h"
#include "platform/storage/properties.h"

namespace quillet {

using detail::PropertyFlag;
using detail::PropertyNumber;
using qor::RowOf;

// With no file the count is 0, so the loops over memo parts in the capture, restore and compare
// methods do nothing.
int FileManager::MemoCount() const {
  return FILE == nullptr ? 0 : static_cast<int>(PropertyNumber(qor::FILE_GET_PROPERTY(*FILE, qor::prop::MemoCount)));
}

// New ids are always above the highest one present (the last, as entries are kept in
// id order), so that nested captures never collide.
std::uint16_t FileManager::NextCopyId() const {
  // An empty queue starts at 1, which leaves 0 free to mean "no copy"; with 7 as the last id the
  // result is 8. BUFFERS must exist.
  const int last = qor::RECORDSqueue(*BUFFERS);
  return last == 0 ? 1 : static_cast<std::uint16_t>(RowOf<BufferCopy>(BUFFERS, last).ID + 1);
}

std::uint16_t FileManager::NextStateId() const {
  // States are numbered apart from buffer copies, so a state and the copy it refers to may have
  // different ids.
  const int last = qor::RECORDSqueue(*SAVED);
  return last == 0 ? 1 : static_cast<std::uint16_t>(RowOf<FileState>(SAVED, last).ID + 1);
}

// The BUFFERS queue adds from copy_, so that member is filled first. From then on the row owns the
// heap text, until TakeCopy or Teardown frees it.
void FileManager::AppendCopy(std::int32_t id, std::string_view bytes) {
  copy_ = BufferCopy{id, HeapCopyTrimmed(bytes)};
  qor::ADDqueuekey(*BUFFERS, detail::kCopyById);
}

// Scans by row number and leaves the copy in the queue. The result shares its heap text with the
// row, so the caller must not free it; after false, *copy may hold some other row.
bool FileManager::FindCopy(std::int32_t id, BufferCopy* copy) const {
  for (int n = 1; BUFFERS != nullptr && n <= qor::RECORDSqueue(*BUFFERS); ++n) {
    *copy = RowOf<BufferCopy>(BUFFERS, n);
    if (copy->ID == id) return true;
  }
  return false;
}

// Removes the copy as it hands it over: the bytes are copied out before the heap text is freed,
// and the row goes last. A null bytes just discards the copy; an unknown id returns false and
// leaves bytes as it was.
bool FileManager::TakeCopy(std::int32_t id, std::string* bytes) {
  copy_ = BufferCopy{};
  copy_.ID = id;
  qor::GETqueuekey(*BUFFERS, detail::kCopyById);
  if (qor::ERRCODE() != 0) return false;
  if (bytes != nullptr) bytes->assign(copy_.BUFFER.view());
  FreeHeapCopy(copy_.BUFFER);
  qor::DELETEqueue(*BUFFERS);
  return true;
}

// Saves the record and its memo parts under consecutive ids. With 7 as the highest id and two
// memos, the record gets 8 and the memos 9 and 10; the caller keeps only 8, and a nested capture
// starts at 11.
std::uint16_t FileManager::CaptureBuffer() {
  if (BUFFERS == nullptr) return 0;
  const RuntimeErrorGuard keep;
  const std::uint16_t id = NextCopyId();
  // Without a record buffer an empty text is saved, so that the returned id still exists for
  // ReinstateBuffer to find.
  AppendCopy(id, std::string_view(static_cast<const char*>(RecordStart()), RecordStart() ? RecordSize() : 0));
  const int memos = MemoCount();
  for (int i = 1; i <= memos; ++i) AppendCopy(id + i, qor::FILE_GET_PROPERTY(*FILE, qor::prop::MemoPart, -i));
  return id;
}

// Uses the copy up: copyId is 0 on every return, so a second call does nothing. With apply false
// the record and memos stay as they are, but the copies are still removed.
void FileManager::ReinstateBuffer(std::uint16_t& copyId, bool apply) {
  if (copyId == 0 || BUFFERS == nullptr) {
    copyId = 0;
    return;
  }
  const RuntimeErrorGuard keep;
  std::string bytes;
  if (!TakeCopy(copyId, &bytes)) {
    copyId = 0;  // no such copy: nothing to put back, and no memo part of another copy either
    return;
  }
  // The copy lost its trailing spaces when it was saved, so the full record size is passed for the
  // store to fill.
  if (apply && RecordStart() != nullptr) qor::StoreFixed(static_cast<char*>(RecordStart()), RecordSize(), bytes);
  const int memos = MemoCount();
  for (int i = 1; i <= memos; ++i) {
    // TakeCopy must come first in the condition: it frees the memo copy even when apply is false.
    if (TakeCopy(copyId + i, &bytes) && apply) {
      qor::FILE_SET_PROPERTY(*FILE, qor::prop::MemoPart, -i, qor::TrimRight(bytes));
    }
  }
  copyId = 0;
}

// Compares the live record and each memo part with a saved copy, which stays in the queue for
// later comparisons. A file that can't be opened, a missing buffer or an unknown id counts as no
// match.
bool FileManager::BufferMatches(std::uint16_t copyId) {
  if (EnsureOpen() != Outcome::Proceed || RecordStart() == nullptr) return false;
  const RuntimeErrorGuard keep;
  // Copies are kept without trailing spaces, so they do not count on either side.
  const auto same = [](std::string_view a, std::string_view b) { return qor::TrimRight(a) == qor::TrimRight(b); };
  BufferCopy copy;
  if (!FindCopy(copyId, &copy) ||
      !same(std::string_view(static_cast<const char*>(RecordStart()), RecordSize()), copy.BUFFER.view())) {
    return false;
  }
  const int memos = MemoCount();
  for (int i = 1; i <= memos; ++i) {
    if (!FindCopy(copyId + i, &copy) ||
        !same(qor::FILE_GET_PROPERTY(*FILE, qor::prop::MemoPart, -i), copy.BUFFER.view())) {
      return false;
    }
  }
  return true;
}

std::uint16_t FileManager::CaptureFileState() {
  if (SAVED == nullptr || FILE == nullptr) return 0;
  const RuntimeErrorGuard keep;
  FileState state;
  state.ID = NextStateId();
  state.BUFFER = CaptureBuffer();
  const int keyNumber = static_cast<int>(PropertyNumber(qor::FILE_GET_PROPERTY(*FILE, qor::prop::CurrentKey)));
  // A key number outside 1 to keyCount means the file is read in its own order, which is kept as a
  // null KEY.
  state.KEY = keyNumber >= 1 && keyNumber <= FILE->keyCount() ? &FILE->key(keyNumber) : nullptr;
  state.WHELD = PropertyFlag(qor::FILE_GET_PROPERTY(*FILE, qor::prop::Held)) ? 1 : 0;
  state.WWATCH = PropertyFlag(qor::FILE_GET_PROPERTY(*FILE, qor::prop::Watched)) ? 1 : 0;
  // The position is taken from the same key or file order that ReinstateFileState later resets by;
  // the two kinds of position must not be mixed.
  const std::string position = state.KEY != nullptr ? qor::FILE_POSITIONk(*state.KEY) : qor::FILE_POSITIONf(*FILE);
  qor::StoreCString(state.POS, sizeof state.POS, position);
  // The state is built in a local and moved to state_ only here, because the SAVED queue adds from
  // that member.
  state_ = state;
  qor::ADDqueuekey(*SAVED, detail::kStateById);
  return state.ID;
}

void FileManager::ReinstateFileState(std::uint16_t& stateId) {
  if (stateId == 0 || SAVED == nullptr) {
    stateId = 0;
    return;
  }
  // stateId is kept on this path, so the saved state can still be reinstated once the file opens.
  if (EnsureOpen() != Outcome::Proceed) return;
  const RuntimeErrorGuard keep;
  state_ = FileState{};
  state_.ID = stateId;
  qor::GETqueuekey(*SAVED, detail::kStateById);
  if (qor::ERRCODE() != 0) {
    stateId = 0;
    return;
  }
  // Work goes on with a local copy, as state_ is shared by every operation on the SAVED queue.
  const FileState state = state_;
  qor::DELETEqueue(*SAVED);
  const std::string_view position(state.POS, ::strnlen(state.POS, sizeof state.POS));
  if (position.empty()) {
    // There was no current record: leave none, so that no later rewrite or delete
    // reaches a record the caller never read.
    qor::FILE_GETfl(*FILE, 0);
  } else {
    if (state.KEY != nullptr) {
      qor::FILE_RESETk(*state.KEY, position);
    } else {
      qor::FILE_RESETf(*FILE, position);
    }
    // Hold and watch are asked for before FILE_NEXT, the read that makes the record current again.
    if (state.WHELD != 0) qor::FILE_HOLDf(*FILE);
    if (state.WWATCH != 0) qor::FILE_WATCH(*FILE);
    qor::FILE_NEXT(*FILE);
  }
  // The buffer goes back last, because the read above loads the stored record over it and would
  // wipe out edits not yet written.
  std::uint16_t copy = state.BUFFER;
  ReinstateBuffer(copy, true);
  stateId = 0;
}

}  // namespace quillet

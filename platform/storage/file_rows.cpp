// Records between SQLite and the record buffer: reading rows, the current record, holds
// and watches of reads, positions.
#include <charconv>
#include <cstring>

#include "platform/core/error_state.h"
#include "platform/core/text.h"
#include "platform/storage/file_impl.h"
#include "platform/storage/file_services.h"
#include "platform/storage/key_codec.h"
#include "platform/storage/record_codec.h"

namespace qor::storage {

void ReadRow(const FileState& state, sqlite3_stmt* statement, bool memos, Row& row) {
  const File& file = *state.file;
  const RecordLayout& layout = file.layout();
  row.id = sqlite3_column_int64(statement, 0);
  row.version = sqlite3_column_int64(statement, 1);
  row.record.assign(layout.recordSize(), '\0');
  const int firstField = state.schema.firstFieldColumn();
  row.unfit.clear();
  for (int n = 1; n <= layout.fieldCount(); ++n) {
    if (!ReadField(statement, firstField + n - 1, layout.ref(row.record.data(), n))) row.unfit.push_back(n);
  }
  const int firstKey = state.schema.firstKeyColumn();
  row.keys.resize(state.schema.keys.size());
  for (std::size_t k = 0; k < row.keys.size(); ++k) {
    const int column = firstKey + static_cast<int>(k);
    const void* bytes = sqlite3_column_blob(statement, column);
    row.keys[k].assign(static_cast<const char*>(bytes ? bytes : ""), static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
  }
  row.memosRead = memos;
  row.memos.clear();
  if (memos) {
    const int firstMemo = state.schema.firstMemoColumn();
    const auto& declared = file.declaration().memos;
    for (std::size_t m = 0; m < declared.size(); ++m) {
      row.memos.push_back(ReadMemo(statement, firstMemo + static_cast<int>(m), declared[m].size));
    }
  }
}

int FetchById(FileState& state, std::int64_t id, bool memos, Row& row) {
  StatementUse statement(state.conn().statement(memos ? state.byIdSql : state.byIdSqlNoMemo));
  if (!statement) {
    SetSqliteError(state, state.conn().lastCode());
    return -1;
  }
  statement.bindInt(1, id);
  int rc = statement.step();
  if (rc == SQLITE_ROW) {
    ReadRow(state, statement.get(), memos, row);
    return 0;
  }
  if (rc == SQLITE_DONE) return 33;
  state.conn().fail(rc);
  SetSqliteError(state, rc);
  return -1;
}

void Deliver(FileState& state, Row&& row) {
  std::memcpy(state.file->record(), row.record.data(), row.record.size());
  if (row.memosRead) {
    state.memos = std::move(row.memos);
    state.memosCurrent = true;
  } else {
    state.memosCurrent = false;
  }
  state.hasCurrent = true;
  state.currentId = row.id;
  state.currentVersion = row.version;
  state.currentKeys = std::move(row.keys);
  state.currentUnfit = std::move(row.unfit);
}

void ReleaseHold(FileState& state) {
  if (state.currentHeld && state.hasCurrent) {
    // A record written inside the open transaction stays locked until it ends.
    bool written = false;
    for (auto id : state.writeLocks) written = written || id == state.currentId;
    if (!written) state.locks.unlock(state.currentId);
  }
  state.currentHeld = false;
}

int ApplyReadFlags(FileState& state, const Row& row) {
  const bool hold = state.holdNext, watch = state.watchNext;
  state.holdNext = state.watchNext = false;
  state.noMemoNext = false;
  if (hold) {
    switch (state.locks.lock(row.id)) {
      case HoldLocks::Result::Locked: break;
      case HoldLocks::Result::HeldElsewhere:
        SetDriverError("held", "record " + std::to_string(row.id) + " is held by another station", err::RecordHeld);
        return err::RecordHeld;
      case HoldLocks::Result::Failed:
        SetDriverError("hold", "record " + std::to_string(row.id) + " cannot be held: " +
                                   (state.locks.isOpen() ? state.locks.error() : std::string("no lock file")));
        return 90;
    }
  }
  state.currentHeld = hold;
  state.currentWatched = watch;
  return 0;
}

std::string PositionFor(const FileState& state, int key) {
  const std::string id = std::to_string(state.currentId);
  // Built by appending: GCC 12 warns falsely (-Wrestrict) on "literal" + string at -O3.
  std::string position(key == 0 ? "F:" : "K");
  if (key == 0) return position.append(id);
  position.append(std::to_string(key)).append(":").append(id).append(":");
  std::string hex = ToHex(state.currentKeys[static_cast<std::size_t>(key - 1)]);
  // A key value too long for a position is left out: the record is then found by number.
  if (position.size() + hex.size() <= kMostPositionLength) position += hex;
  return position;
}

ParsedPosition ParsePosition(std::string_view text) {
  ParsedPosition parsed;
  text = Trim(text);
  if (text.size() < 3) return parsed;
  int key = 0;
  std::size_t at;
  if (text[0] == 'F' && text[1] == ':') {
    at = 2;
  } else if (text[0] == 'K') {
    auto [end, ec] = std::from_chars(text.data() + 1, text.data() + text.size(), key);
    if (ec != std::errc() || key < 1 || end == text.data() + text.size() || *end != ':') return parsed;
    at = static_cast<std::size_t>(end - text.data()) + 1;
  } else {
    return parsed;
  }
  std::int64_t id = 0;
  auto [end, ec] = std::from_chars(text.data() + at, text.data() + text.size(), id);
  if (ec != std::errc()) return parsed;
  std::string_view rest(end, static_cast<std::size_t>(text.data() + text.size() - end));
  if (key > 0) {
    if (rest.empty() || rest[0] != ':') return parsed;
    if (!FromHex(rest.substr(1), parsed.keyValue)) return parsed;
  } else if (!rest.empty()) {
    return parsed;
  }
  parsed.valid = true;
  parsed.key = key;
  parsed.id = id;
  return parsed;
}

bool AnchorAt(FileState& state, const Order& order, std::string_view position, Anchor& anchor) {
  ParsedPosition parsed = ParsePosition(position);
  if (!parsed.valid) {
    SetDriverError("position", "not a position: '" + std::string(Trim(position)) + "'", err::NoRecord);
    return false;
  }
  anchor.kind = Anchor::Kind::Row;
  anchor.inclusive = true;
  anchor.id = parsed.id;
  if (order.key == 0) return true;
  if (parsed.key == order.key && !parsed.keyValue.empty()) {
    anchor.value = parsed.keyValue;
    return true;
  }
  Row row;
  int rc = FetchById(state, parsed.id, false, row);
  if (rc == 0) {
    anchor.value = row.keys[static_cast<std::size_t>(order.key - 1)];
    return true;
  }
  if (rc == 33) SetDriverError("position", "the record of this position is gone", err::NoRecord);
  return false;
}

}  // namespace qor::storage

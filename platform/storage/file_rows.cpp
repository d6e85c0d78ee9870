// Records between the engine and the record buffer: reading and inserting rows, the
// current record, holds and watches of reads, positions.
#include <charconv>
#include <cstring>

#include "platform/core/error_state.h"
#include "platform/core/text.h"
#include "platform/storage/file_impl.h"
#include "platform/storage/file_services.h"
#include "platform/storage/key_codec.h"
#include "platform/storage/record_codec.h"

namespace qor::storage {

// The statement must stand on a row whose columns run as the schema says: record number, version,
// then fields, keys and memos from their first columns. Memo columns are touched only when `memos`
// is set, so it must match the SQL that was run.
void ReadRow(const FileState& state, const Statement& statement, bool memos, Row& row) {
  const File& file = *state.file;
  const RecordLayout& layout = file.layout();
  row.id = statement.columnInt(0);
  row.version = statement.columnInt(1);
  // Zero bytes over the full record size clear what an earlier row left, and give Deliver the
  // length it copies.
  row.record.assign(layout.recordSize(), '\0');
  const int firstField = state.schema.firstFieldColumn();
  row.unfit.clear();
  for (int n = 1; n <= layout.fieldCount(); ++n) {
    // A field that ReadField turns down does not fail the row; its number is noted and reaches
    // state.currentUnfit through Deliver.
    if (!ReadField(statement, firstField + n - 1, layout.ref(row.record.data(), n))) row.unfit.push_back(n);
  }
  const int firstKey = state.schema.firstKeyColumn();
  row.keys.resize(state.schema.keys.size());
  for (std::size_t k = 0; k < row.keys.size(); ++k)
    row.keys[k].assign(statement.columnBytes(firstKey + static_cast<int>(k)));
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

// Returns 0 with `row` filled, 33 when there is no such record, or -1 with the error set. For 33
// no error is set, because the callers word it differently or go on reading.
int FetchById(FileState& state, std::int64_t id, bool memos, Row& row) {
  StatementUse statement(state.conn().statement(memos ? state.byIdSql : state.byIdSqlNoMemo));
  if (!statement) {
    SetConnectionError(state);
    return -1;
  }
  statement.bindInt(1, id);
  const Step step = statement.step();
  if (step == Step::Row) {
    ReadRow(state, *statement.get(), memos, row);
    return 0;
  }
  if (step == Step::Done) return 33;
  SetConnectionError(state);
  return -1;
}

// Walks the file in chunks, each query starting after the last record number seen. Returns 0 at
// the end, 1 when `each` stopped the walk and -1 with the error set. If a chunk were 100 rows, 250
// records would take three queries of 100, 100 and 50, the short one ending the walk; 200 would
// need a third that finds nothing.
int ForEachRecord(FileState& state, Connection& db, bool memos,
                  const std::function<bool(Row&, const Statement&)>& each) {
  const std::string& sql = memos ? state.scanSql : state.scanSqlNoMemo;
  std::int64_t after = 0;
  for (;;) {
    StatementUse chunk(db.statement(sql));
    if (!chunk) {
      SetConnectionError(state, db);
      return -1;
    }
    chunk.bindInt(1, after);
    std::int64_t read = 0;
    Row row;
    Step step;
    while ((step = chunk.step()) == Step::Row) {
      ++read;
      ReadRow(state, *chunk.get(), memos, row);
      // Taken before `each` runs, since the callback may change or move the row.
      after = row.id;
      if (!each(row, *chunk.get())) return 1;
    }
    if (step != Step::Done) {
      SetConnectionError(state, db);
      return -1;
    }
    if (read < kScanChunk) return 0;
  }
}

bool RecomputeKeyValues(FileState& state, Connection& db) {
  const std::vector<KeyShape>& shapes = state.schema.keys;
  if (shapes.empty()) return true;
  std::string sets;
  for (std::size_t k = 0; k < shapes.size(); ++k) {
    // Parameter 1 is the record number, so the keys start at 2: columns a and b become a = ?2, b =
    // ?3, with the names quoted.
    sets += (k ? ", " : "") + Quoted(shapes[k].column) + " = ?" + std::to_string(k + 2);
  }
  const std::string update = "UPDATE " + state.records + " SET " + sets + " WHERE kvd_id = ?1";
  const RecordLayout& layout = state.file->layout();
  bool written = true;
  const int scanned = ForEachRecord(state, db, false, [&](Row& row, const Statement&) {
    std::vector<std::string> keys;
    keys.reserve(shapes.size());
    for (const KeyShape& shape : shapes) keys.push_back(EncodeKey(shape, layout, row.record.data(), row.id));
    // Records whose stored key values already match are not written.
    if (keys == row.keys) return true;
    StatementUse write(db.statement(update));
    written = static_cast<bool>(write);
    if (!written) return false;
    write.bindInt(1, row.id);
    for (std::size_t k = 0; k < keys.size(); ++k) write.bindBlob(static_cast<int>(k + 2), keys[k]);
    written = write.step() == Step::Done;
    return written;
  });
  if (scanned < 0) return false;
  // A failed write stops the walk with 1, not -1, so `written` has to be checked on its own and
  // its error set here.
  if (!written) {
    SetConnectionError(state, db);
    return false;
  }
  return true;
}

// Binds fields, keys and memos to consecutive parameters from `first`, the order the SQL must use.
// From 3, two fields take 3 and 4, one key takes 5 and the memos follow from 6.
void BindRecord(FileState& state, ValueSink& values, int first, const std::vector<std::string>& keys, bool memos) {
  File& file = *state.file;
  const RecordLayout& layout = file.layout();
  int parameter = first;
  for (int n = 1; n <= layout.fieldCount(); ++n) BindField(values, parameter++, layout.ref(file.record(), n));
  for (const auto& key : keys) values.bindBlobInPlace(parameter++, key);
  if (memos) {
    const auto& declared = file.declaration().memos;
    for (std::size_t m = 0; m < declared.size(); ++m) {
      // A part missing from the state is bound as empty, and one longer than declared is cut, so
      // each declared memo gets its parameter.
      std::string_view memo = m < state.memos.size() ? std::string_view(state.memos[m]) : std::string_view();
      if (memo.size() > declared[m].size) memo = memo.substr(0, declared[m].size);
      BindMemo(values, parameter++, memo);
    }
  }
}

bool InsertWithStatement(FileState& state, std::int64_t id, const std::vector<std::string>& keys) {
  StatementUse insert(state.conn().statement(state.insertSql));
  if (!insert) {
    SetConnectionError(state);
    return false;
  }
  insert.bindInt(1, id);
  insert.bindInt(2, 1);
  BindRecord(state, *insert.get(), 3, keys, true);
  if (insert.step() != Step::Done) {
    SetConnectionError(state);
    return false;
  }
  // A rule or trigger of another program may have swallowed the row.
  if (insert->changes() != 1) {
    SetDriverError("not stored", DisplayName(state) +
                                     ": the record was not stored (another program's trigger or "
                                     "rule on the file took it)");
    return false;
  }
  return true;
}

// Makes the row the current record. Its `record` must be no longer than the file's buffer, which
// holds for rows filled by ReadRow with the same layout. Memos, keys and the unfit list are moved
// out, so the row is spent afterwards.
void Deliver(FileState& state, Row&& row) {
  std::memcpy(state.file->record(), row.record.data(), row.record.size());
  if (row.memosRead) {
    state.memos = std::move(row.memos);
    state.memosCurrent = true;
  } else {
    // The texts of the earlier record stay in state.memos; this flag is what marks them as not
    // belonging to the new one.
    state.memosCurrent = false;
  }
  state.hasCurrent = true;
  state.currentId = row.id;
  state.currentVersion = row.version;
  state.currentKeys = std::move(row.keys);
  state.currentUnfit = std::move(row.unfit);
}

// Must run before Deliver replaces currentId, which names the record to unlock.
void ReleaseHold(FileState& state) {
  if (state.currentHeld && state.hasCurrent) {
    // A record written inside the open transaction stays locked until it ends.
    bool written = false;
    for (auto id : state.writeLocks) written = written || id == state.currentId;
    if (!written) state.locks().unlock(state.currentId);
  }
  // Cleared even when the lock itself stays for the transaction.
  state.currentHeld = false;
}

int ApplyReadFlags(FileState& state, Row& row) {
  const bool hold = state.holdNext, watch = state.watchNext, noMemo = state.noMemoNext;
  // The requests serve one read, so they are dropped before anything can fail.
  state.holdNext = state.watchNext = false;
  state.noMemoNext = false;
  if (hold) {
    // A lock this station already had, for example from a write in the open transaction, must
    // survive a failed re-read; only one taken here is given back.
    const bool heldBefore = state.locks().holds(row.id);
    switch (state.locks().lock(row.id)) {
      case HoldLocks::Result::Locked: {
        // The row was read before the hold was taken: another station may have written the
        // record in between, so it is read again under the hold.
        Row now;
        const int read = FetchById(state, row.id, row.memosRead, now);
        if (read != 0 && !heldBefore) state.locks().unlock(row.id);
        if (read == 33) {  // deleted meanwhile: the read goes on to the next record
          // The next record must be held and watched as asked, so the requests are put back for
          // it.
          state.holdNext = hold;
          state.watchNext = watch;
          state.noMemoNext = noMemo;
          return kReadAgain;
        }
        if (read != 0) return err::DriverError;
        // ReadRow does not fill orderValue, so the value from the first read is carried over.
        now.orderValue = std::move(row.orderValue);
        row = std::move(now);
        break;
      }
      case HoldLocks::Result::HeldElsewhere:
        SetDriverError("held", "record " + std::to_string(row.id) + " is held by another station", err::RecordHeld);
        return err::RecordHeld;
      case HoldLocks::Result::Failed:
        SetDriverError("hold", "record " + std::to_string(row.id) + " cannot be held: " + state.locks().error());
        return 90;
    }
  }
  state.currentHeld = hold;
  state.currentWatched = watch;
  return 0;
}

// Needs a current record. Record 17 gives "F:17" in file order, and "K2:17:4142" in the order of
// key 2 when its value is the bytes 41 42 in hex.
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

// `valid` stays false unless the whole text fits the form PositionFor writes. "K2:17:4142" gives
// key 2, id 17 and a value of two bytes; "F:17" gives key 0 and no value; "F:17x" is refused for
// its tail.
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
    // The end of the text is tested before `end` is read, so "K12" does not lead past it.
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

// Fills an anchor that includes the record itself, so reading resumes on it and not after it.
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
  // A value from the same key is used as it stands, without a fetch, so the place is found even
  // when the record is gone. A position of another order, or one whose value was left out as too
  // long, needs the record for its key value.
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
  // For -1 FetchById has already set the error.
  if (rc == 33) SetDriverError("position", "the record of this position is gone", err::NoRecord);
  return false;
}

}  // namespace qor::storage

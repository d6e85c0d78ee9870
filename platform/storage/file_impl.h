// The driver's state of one declared file and the helpers shared by the file, view and
// transaction services. Internal to the storage library.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/file.h"
#include "platform/storage/hold_locks.h"
#include "platform/storage/schema.h"
#include "platform/storage/sqlite_db.h"

namespace qor::storage {

// One record as read from the file.
struct Row {
  std::int64_t id = 0;
  std::int64_t version = 0;
  std::string record;             // the record buffer's bytes
  std::vector<std::string> keys;  // the stored value of every key (key_codec.h)
  std::vector<std::string> memos;
  bool memosRead = false;
};

// An order the file can be read in: a key's index (forwards or reversed), or the file's
// own order by record number (key 0).
struct Order {
  int key = 0;
  bool reversed = false;
  friend bool operator==(const Order&, const Order&) = default;
};

// Where sequential reading continues, in the order's index space (key values, or record
// numbers for the file's own order).
struct Anchor {
  enum class Kind { Start, Prefix, Row };
  Kind kind = Kind::Start;
  std::string value;      // key value (Prefix, Row with a key order)
  std::int64_t id = 0;    // record number (Row with the file's own order)
  bool inclusive = true;  // Row: the record itself is read next
};

// Bounds on the order's values that a filter implies (view filters); index space.
struct Range {
  bool hasLow = false, hasHigh = false;
  bool lowInclusive = true, highInclusive = true;
  std::string low, high;
};

struct FileState;

// Sequential reading through one order with read-ahead: each fetch is one keyset query
// (a seek in the index, no OFFSET), and the rows read ahead are served until the direction
// changes, the file is written by this station, the buffer is flushed or it is older than
// its timeout.
class Cursor {
 public:
  void start(Order order, Anchor anchor);
  void setRange(Range range) { range_ = std::move(range); flush(); }
  void flush() { batch_.clear(); }
  const Order& order() const { return order_; }
  const Anchor& anchor() const { return anchor_; }
  void setTimeout(std::chrono::seconds timeout) { timeout_ = timeout; }

  // Reads the next row in `forward` direction of the order into `row`. Returns 0, or 33
  // at the end, or -1 after a failure (the runtime error is set). `readAhead` rows are
  // fetched at once (at least 1).
  int read(FileState& file, bool forward, int readAhead, bool memos, Row& row);
  // Moves past `row` as though it had been read (a record skipped).
  void passed(const Row& row);

  // The SQL of a fetch, for tests of the query plans.
  std::string fetchSql(const FileState& file, bool sqlForward, bool withMemos) const;

 private:
  int fetch(FileState& file, bool forward, int limit, bool memos);
  Order order_;
  Anchor anchor_;
  Range range_;
  std::deque<Row> batch_;
  bool batchForward_ = true;
  bool batchMemos_ = false;
  std::uint64_t batchGeneration_ = 0;
  std::chrono::steady_clock::time_point batchTime_;
  std::chrono::seconds timeout_{60};
};

struct FileState {
  File* file = nullptr;
  bool bound = false;
  Schema schema;
  std::string dataSql;  // "SELECT ... FROM records" with memos
  std::string dataSqlNoMemo;

  Database db;
  HoldLocks locks;
  bool open = false;
  bool readOnly = false;
  std::string path;
  int busyMilliseconds = 5000;
  bool quickScan = false;

  Cursor cursor;
  int cursorKey = 0;  // key number of the current order (29440)

  // The current record: the one last read, added or written.
  bool hasCurrent = false;
  std::int64_t currentId = 0;
  std::int64_t currentVersion = 0;
  std::vector<std::string> currentKeys;
  bool currentHeld = false;
  bool currentWatched = false;

  bool holdNext = false, watchNext = false, noMemoNext = false;

  std::vector<std::string> memos;  // memo parts (Windows-1252)
  bool memosCurrent = false;       // memos hold the current record's (or were set)

  bool enlisted = false;        // property 29441
  bool inTransaction = false;   // inside LOGOUT..COMMIT/ROLLBACK
  std::int64_t nextId = 0;      // next record number inside a transaction (0: look it up)
  std::vector<std::int64_t> writeLocks;  // records locked by writes of the transaction

  std::uint64_t generation = 1;  // bumped by every write of this station
};

FileState& StateOf(File& file);
// Every file of the process, in the order they were made. Thread safe.
std::vector<File*> AllFiles();

// Binds the file to its driver when it is not yet (error 90 when it cannot be).
bool EnsureBound(FileState& state);
// False, with error 90 "file is not open", when the file is closed.
bool EnsureOpen(FileState& state);

// Sets the runtime error for SQLite result `rc` on the file (classifying damage as 46
// when only an index is damaged).
void SetSqliteError(FileState& state, int rc);
void SetDriverError(std::string_view driverCode, std::string_view message, int code = 90);

// Fills row from the result row of a statement made with the schema's select list.
void ReadRow(const FileState& state, sqlite3_stmt* statement, bool memos, Row& row);
// Reads record `id`; 0 found, 33 missing, -1 failure (error set).
int FetchById(FileState& state, std::int64_t id, bool memos, Row& row);
// Copies a row into the record buffer (and memos) and makes it the current record.
void Deliver(FileState& state, const Row& row);
// Releases the hold of the current record, if any.
void ReleaseHold(FileState& state);
// Applies the pending hold/watch of the next read to `row`; 0 or 43 (error set).
int ApplyReadFlags(FileState& state, const Row& row);

// Ends this file's part in the open transaction (COMMIT or ROLLBACK) and releases the
// records its writes locked. Returns SQLite's result code.
int LeaveTransaction(FileState& state, bool commit);

// Positions: "F:<id>" in the file's own order, "K<n>:<id>:<hex key value>" for key n.
std::string PositionFor(const FileState& state, int key, std::int64_t id, const std::string& keyValue);
struct ParsedPosition {
  bool valid = false;
  int key = 0;
  std::int64_t id = 0;
  std::string keyValue;  // empty when the position carries none
};
ParsedPosition ParsePosition(std::string_view text);
// The anchor that places `order` at a position; false (error 33 set) when it cannot.
bool AnchorAt(FileState& state, const Order& order, std::string_view position, Anchor& anchor);

}  // namespace qor::storage

namespace qor {
struct File::Impl : storage::FileState {};
}  // namespace qor

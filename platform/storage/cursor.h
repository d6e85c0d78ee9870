// Sequential reading of a file through one order: the rows, orders, anchors and ranges it
// works with, and the cursor that fetches them. Internal to the storage library.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace qor::storage {

struct FileState;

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

}  // namespace qor::storage

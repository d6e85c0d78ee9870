// Sequential reading of a file through one order: the rows, orders, anchors and ranges it
// works with, and the cursor that fetches them. Internal to the storage library.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/storage/search_index.h"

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
  std::string orderValue;  // its sort value, when read in a sorted order (sorted_order.h)
  std::vector<int> unfit;  // fields whose stored value fit no such field, read as blank or 0
};

class SortedOrder;

// An order the file can be read in: a key's index (forwards or reversed), the file's own
// order by record number (key 0), or a view's order of terms that matches no key, read
// through its sorted temporary index (`sorted`, owned by the view).
struct Order {
  int key = 0;
  bool reversed = false;
  SortedOrder* sorted = nullptr;
  friend bool operator==(const Order&, const Order&) = default;
};

// Where sequential reading continues, in the order's index space (key values, sort values
// of a sorted order, or record numbers for the file's own order).
struct Anchor {
  enum class Kind { Start, Prefix, Row };
  Kind kind = Kind::Start;
  std::string value;      // key or sort value (Prefix, Row with a key or sorted order)
  std::int64_t id = 0;    // record number (Row with the file's own order)
  bool inclusive = true;  // Row: the record itself is read next
};

// Bounds on the order's values that a filter implies (view filters); index space.
struct Range {
  bool hasLow = false, hasHigh = false;
  bool lowInclusive = true, highInclusive = true;
  std::string low, high;
};

// Narrows `range` by a lower (`low`) or an upper bound `value`, when that is tighter than
// the bound the range has on that side (at an equal value, an exclusive bound is tighter).
void NarrowRange(Range& range, bool low, const std::string& value, bool inclusive);

// The clock the cursor ages the rows it keeps by: steady_clock::now unless another is set.
// Setting one returns the one it replaces; tests set a clock they move by hand. Thread safe.
using CursorClock = std::chrono::steady_clock::time_point (*)();
CursorClock SetCursorClock(CursorClock clock);

// Sequential reading through one order with a page buffer. The cursor keeps a window of
// rows that are neighbours in the order, as they were when read. When a read needs a row
// the window lacks, one keyset query (a seek from the edge of the window, no OFFSET)
// fetches 1 + pagesAhead pages in the reading direction; of the rows on the side the
// reading comes from, at most pagesBehind pages are kept (a page is `pageSize` rows), so
// that reading back over them is served from memory and the window stays bounded by
// (pagesBehind + 1 + pagesAhead) pages. Served rows are exactly those the queries would
// give on an unchanged file.
//
// The window is dropped (the next read goes to the file) by start(), setRange() and
// flush(), by any write of this station (FileState::generation), for a held read (the
// file's holdNext: that read fetches its record as it is now), for a read that needs memo
// parts its row was read without, and when the row to serve is older than the timeout.
// Not thread safe: used on the thread of its file or view.
class Cursor {
 public:
  // Reads from `anchor` in `order`; drops the window.
  void start(Order order, Anchor anchor);
  void setRange(Range range) {
    range_ = std::move(range);
    flush();
  }
  // Texts the records read must hold (search_index.h): each becomes a condition of the
  // fetch, answered from the field's search index where it has one, else tested inside
  // the engine. The rows read are a superset of those the view's filter passes.
  void setSearch(std::vector<SearchTerm> terms) {
    search_ = std::move(terms);
    searchMatches_ = -2;
    flush();
  }
  // Drops the window; reading goes on from the current place.
  void flush();
  const Order& order() const { return order_; }
  const Anchor& anchor() const { return anchor_; }
  // Pages kept behind and read ahead (each at least 0); files keep 0 and 0.
  void setPages(int pagesBehind, int pagesAhead);
  // Rows older than `timeout` are read again; 0 (or less) sets no age limit: the rows are
  // kept until one of the other causes drops them.
  void setTimeout(std::chrono::seconds timeout) { timeout_ = timeout; }

  // Reads the next row in `forward` direction of the order into `row`. Returns 0, or NoRecord
  // at the end, or -1 after a failure (the runtime error is set). `pageSize` rows make a
  // page (at least 1). With `memos` false the row comes without memo parts. Rows for which
  // `accept` (when given) is false are passed over as though read, without being copied.
  int read(FileState& file, bool forward, int pageSize, bool memos, Row& row,
           const std::function<bool(const Row&)>& accept = {});

  // The SQL of a fetch of `limit` rows, for tests of the query plans.
  std::string fetchSql(const FileState& file, bool sqlForward, bool withMemos, std::int64_t limit = 20) const;

 private:
  struct Slot {
    Row row;
    std::chrono::steady_clock::time_point readAt;
  };
  // Reads up to `limit` rows beyond the anchor in `forward` direction: one keyset query,
  // or the sorted order's. 0, or -1 after a failure (error set).
  int query(FileState& file, bool forward, std::int64_t limit, bool memos, std::vector<Row>& rows);
  // Fetches up to `limit` rows beyond the anchor in `forward` direction into the window
  // and drops those more than `keepBehind` rows behind the first of them.
  int fetch(FileState& file, bool forward, std::int64_t limit, std::int64_t keepBehind, bool memos);
  bool servable(const Slot& slot, bool memos) const;
  // Moves to the next row as read() does; `row` then points at it in the window (valid
  // until the window next changes).
  int advance(FileState& file, bool forward, int pageSize, bool memos, const Row*& row);
  // At the end of the rows the search terms let through: moves the anchor to the last row
  // of the order's range in direction `forward`, as though every row up to it had been
  // passed over (the place a read without the terms would have reached). NoRecord, or -1 after
  // a failure.
  int passToEnd(FileState& file, bool forward);
  // Moves the anchor past `row` as though it had been read.
  void passed(const Row& row);

  Order order_;
  Anchor anchor_;
  Range range_;
  std::vector<SearchTerm> search_;
  // The fewest records an indexed term of search_ finds (-1: none is indexed; -2: not yet
  // counted), which decides how a fetch reads (cursor.cpp).
  std::int64_t searchMatches_ = -2;
  // Rows in the order's forward direction. at_ is the index of the anchor's row: -1 or
  // window_.size() while the anchor lies just outside it (a window fetched from a start
  // or an inclusive anchor), else the row last read.
  std::deque<Slot> window_;
  std::ptrdiff_t at_ = -1;
  std::uint64_t windowGeneration_ = 0;
  int pagesBehind_ = 0;
  int pagesAhead_ = 0;
  std::chrono::seconds timeout_{60};
};

}  // namespace qor::storage

// Reading a file in an order that matches no declared key, through a sorted temporary
// index. Internal to the storage library.
//
// The index is a temporary table of the file's own connection, "kvd_order_<n>", one row
// per record: its record number (id) and its sort value, the order's terms
// evaluated on the record (order_value.h) followed by the record number, so that records
// of equal values keep record-number order and every sort value names one record. A
// unique index on the sort value makes every page one keyset seek.
//
// The index is built at the first read after the order is set. The records this station
// wrote since are brought up to date in it (FileState::changes); it is built again when
// that is not known record by record (a rollback, many writes), after a commit through
// another connection (the engine's data version, engine.h), or when the file was closed
// and opened again. The records themselves are always read
// by record number through that connection; never are the index and the records table
// joined in one statement, since during a transaction over several files they are read
// through different connections. A record of the index that is gone is skipped.
//
// Thread safety: as the file's. A SortedOrder must not outlive its file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/storage/cursor.h"
#include "platform/storage/expression.h"

namespace qor::storage {

struct FileState;

class SortedOrder {
 public:
  // `tableNumber` names the temp table (SortedOrderTable).
  SortedOrder(FileState& file, std::vector<OrderTerm> terms, int tableNumber);
  ~SortedOrder();  // drops the temp table
  SortedOrder(const SortedOrder&) = delete;
  SortedOrder& operator=(const SortedOrder&) = delete;

  const std::vector<OrderTerm>& terms() const { return terms_; }
  const std::string& table() const { return table_; }

  // Anchors of the cursor (cursor.h) in this order's sort values: at the values the first
  // `n` terms have on `record` (n <= 0: the start; NEXT reads the first record not below
  // them, PREV the last not above); at record `id` itself, NEXT reading it (false, error
  // NoRecord set, when it is gone); at a position (false, NoRecord set, when it names nothing).
  Anchor atValues(void* record, int n) const;
  bool atRecord(std::int64_t id, Anchor& anchor);
  bool atPosition(std::string_view position, Anchor& anchor);

  // Up to `limit` rows beyond `anchor` in `forward` direction, each with its sort value in
  // Row::orderValue, records deleted since the index was built skipped; the index is built
  // first when it is missing or stale. Returns 0 (no rows: the end) or -1 after a failure
  // (error set).
  int fetch(const Anchor& anchor, bool forward, std::int64_t limit, bool memos, std::vector<Row>& rows);
  // Drops the temp table (built again at the next fetch).
  void drop();

  // A position of record `id` in this order (at most 512 characters), for RESET then NEXT
  // to read the named record or, when it is gone, the one after its place. `last` is the
  // cursor's anchor: when it names the record (the one just read) its sort value serves,
  // also when the record is gone since. Positions of the file's own order and of keys
  // name their record by number.
  std::string position(std::int64_t id, const Anchor& last);
  // The record number a position names; 0 when the text is no position of this order.
  static std::int64_t RecordOfPosition(std::string_view position);

  // The SQL of a page fetch from `anchor`, for tests of the query plans.
  std::string fetchSql(const Anchor& anchor, bool forward, std::int64_t limit = 20) const;

 private:
  int ensureFresh();
  int build();
  // Brings the entries of records `ids` up to date (this station changed them).
  int update(const std::vector<std::int64_t>& ids);
  int fetchRows(const std::vector<std::pair<std::int64_t, std::string>>& page, bool memos,
                std::unordered_map<std::int64_t, Row>& rows);
  bool sortValueOf(std::int64_t id, std::string& value);
  // The temporary table as the own connection names it.
  std::string temporaryTable() const;

  FileState& file_;
  std::vector<OrderTerm> terms_;
  std::string table_, index_;
  std::string orderStamp_;  // tells positions of this order from those of others

  // What the index was built from.
  bool built_ = false;
  std::uint64_t builtOn_ = 0;       // the session of the file's own connection
  std::uint64_t builtThrough_ = 0;  // the session of the connection the records were read through
  std::uint64_t builtGeneration_ = 0;
  std::int64_t builtDataVersion_ = 0;
  std::uint64_t fetchedGeneration_ = 0;  // the file's generation at the last fetch
};

// The number of a view's temp table, unique among the views alive in the process and
// used again after its view is gone (so the statements cached for it are few).
class SortedOrderTable {
 public:
  SortedOrderTable();
  ~SortedOrderTable();
  SortedOrderTable(const SortedOrderTable&) = delete;
  SortedOrderTable& operator=(const SortedOrderTable&) = delete;
  int number() const { return number_; }

 private:
  int number_;
};

}  // namespace qor::storage

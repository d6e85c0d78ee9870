/*
 * Serves pages of records in an order given by terms, from a temporary table of sort values. A
 * fetch first makes the table fresh, by a full build or by replacing the changed entries, then
 * seeks one page of record numbers and sort values in it, and last reads those records by number.
 * The generation, sessions and data version noted at a build decide which of these steps is
 * needed. Positions carry a record number and, if it fits, the sort value, so that reading can
 * resume even after the record is gone.
 */
#include "platform/storage/sorted_order.h"

#include <algorithm>
#include <charconv>
#include <mutex>
#include <optional>
#include <set>
#include <unordered_map>

#include "platform/core/error_state.h"
#include "platform/core/text.h"
#include "platform/storage/file_impl.h"
#include "platform/storage/file_services.h"
#include "platform/storage/key_codec.h"
#include "platform/storage/order_value.h"

namespace qor::storage {
namespace {

constexpr std::size_t kPositionLimit = kMostPositionLength;

// Eight hexadecimal digits that tell one order's positions from another's (FNV-1a of the
// terms' canonical texts and directions).
std::string OrderStamp(const std::vector<OrderTerm>& terms) {
  std::uint32_t hash = 2166136261u;
  auto mix = [&](std::string_view text) {
    for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
  };
  for (const OrderTerm& term : terms) {
    // The sign before and the comma after each term keep neighbours apart, and their sequence
    // counts: a term a ascending and b descending are mixed as "+a,-b,", which differs from
    // "-b,+a,".
    mix(term.ascending ? "+" : "-");
    mix(term.expression->root().canonical);
    mix(",");
  }
  std::string bytes;
  // Highest byte first, always four bytes, so the stamp has the fixed eight digits that the parser
  // cuts out by offset.
  for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(hash >> shift);
  return ToHex(bytes);
}

// The other members may be partly filled when valid is false, so valid has to be looked at first.
struct SortedPosition {
  bool valid = false;
  std::string stamp;
  std::int64_t id = 0;
  std::string sort;  // empty when the position carries none
};

// "S<stamp>:<record number>:<hex sort value>".
SortedPosition ParseSortedPosition(std::string_view text) {
  SortedPosition parsed;
  text = Trim(text);
  // The shortest form is 12 characters: the S, eight stamp digits, a colon, one digit of the
  // record number and the second colon. The number therefore starts at offset 10.
  if (text.size() < 12 || text[0] != 'S' || text[9] != ':') return parsed;
  parsed.stamp.assign(text.substr(1, 8));
  const char* end = text.data() + text.size();
  auto [next, ec] = std::from_chars(text.data() + 10, end, parsed.id);
  // A number too large for 64 bits fails in ec, and a negative one, which from_chars accepts, is
  // turned away by the last test.
  if (ec != std::errc() || next == end || *next != ':' || parsed.id <= 0) return parsed;
  if (!FromHex(std::string_view(next + 1, static_cast<std::size_t>(end - next - 1)), parsed.sort)) return parsed;
  parsed.valid = true;
  return parsed;
}

void SetGone(const std::string& why) { SetDriverError("position", why, err::NoRecord); }

// The sort value of record `id` whose fields are at `record`: the terms' values, then the
// record number.
std::string SortValue(const std::vector<OrderTerm>& terms, void* record, std::int64_t id) {
  std::string value = EncodeOrderTerms(terms, record);
  AppendRecordNumber(value, id);
  return value;
}

}  // namespace

namespace {

// Function-local statics are made at first use, so a table number can be taken during the start-up
// of other static objects too.
std::mutex& TableNumbersMutex() {
  static std::mutex mutex;
  return mutex;
}
// The caller must hold TableNumbersMutex(). The set is ordered, so its first element is the lowest
// free number.
std::set<int>& FreeTableNumbers() {
  static std::set<int> free;
  return free;
}
int highestTableNumber = 0;  // guarded by TableNumbersMutex()

}  // namespace

// Takes the lowest number given back before it makes a new one: with 1, 2 and 3 handed out and 2
// returned, the next object gets 2, and the one after it 4.
SortedOrderTable::SortedOrderTable() {
  std::lock_guard lock(TableNumbersMutex());
  auto& free = FreeTableNumbers();
  if (free.empty()) {
    number_ = ++highestTableNumber;
  } else {
    number_ = *free.begin();
    free.erase(free.begin());
  }
}

SortedOrderTable::~SortedOrderTable() {
  std::lock_guard lock(TableNumbersMutex());
  FreeTableNumbers().insert(number_);
}

SortedOrder::SortedOrder(FileState& file, std::vector<OrderTerm> terms, int tableNumber)
    : file_(file), terms_(std::move(terms)) {
  table_ = "kvd_order_" + std::to_string(tableNumber);
  index_ = table_ + "_sort";
  // Computed from the member, since the parameter was moved from above.
  orderStamp_ = OrderStamp(terms_);
}

SortedOrder::~SortedOrder() { drop(); }

// A temporary table lives and dies with the connection that made it, so it is dropped only while
// that same session is open; in a later session the name could belong to nothing. Whatever happens
// to the DROP, the order counts as unbuilt afterwards.
void SortedOrder::drop() {
  if (built_ && file_.engine && file_.own().isOpen() && file_.own().session() == builtOn_) {
    file_.own().exec("DROP TABLE IF EXISTS " + temporaryTable());
  }
  built_ = false;
}

std::string SortedOrder::temporaryTable() const { return file_.engine->temporarySchema() + "." + table_; }

Anchor SortedOrder::atValues(void* record, int n) const {
  Anchor anchor;
  if (n <= 0) return anchor;
  anchor.kind = Anchor::Kind::Prefix;
  // The value holds no record number, so it is a prefix of the sort values of all records with
  // these term values and sorts before them.
  anchor.value = EncodeOrderTerms(terms_, record, n);
  return anchor;
}

// The sort value goes to a local first, so a failure leaves the caller's anchor as it was.
bool SortedOrder::atRecord(std::int64_t id, Anchor& anchor) {
  std::string sort;
  if (!sortValueOf(id, sort)) return false;
  anchor = {};
  anchor.kind = Anchor::Kind::Row;
  anchor.inclusive = true;
  anchor.id = id;
  anchor.value = std::move(sort);
  return true;
}

bool SortedOrder::sortValueOf(std::int64_t id, std::string& value) {
  Row row;
  const int rc = FetchById(file_, id, false, row);
  if (rc == 33) SetGone("record " + std::to_string(id) + " is gone");
  if (rc != 0) return false;
  value = SortValue(terms_, row.record.data(), id);
  return true;
}

std::string SortedOrder::position(std::int64_t id, const Anchor& last) {
  const bool justRead = last.kind == Anchor::Kind::Row && last.id == id && !last.value.empty();
  std::string sort;
  // The index was fresh at the last fetch, so while the generation stands still the anchor's value
  // still holds and the record need not be read again.
  if (justRead && fetchedGeneration_ == file_.generation) {
    sort = last.value;  // the record just read, unchanged by this station since
  } else if (!sortValueOf(id, sort)) {
    // Only a vanished record that the cursor had just read can fall back on the anchor. Another
    // failure, or a missing record the cursor was not on, returns an empty text with the error
    // left set.
    if (!justRead || ERRCODE() != err::NoRecord) return {};
    sort = last.value;  // gone since it was read: its place then
    ClearError();
  }
  std::string text = "S" + orderStamp_ + ":" + std::to_string(id) + ":";
  std::string hex = ToHex(sort);
  // A sort value too long for a position is left out: the record is then found by number.
  if (text.size() + hex.size() <= kPositionLimit) text += hex;
  return text;
}

// There is no order at hand to compare the stamp with, so a position of any sorted order yields
// its record number.
std::int64_t SortedOrder::RecordOfPosition(std::string_view position) {
  const SortedPosition parsed = ParseSortedPosition(position);
  return parsed.valid ? parsed.id : 0;
}

bool SortedOrder::atPosition(std::string_view position, Anchor& anchor) {
  const SortedPosition parsed = ParseSortedPosition(position);
  // With the stamp matching, the stored value is enough: no record is read, and the anchor works
  // even when the record is gone.
  if (parsed.valid && parsed.stamp == orderStamp_ && !parsed.sort.empty()) {
    anchor = {};
    anchor.kind = Anchor::Kind::Row;
    anchor.inclusive = true;
    anchor.id = parsed.id;
    anchor.value = parsed.sort;
    return true;
  }
  // A position of another order, or one without its sort value: its record's place now.
  std::int64_t id = parsed.valid ? parsed.id : 0;
  if (!parsed.valid) {
    const ParsedPosition other = ParsePosition(position);
    if (other.valid) id = other.id;
  }
  if (id <= 0) {
    SetGone("not a position: '" + std::string(Trim(position)) + "'");
    return false;
  }
  return atRecord(id, anchor);
}

namespace {

// The page query from `anchor`; `bound` receives the value to bind first, if it has one.
std::string PageSql(const std::string& table, const Anchor& anchor, bool forward, std::int64_t limit,
                    std::optional<std::string>* bound) {
  std::string sql = "SELECT id, sort FROM " + table;
  const char* op = nullptr;
  std::string value;
  switch (anchor.kind) {
    case Anchor::Kind::Start: break;
    case Anchor::Kind::Prefix:
      if (forward) {
        op = ">=";
        value = anchor.value;
      } else {
        // Going back, records that share the prefix must be included, so the bound is the prefix's
        // successor, itself excluded. An empty successor means there is no upper bound, and the
        // page starts from the end.
        value = PrefixSuccessor(anchor.value);
        if (!value.empty()) op = "<";
      }
      break;
    case Anchor::Kind::Row:
      op = forward ? (anchor.inclusive ? ">=" : ">") : (anchor.inclusive ? "<=" : "<");
      value = anchor.value;
      break;
  }
  if (op) sql.append(" WHERE sort ").append(op).append(" ?");
  sql += (forward ? " ORDER BY sort LIMIT " : " ORDER BY sort DESC LIMIT ") + std::to_string(limit);
  // Filled only when the text has a parameter, so the caller binds exactly what the statement
  // expects.
  if (bound && op) *bound = std::move(value);
  return sql;
}

}  // namespace

std::string SortedOrder::fetchSql(const Anchor& anchor, bool forward, std::int64_t limit) const {
  return PageSql(temporaryTable(), anchor, forward, limit, nullptr);
}

int SortedOrder::ensureFresh() {
  std::int64_t version = 0;
  if (!file_.engine->dataVersion(file_, version)) return -1;
  // A reopened file has lost the temporary table, and records read through another connection may
  // show other contents, so a change of either session forces a build, as does a new data version.
  const bool sameFile = built_ && builtOn_ == file_.own().session() && builtThrough_ == file_.conn().session() &&
                        builtDataVersion_ == version;
  std::vector<std::int64_t> changed;
  if (!sameFile || !file_.changedSince(builtGeneration_, changed)) return build();
  // An empty list means nothing was written since the index was built, and the table is used as it
  // stands.
  return changed.empty() ? 0 : update(changed);
}

// Each record's entry is deleted and then inserted from its present contents, which covers new,
// changed and deleted records alike; a number listed twice is simply replaced twice. The savepoint
// makes the whole list take effect or none of it.
int SortedOrder::update(const std::vector<std::int64_t>& ids) {
  Connection& own = file_.own();
  const std::string frame = "kvd_order_update";
  auto fail = [&](Connection& db) {
    // The error is picked up before the rollback, whose own failure could take its place.
    SetConnectionError(file_, db);
    own.rollbackTo(frame);
    built_ = false;  // built afresh at the next fetch
    return -1;
  };
  if (!own.savepoint(frame)) {
    SetConnectionError(file_, own);
    return -1;
  }
  {
    const std::string table = temporaryTable();
    StatementUse remove(own.statement("DELETE FROM " + table + " WHERE id = ?"));
    StatementUse insert(own.statement("INSERT INTO " + table + "(id, sort) VALUES(?, ?)"));
    if (!remove || !insert) return fail(own);
    for (std::int64_t id : ids) {
      remove.bindInt(1, id);
      const Step removed = remove.step();
      // Reset before the result is looked at, so the statement can be bound again in the next
      // round and is not in mid-run if the savepoint is rolled back.
      remove->reset();
      if (removed != Step::Done) return fail(own);
      Row row;
      const int read = FetchById(file_, id, false, row);
      if (read == 33) continue;  // deleted
      if (read != 0) {
        // The read's error is already in the error state, not on the own connection. It is saved
        // around the rollback and set again, so the caller sees why the read failed.
        const int code = ERRCODE();
        const std::string driverCode = FILEERRORCODE(), message = FILEERRORMSG();
        own.rollbackTo(frame);
        built_ = false;
        SetDriverError(driverCode, message, code);
        return -1;
      }
      const std::string sort = SortValue(terms_, row.record.data(), id);
      insert.bindInt(1, id);
      insert.bindBlob(2, sort);
      const Step inserted = insert.step();
      insert->reset();
      if (inserted != Step::Done) return fail(own);
    }
  }
  if (!own.release(frame)) return fail(own);
  // Moved on only after the release, so changes that were not applied are never taken as done.
  builtGeneration_ = file_.generation;
  return 0;
}

int SortedOrder::build() {
  Connection& own = file_.own();
  Connection& through = file_.conn();
  // Cleared first, so that leaving at any point below means a full build next time, even where the
  // rollback brings the old table back.
  built_ = false;
  std::int64_t version = 0;
  // Taken before the scan: a commit while it runs makes the index stale, not wrong.
  if (!file_.engine->dataVersion(file_, version)) return -1;
  const std::string frame = "kvd_order_build";
  const std::string table = temporaryTable();
  auto fail = [&](Connection& db) {
    SetConnectionError(file_, db);
    own.rollbackTo(frame);
    return -1;
  };
  // A savepoint nests in the file's open transaction, if any; when that transaction is
  // rolled back, the generation it bumps makes the index stale again.
  if (!own.savepoint(frame)) {
    SetConnectionError(file_, own);
    return -1;
  }
  if (!own.exec("DROP TABLE IF EXISTS " + table) || !own.exec(file_.engine->temporaryOrderTable(table_))) {
    return fail(own);
  }
  {
    // One scan in record-number order appends to the table; the index is then sorted once.
    std::unique_ptr<BulkInsert> rows = own.bulkInsert(table, {"id", "sort"});
    if (!rows) return fail(own);
    std::string sort;
    // Tells a failed insert from a failed scan: the first has its error on the own connection, the
    // second has already set the error state.
    bool added = true;
    const int scanned = ForEachRecord(file_, through, false, [&](Row& row, const Statement&) {
      sort = SortValue(terms_, row.record.data(), row.id);
      rows->row().bindInt(1, row.id);
      rows->row().bindBlob(2, sort);
      added = rows->add();
      return added;
    });
    if (scanned < 0) {
      const int code = ERRCODE();
      const std::string driverCode = FILEERRORCODE(), message = FILEERRORMSG();
      // The bulk insert is ended before the rollback undoes the table it writes to.
      rows.reset();
      own.rollbackTo(frame);
      SetDriverError(driverCode, message, code);
      return -1;
    }
    if (!added || !rows->finish()) return fail(own);
  }
  if (!own.exec(file_.engine->temporaryOrderIndex(table_, index_))) return fail(own);
  if (!own.release(frame)) return fail(own);
  built_ = true;
  builtOn_ = own.session();
  builtThrough_ = through.session();
  builtGeneration_ = file_.generation;
  builtDataVersion_ = version;
  return 0;
}

int SortedOrder::fetch(const Anchor& anchor, bool forward, std::int64_t limit, bool memos, std::vector<Row>& rows) {
  rows.clear();
  if (ensureFresh() != 0) return -1;
  // position() compares this with the current generation to tell whether the values handed out
  // here still hold.
  fetchedGeneration_ = file_.generation;
  Anchor seek = anchor;
  for (;;) {
    std::optional<std::string> bound;
    const std::string sql = PageSql(temporaryTable(), seek, forward, limit, &bound);
    // The page is copied out so that the index statement is finished before the records are read;
    // the bytes of a column do not outlive the next step.
    std::vector<std::pair<std::int64_t, std::string>> page;
    {
      StatementUse statement(file_.own().statement(sql));
      if (!statement) {
        SetConnectionError(file_, file_.own());
        return -1;
      }
      if (bound) statement.bindBlob(1, *bound);
      Step step;
      while ((step = statement.step()) == Step::Row) {
        page.emplace_back(statement.columnInt(0), std::string(statement.columnBytes(1)));
      }
      if (step != Step::Done) {
        SetConnectionError(file_, file_.own());
        return -1;
      }
    }
    if (page.empty()) return 0;
    // Copied now, because the loop below moves the sort values out of the page.
    const std::string lastSort = page.back().second;
    std::unordered_map<std::int64_t, Row> found;
    if (fetchRows(page, memos, found) != 0) return -1;
    // The records come back in no promised order, so the page, not the query, sets the order of
    // the result.
    for (auto& [id, sort] : page) {
      auto row = found.find(id);
      if (row == found.end()) continue;  // deleted since the index was built
      row->second.orderValue = std::move(sort);
      rows.push_back(std::move(row->second));
    }
    // A page with some records gone is returned short: with a limit of 20 and three gone the
    // caller gets 17 rows, though more may follow. Only when a full page yields nothing does the
    // loop go on, beyond that page's last sort value.
    if (!rows.empty() || static_cast<std::int64_t>(page.size()) < limit) return 0;
    seek.kind = Anchor::Kind::Row;
    seek.inclusive = false;
    seek.value = lastSort;
  }
}

int SortedOrder::fetchRows(const std::vector<std::pair<std::int64_t, std::string>>& page, bool memos,
                           std::unordered_map<std::int64_t, Row>& rows) {
  // One query for the page's records, by number, through the connection the records are
  // read through; the number of parameters is rounded up to a power of two (the missing
  // ones match no record), so that a few statements serve every page.
  std::size_t parameters = 1;
  while (parameters < page.size()) parameters *= 2;
  // A page of 17 to 32 records uses the same text with 32 parameters.
  std::string sql = file_.selectSql(memos) + " WHERE kvd_id IN (?";
  for (std::size_t i = 1; i < parameters; ++i) sql += ",?";
  sql += ")";
  Connection& through = file_.conn();
  StatementUse statement(through.statement(sql));
  if (!statement) {
    SetConnectionError(file_, through);
    return -1;
  }
  for (std::size_t i = 0; i < page.size(); ++i) statement.bindInt(static_cast<int>(i) + 1, page[i].first);
  Step step;
  while ((step = statement.step()) == Step::Row) {
    Row row;
    ReadRow(file_, *statement.get(), memos, row);
    const std::int64_t id = row.id;
    rows.emplace(id, std::move(row));
  }
  if (step != Step::Done) {
    SetConnectionError(file_, through);
    return -1;
  }
  return 0;
}

}  // namespace qor::storage

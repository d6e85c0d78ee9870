#include <algorithm>
#include <atomic>
#include <limits>
#include <variant>

#include "platform/core/error_state.h"
#include "platform/storage/bulk_add.h"
#include "platform/storage/file_format.h"
#include "platform/storage/file_impl.h"
#include "platform/storage/sorted_order.h"

namespace qor::storage {
namespace {

// A parameter: a record number, a key value (bytes), or a text (UTF-8).
struct TextParameter {
  std::string utf8;
};
using BindValue = std::variant<std::int64_t, std::string, TextParameter>;

// At most this many records found by a search index are read by their record numbers and
// sorted for each fetch (SQLite keeps only the page's rows while it sorts: about a
// microsecond a record); more are met on the way through the order's index instead. Names
// that hold a text cluster in the order (HARTMANN, HOFMANN...), so the way to the first page
// through the index can be long even for many matches: reading the matches costs less up to
// far more records than the page has.
constexpr std::int64_t kSortedMatches = 100000;

bool Indexed(const FileState& file, const SearchTerm& term) { return AnsweredByIndex(SearchFieldsInUse(file), term); }

// The SQL of one keyset fetch of up to `limit` rows and its parameters. Only identifiers of
// the declaration go into the text, and the limit, a number the driver computes (so that a
// server plans the statement once for its page: with the limit a parameter it could not
// tell a page from the whole table); anchor and range values are parameters. Of the anchor
// and the range only the tighter bound of each side goes in: SQLite seeks by one bound of
// a side and tests any other row by row, so an anchor far below a narrow range would read
// every row between them.
//
// With search terms every term becomes a condition; `fewMatches` reads the records a
// search index finds by their numbers (and sorts them) instead of through the key's index.
std::string BuildFetch(const FileState& file, const Order& order, const Anchor& anchor, const Range& range,
                       const std::vector<SearchTerm>& search, bool fewMatches, bool sqlForward, bool withMemos,
                       std::int64_t limit, std::vector<BindValue>* binds) {
  const bool byKey = order.key > 0;
  const KeyShape* key = byKey ? &file.schema.keys[static_cast<std::size_t>(order.key - 1)] : nullptr;
  const std::string column = byKey ? Quoted(key->column) : std::string("kvd_id");
  std::string sql = file.selectSql(withMemos);
  if (byKey) sql += file.engine->indexHint(fewMatches ? std::string() : key->index);
  std::vector<std::string> conditions;
  for (const SearchTerm& term : search) {
    std::string parameter;
    conditions.push_back(file.engine->textCondition(file, term.field, term.text, Indexed(file, term), parameter));
    if (binds) binds->push_back(TextParameter{std::move(parameter)});
  }
  auto addValue = [&](const std::string& op, BindValue value) {
    conditions.push_back(column + " " + op + " ?");
    if (binds) binds->push_back(std::move(value));
  };
  if (byKey) {
    Range bounds = range;
    switch (anchor.kind) {
      case Anchor::Kind::Start: break;
      case Anchor::Kind::Prefix:
        if (sqlForward) {
          NarrowRange(bounds, true, anchor.value, true);
        } else {
          NarrowRange(bounds, false, PrefixCeiling(anchor.value, FullWidth(*key)), true);
        }
        break;
      case Anchor::Kind::Row: NarrowRange(bounds, sqlForward, anchor.value, anchor.inclusive); break;
    }
    if (bounds.hasLow) addValue(bounds.lowInclusive ? ">=" : ">", bounds.low);
    if (bounds.hasHigh) addValue(bounds.highInclusive ? "<=" : "<", bounds.high);
  } else if (anchor.kind == Anchor::Kind::Row) {
    addValue(std::string(sqlForward ? ">" : "<") + (anchor.inclusive ? "=" : ""), anchor.id);
  }
  for (std::size_t i = 0; i < conditions.size(); ++i) sql += (i == 0 ? " WHERE " : " AND ") + conditions[i];
  sql += " ORDER BY " + column + (sqlForward ? "" : " DESC") + " LIMIT " + std::to_string(limit);
  return sql;
}

std::chrono::steady_clock::time_point SteadyNow() { return std::chrono::steady_clock::now(); }

std::atomic<CursorClock> clockInUse{&SteadyNow};

// The LIMIT of a fetch: `pages` pages of `pageSize` rows, within what a query can take.
std::int64_t PageRows(std::int64_t pages, int pageSize) {
  constexpr std::int64_t kMost = std::numeric_limits<std::int32_t>::max();
  return std::min(kMost, pages * std::max(1, pageSize));
}

}  // namespace

void NarrowRange(Range& range, bool low, const std::string& value, bool inclusive) {
  if (low) {
    if (!range.hasLow || value > range.low || (value == range.low && !inclusive)) {
      range.hasLow = true;
      range.low = value;
      range.lowInclusive = inclusive;
    }
  } else if (!range.hasHigh || value < range.high || (value == range.high && !inclusive)) {
    range.hasHigh = true;
    range.high = value;
    range.highInclusive = inclusive;
  }
}

CursorClock SetCursorClock(CursorClock clock) { return clockInUse.exchange(clock ? clock : &SteadyNow); }

void Cursor::start(Order order, Anchor anchor) {
  order_ = order;
  anchor_ = std::move(anchor);
  flush();
}

void Cursor::flush() {
  window_.clear();
  at_ = -1;
}

void Cursor::setPages(int pagesBehind, int pagesAhead) {
  pagesBehind_ = std::max(0, pagesBehind);
  pagesAhead_ = std::max(0, pagesAhead);
}

std::string Cursor::fetchSql(const FileState& file, bool sqlForward, bool withMemos, std::int64_t limit) const {
  if (order_.sorted) return order_.sorted->fetchSql(anchor_, sqlForward, limit);
  return BuildFetch(file, order_, anchor_, range_, search_, searchMatches_ >= 0 && searchMatches_ <= kSortedMatches,
                    sqlForward, withMemos, limit, nullptr);
}

bool Cursor::servable(const Slot& slot, bool memos) const {
  if (memos && !slot.row.memosRead) return false;
  return timeout_.count() <= 0 || clockInUse.load()() - slot.readAt < timeout_;
}

int Cursor::query(FileState& file, bool forward, std::int64_t limit, bool memos, std::vector<Row>& rows) {
  rows.clear();
  if (order_.sorted) return order_.sorted->fetch(anchor_, forward, limit, memos, rows);
  // A key's index dropped for a bulk add is made again before it is read by.
  if (order_.key > 0 && !RestoreDeferredKeys(file)) return -1;
  if (searchMatches_ == -2 || searchMatches_ == 0) {
    // Counted once for the terms, as the choice of how to read needs no exact number; but
    // "none" is asked again at every fetch, as it answers without reading.
    searchMatches_ = -1;
    for (const SearchTerm& term : search_) {
      if (!Indexed(file, term)) continue;
      const std::int64_t found = file.engine->searchMatches(file, term.field, term.text);
      if (found == -2) {
        searchMatches_ = -2;
        return -1;
      }
      if (found >= 0 && (searchMatches_ < 0 || found < searchMatches_)) searchMatches_ = found;
    }
  }
  if (searchMatches_ == 0) return 0;  // the index finds no record: none passes
  const bool sqlForward = forward != order_.reversed;
  std::vector<BindValue> binds;
  std::string sql =
      BuildFetch(file, order_, anchor_, range_, search_, searchMatches_ > 0 && searchMatches_ <= kSortedMatches,
                 sqlForward, memos, limit, &binds);
  Connection& through = file.reader();
  StatementUse statement(through.statement(sql));
  if (!statement) {
    SetConnectionError(file, through);
    return -1;
  }
  int parameter = 1;
  for (const BindValue& value : binds) {
    if (const auto* id = std::get_if<std::int64_t>(&value)) {
      statement.bindInt(parameter++, *id);
    } else if (const auto* text = std::get_if<TextParameter>(&value)) {
      statement.bindText(parameter++, text->utf8);
    } else {
      statement.bindBlob(parameter++, std::get<std::string>(value));
    }
  }
  Step step;
  while ((step = statement.step()) == Step::Row) {
    rows.emplace_back();
    ReadRow(file, *statement.get(), memos, rows.back());
  }
  if (step != Step::Done) {
    SetConnectionError(file, through);
    return -1;
  }
  return 0;
}

int Cursor::fetch(FileState& file, bool forward, std::int64_t limit, std::int64_t keepBehind, bool memos) {
  std::vector<Row> rows;
  // A file replaced under this station (made anew by a tool) is reported, not read on;
  // a server may announce it while the query runs.
  if (!file.engine->stillTheFile(file, false) || query(file, forward, limit, memos, rows) != 0 ||
      !file.engine->stillTheFile(file, true)) {
    flush();
    return -1;
  }
  const auto now = clockInUse.load()();
  std::deque<Slot> fetched;
  for (Row& row : rows) fetched.push_back({std::move(row), now});
  if (window_.empty()) windowGeneration_ = file.generation;
  const auto count = static_cast<std::ptrdiff_t>(fetched.size());
  const auto keep = static_cast<std::ptrdiff_t>(keepBehind);
  if (forward) {
    for (Slot& slot : fetched) window_.push_back(std::move(slot));
    // The rows before the first one fetched are those behind.
    if (count > 0 && at_ + 1 > keep) {
      const std::ptrdiff_t drop = at_ + 1 - keep;
      window_.erase(window_.begin(), window_.begin() + drop);
      at_ -= drop;
    }
  } else {
    for (Slot& slot : fetched) window_.push_front(std::move(slot));
    at_ += count;
    const auto size = static_cast<std::ptrdiff_t>(window_.size());
    if (count > 0 && size - at_ > keep) window_.erase(window_.begin() + at_ + keep, window_.end());
  }
  return 0;
}

int Cursor::read(FileState& file, bool forward, int pageSize, bool memos, Row& row,
                 const std::function<bool(const Row&)>& accept) {
  const Row* next = nullptr;
  do {
    if (int rc = advance(file, forward, pageSize, memos, next); rc != 0) return rc;
  } while (accept && !accept(*next));
  row = *next;
  if (!memos && row.memosRead) {  // read with memo parts for an earlier read that wanted them
    row.memos.clear();
    row.memosRead = false;
  }
  return 0;
}

int Cursor::advance(FileState& file, bool forward, int pageSize, bool memos, const Row*& row) {
  // A write of this station may have changed any row kept; a held read locks the
  // record as it is now, so it must not be served a copy.
  if (!window_.empty() && (windowGeneration_ != file.generation || file.holdNext)) flush();
  const auto next = [&] { return forward ? at_ + 1 : at_ - 1; };
  const auto inWindow = [&] { return next() >= 0 && next() < static_cast<std::ptrdiff_t>(window_.size()); };
  if (inWindow() && !servable(window_[static_cast<std::size_t>(next())], memos)) flush();
  if (!inWindow()) {
    // The window grows only from its edge at the anchor's row, so that it stays one run
    // of neighbours; otherwise the reading starts a new one from the anchor.
    const bool fromEdge = !window_.empty() && anchor_.kind == Anchor::Kind::Row && !anchor_.inclusive &&
                          at_ == (forward ? static_cast<std::ptrdiff_t>(window_.size()) - 1 : 0);
    if (!fromEdge) flush();
    if (window_.empty()) at_ = forward ? -1 : 0;
    const std::int64_t limit = file.holdNext ? 1 : PageRows(1 + std::int64_t{pagesAhead_}, pageSize);
    if (int rc = fetch(file, forward, limit, PageRows(pagesBehind_, pageSize), memos); rc != 0) return rc;
    if (!inWindow()) return search_.empty() ? 33 : passToEnd(file, forward);
  }
  at_ = next();
  row = &window_[static_cast<std::size_t>(at_)].row;
  passed(*row);
  return 0;
}

int Cursor::passToEnd(FileState& file, bool forward) {
  // The last record of the order's range in the reading direction, from that end.
  std::vector<SearchTerm> search = std::move(search_);
  const Anchor anchor = anchor_;
  anchor_ = {};
  std::vector<Row> rows;
  const std::int64_t matches = searchMatches_;
  searchMatches_ = -1;
  const int rc = query(file, !forward, 1, false, rows);
  search_ = std::move(search);
  searchMatches_ = matches;
  anchor_ = anchor;
  if (rc != 0) return rc;
  if (!rows.empty()) {
    flush();
    passed(rows.front());
  }
  return 33;
}

void Cursor::passed(const Row& row) {
  anchor_.kind = Anchor::Kind::Row;
  anchor_.inclusive = false;
  anchor_.id = row.id;
  if (order_.sorted) {
    anchor_.value = row.orderValue;
  } else if (order_.key > 0) {
    anchor_.value = row.keys[static_cast<std::size_t>(order_.key - 1)];
  }
}

}  // namespace qor::storage

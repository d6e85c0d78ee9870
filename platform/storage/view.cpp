#include "platform/storage/view.h"

#include <optional>

#include "platform/core/busy.h"
#include "platform/core/collation.h"
#include "platform/core/error_state.h"
#include "platform/core/text.h"
#include "platform/storage/bulk_add.h"
#include "platform/storage/expression.h"
#include "platform/storage/file_format.h"
#include "platform/storage/file_impl.h"
#include "platform/storage/file_services.h"
#include "platform/storage/key_codec.h"
#include "platform/storage/search_index.h"
#include "platform/storage/sorted_order.h"
#include "platform/storage/view_range.h"

namespace qor {

struct View::Impl {
  File* primary = nullptr;
  bool open = false;
  std::string orderText, filterText;
  std::vector<OrderTerm> terms;
  storage::Order order;
  std::unique_ptr<Expression> filter;
  storage::Cursor cursor;
  // An order that matches no key reads through a sorted temporary index of its own.
  storage::SortedOrderTable sortedTable;  // declared before `sorted`: outlives it
  std::unique_ptr<storage::SortedOrder> sorted;
  int pageSize = 20;
  bool watchNext = false;
  // The file's highest record number when a read through the filter first needed it (-1:
  // not yet): the extent a long read reports its progress against.
  std::int64_t extent = -1;
};

namespace {

using storage::FileState;

// How many records a filter passes over between two looks at the clock (StillBusy).
constexpr int kPassedOverBetweenChecks = 1024;

// The key whose leading components the order's terms are, in their directions or all
// reversed; Order{0} for an empty order. False when no key fits.
bool ResolveOrder(File& file, const std::vector<OrderTerm>& terms, storage::Order& order) {
  order = {};
  if (terms.empty()) return true;
  const FileDecl& decl = storage::StateOf(file).decl;
  for (int k = 1; k <= static_cast<int>(decl.keys.size()); ++k) {
    const KeyDecl& key = decl.keys[static_cast<std::size_t>(k - 1)];
    if (terms.size() > key.components.size()) continue;
    bool same = true, reversed = true;
    for (std::size_t i = 0; i < terms.size(); ++i) {
      const KeyComponentDecl& component = key.components[i];
      if (terms[i].expression->root().canonical != storage::ComponentTerm(decl, key, component)) {
        same = reversed = false;
        break;
      }
      same = same && terms[i].ascending == component.ascending;
      reversed = reversed && terms[i].ascending != component.ascending;
    }
    if (same || reversed) {
      order = {k, !same};
      return true;
    }
  }
  return false;
}

void ApplyRange(View::Impl& view) {
  storage::Range range;
  // A file of an earlier format holds keys in an earlier collation, which a range made
  // with this one would cut wrongly: its filters are judged on every record instead.
  const bool currentKeys = storage::StateOf(*view.primary).formatVersion >= storage::kFormatVersion;
  if (view.filter && view.order.key > 0 && currentKeys) {
    const FileDecl& decl = storage::StateOf(*view.primary).decl;
    range = storage::RangeFromFilter(decl, view.order.key, view.filter->root());
  }
  view.cursor.setRange(range);
  std::vector<storage::SearchTerm> terms;
  bool allExact = false;
  if (view.filter) terms = storage::SearchTermsOf(view.primary->layout(), view.filter->root(), allExact);
  // A prefix of the key's own text is answered by the key's range, which holds exactly its
  // records: the search index would find every record holding the text anywhere, to be
  // read and sorted by the key (the whole filter is still judged on every record read).
  if (range.hasLow && range.hasHigh) {
    const FileDecl& decl = storage::StateOf(*view.primary).decl;
    std::erase_if(terms,
                  [&](const storage::SearchTerm& term) { return storage::RangeIsExact(decl, view.order.key, term); });
  }
  view.cursor.setSearch(std::move(terms));
}

void SetOrder(View::Impl& view, std::string_view text) {
  // The text is kept as given for FILE_GET_PROPERTY, even if it does not parse; the view then has
  // no order terms and key 0.
  view.orderText.assign(text);
  view.terms.clear();
  // Cleared before `sorted` is freed, because order.sorted may point to it.
  view.order = {};
  view.sorted.reset();
  std::string error;
  bool ok = true;
  auto terms = ParseOrder(text, &view.primary->layout(), error, ok);
  if (!ok) {
    storage::SetDriverError("syntax", "order: " + error);
  } else if (!ResolveOrder(*view.primary, terms, view.order)) {
    view.sorted = std::make_unique<storage::SortedOrder>(storage::StateOf(*view.primary), std::move(terms),
                                                         view.sortedTable.number());
    view.order.sorted = view.sorted.get();
    ClearError();
  } else {
    view.terms = std::move(terms);
    ClearError();
  }
  view.cursor.start(view.order, {});
  ApplyRange(view);
}

void SetFilter(View::Impl& view, std::string_view text) {
  view.filterText.assign(text);
  view.filter.reset();
  view.extent = -1;
  ClearError();
  if (!Trim(text).empty()) {
    std::string error;
    view.filter = Expression::Parse(text, &view.primary->layout(), error);
    if (!view.filter) storage::SetDriverError("syntax", "filter: " + error);
  }
  ApplyRange(view);
}

// Both flags count, since the file can be closed while the view still holds itself open. False
// means that nothing may be read or moved.
bool EnsureViewOpen(View::Impl& view) {
  if (view.open && storage::StateOf(*view.primary).open)
    return storage::CheckedSound(storage::StateOf(*view.primary), false);
  storage::SetDriverError("closed", "the view of " + view.primary->name() + " is not open");
  return false;
}

// The highest record number of the file (0 when it has none or cannot say): about as many
// records as a read through a filter may have to judge.
std::int64_t HighestRecordNumber(FileState& state) {
  storage::StatementUse highest(state.reader().statement("SELECT max(kvd_id) FROM " + state.records));
  if (!highest || highest.step() != storage::Step::Row) return 0;
  return highest.get()->columnInt(0);
}

void Read(View& view, bool forward) {
  View::Impl& v = view.impl();
  if (!EnsureViewOpen(v)) return;
  FileState& state = storage::StateOf(*v.primary);
  storage::ReleaseHold(state);
  // A read through a filter counts the records it judges (here and inside the engine)
  // against the file's extent, so that a long one shows how far it got; told to stop, it
  // fails with the cancelled call's error and the view stays usable.
  std::optional<BusyExtent> busy;
  if (v.filter) {
    if (v.extent < 0) v.extent = HighestRecordNumber(state);
    busy.emplace(v.extent);
  }
  // The filter only reads the record it judges. A filter that passes over many records
  // in a row lets the windows be drawn now and then meanwhile.
  int passedOver = 0;
  bool stopped = false;
  const auto passes = [&](const storage::Row& candidate) {
    BusyDone();
    if (!v.filter || v.filter->test(const_cast<char*>(candidate.record.data()))) return true;
    if (++passedOver % kPassedOverBetweenChecks == 0 && StillBusy()) stopped = true;
    return stopped;  // a stop ends the reading at this record, which is not delivered
  };
  storage::Row row;
  for (;;) {
    const int rc = v.cursor.read(state, forward, v.pageSize, false, row, passes);
    if (stopped || (rc != 0 && BusyStopAsked())) {
      storage::SetDriverError(kCancelledCode, "the read of " + v.primary->name() + " was cancelled");
      return;
    }
    if (rc == 33) {
      v.watchNext = false;
      storage::SetDriverError({}, "no further record in the view", err::NoRecord);
      return;
    }
    if (rc != 0) return;
    state.watchNext = state.watchNext || v.watchNext;
    v.watchNext = false;
    const int applied = storage::ApplyReadFlags(state, row);
    if (applied == storage::kReadAgain) continue;  // deleted before it could be held
    if (applied != 0) return;
    break;
  }
  storage::Deliver(state, std::move(row));
  ClearError();
}

// Places the view at `position`: at its record (`inclusive`) or just past it.
void ResetAt(View& view, std::string_view position, bool inclusive) {
  View::Impl& v = view.impl();
  if (!EnsureViewOpen(v)) return;
  storage::Anchor anchor;
  // A position that cannot be resolved returns before the cursor is started, which leaves the view
  // where it was.
  if (v.sorted ? !v.sorted->atPosition(position, anchor)
               : !storage::AnchorAt(storage::StateOf(*v.primary), v.order, position, anchor)) {
    return;
  }
  anchor.inclusive = inclusive;
  v.cursor.start(v.order, std::move(anchor));
  ClearError();
}

}  // namespace

View::View(File& primary) : impl_(std::make_unique<Impl>()) { impl_->primary = &primary; }
// Defined here because unique_ptr can delete Impl only where the type is complete.
View::~View() = default;
File& View::primary() const { return *impl_->primary; }

void FILE_OPEN(View& view, OpenMode) {
  View::Impl& v = view.impl();
  FileState& state = storage::StateOf(*v.primary);
  if (v.open && state.open) {
    SetError(err::AlreadyOpen);
    return;
  }
  if (!storage::EnsureOpen(state)) return;
  v.open = true;
  v.cursor.start(v.order, {});
  ClearError();
}

// The primary file stays open. The SortedOrder is dropped but not freed, so order.sorted stays
// valid and the order holds for the next FILE_OPEN.
void FILE_CLOSE(View& view) {
  view.impl().open = false;
  view.impl().cursor.flush();
  if (view.impl().sorted) view.impl().sorted->drop();
  ClearError();
}

void FILE_BUFFER(View& view, int pageSize, int pagesBehind, int pagesAhead, int timeoutSeconds) {
  View::Impl& v = view.impl();
  v.pageSize = std::max(1, pageSize);
  v.cursor.setPages(pagesBehind, pagesAhead);
  v.cursor.setTimeout(std::chrono::seconds(std::max(0, timeoutSeconds)));
  v.cursor.flush();
  ClearError();
}

// Places the view by the values now in the file's record, using the first n terms of the order.
// With n of 0 or less, or with no key and no sorted order, the anchor stays empty and the view
// starts at its beginning, as after FILE_OPEN.
void VIEW_SETvl(View& view, int n) {
  View::Impl& v = view.impl();
  if (!EnsureViewOpen(v)) return;
  storage::Anchor anchor;
  if (v.sorted) {
    anchor = v.sorted->atValues(v.primary->record(), n);
  } else if (n > 0 && v.order.key > 0) {
    File& file = *v.primary;
    const auto& shape = storage::StateOf(file).schema.keys[static_cast<std::size_t>(v.order.key - 1)];
    // Limited by the order's terms, not the key's components: an order of two terms on a key of
    // three components uses 2 parts even when n is 3.
    const int parts = std::min<int>(n, static_cast<int>(v.terms.size()));
    anchor.kind = storage::Anchor::Kind::Prefix;
    anchor.value = storage::EncodeKey(shape, file.layout(), file.record(), 0, parts);
    if (anchor.value.size() > shape.valueWidth) anchor.value.resize(shape.valueWidth);
  }
  v.cursor.start(v.order, std::move(anchor));
  ClearError();
}

void VIEW_RESETvf(View& view, File& file) {
  View::Impl& v = view.impl();
  if (!EnsureViewOpen(v)) return;
  FileState& state = storage::StateOf(file);
  // The file must be the very object the view was made on; another File object on the same data is
  // refused.
  if (&file != v.primary || !state.hasCurrent) {
    storage::SetDriverError({}, "the file has no current record of this view", err::NoRecord);
    return;
  }
  storage::Anchor anchor;
  if (v.sorted) {
    if (!v.sorted->atRecord(state.currentId, anchor)) return;
    v.cursor.start(v.order, std::move(anchor));
    return ClearError();
  }
  anchor.kind = storage::Anchor::Kind::Row;
  // Inclusive, so the view is placed at the current record and not past it.
  anchor.inclusive = true;
  anchor.id = state.currentId;
  // The key's value goes with the id, as the id alone does not give a place in key order. With key
  // 0 the id is enough.
  if (v.order.key > 0) anchor.value = state.currentKeys[static_cast<std::size_t>(v.order.key - 1)];
  v.cursor.start(v.order, std::move(anchor));
  ClearError();
}

void FILE_NEXT(View& view) { Read(view, true); }
void FILE_PREV(View& view) { Read(view, false); }

void FILE_FLUSH(View& view) {
  view.impl().cursor.flush();
  ClearError();
}

void FILE_WATCH(View& view) {
  view.impl().watchNext = true;
  ClearError();
}

std::string FILE_POSITIONf(View& view) {
  View::Impl& v = view.impl();
  if (!EnsureViewOpen(v)) return {};
  FileState& state = storage::StateOf(*v.primary);
  // An empty result comes with an error set, here or by EnsureViewOpen.
  if (!state.hasCurrent) {
    storage::SetDriverError({}, "no current record", err::NoRecord);
    return {};
  }
  ClearError();
  if (v.sorted) return v.sorted->position(state.currentId, v.cursor.anchor());
  return storage::PositionFor(state, v.order.key);
}

void FILE_RESETf(View& view, std::string_view position) { ResetAt(view, position, true); }
void FILE_RESET_PASTf(View& view, std::string_view position) { ResetAt(view, position, false); }

// Fetches the record through the file and leaves the view's cursor alone, so the view's place does
// not change. The filter is not tested either.
void FILE_REGETf(View& view, std::string_view position) {
  View::Impl& v = view.impl();
  if (!EnsureViewOpen(v)) return;
  FileState& state = storage::StateOf(*v.primary);
  state.watchNext = state.watchNext || v.watchNext;
  v.watchNext = false;
  // A position of a sorted order names its record as the file's own positions do.
  if (std::int64_t id = storage::SortedOrder::RecordOfPosition(position); id > 0) {
    return FILE_GETfl(*v.primary, id);
  }
  FILE_REGETf(*v.primary, position);
}

std::int64_t VIEW_RECORDS(View& view) {
  View::Impl& v = view.impl();
  if (!EnsureViewOpen(v)) return -1;
  if (!v.filter) {
    const std::int64_t all = RECORDS(*v.primary);
    return ERRCODE() == 0 ? all : -1;
  }
  bool allExact = false;
  const auto terms = storage::SearchTermsOf(v.primary->layout(), v.filter->root(), allExact);
  ClearError();
  if (!allExact || terms.empty()) return -1;
  FileState& state = storage::StateOf(*v.primary);
  if (!storage::RestoreDeferredKeys(state)) return -1;
  const std::vector<int> searched = storage::SearchFieldsInUse(state);
  // One folded text anywhere in a field with a search index, case ignored: the index alone
  // counts it (it holds the texts folded as UPPER() folds them).
  if (terms.size() == 1 && storage::AnsweredByIndex(searched, terms[0]) &&
      terms[0].kind == storage::SearchTerm::Kind::Contains && terms[0].folded &&
      SortFold(terms[0].text) == terms[0].text) {
    const std::int64_t found = state.engine->searchMatches(state, terms[0].field, terms[0].text);
    if (found >= 0) {
      ClearError();
      return found;
    }
    if (found == -2) return -1;
  }
  // The range of the view's key that the filter implies, read in the key's index.
  storage::Range range;
  if (v.order.key > 0 && state.formatVersion >= storage::kFormatVersion) {
    range = storage::RangeFromFilter(v.primary->declaration(), v.order.key, v.filter->root());
  }
  // A prefix or value of the key's own text: its range in the key's index alone counts it.
  const bool rangeOnly = terms.size() == 1 && range.hasLow && range.hasHigh &&
                         storage::RangeIsExact(v.primary->declaration(), v.order.key, terms[0]);
  std::vector<std::string> conditions, texts, blobs;
  for (const storage::SearchTerm& term : terms) {
    if (rangeOnly) break;
    std::string parameter;
    if (storage::AnsweredByIndex(searched, term)) {
      conditions.push_back(state.engine->textCondition(state, term.field, term.text, true, parameter));
      texts.push_back(std::move(parameter));
    }
    conditions.push_back(state.engine->exactCondition(state, term, parameter));
    texts.push_back(std::move(parameter));
  }
  if (v.order.key > 0) {
    const std::string column = storage::Quoted(state.schema.keys[static_cast<std::size_t>(v.order.key - 1)].column);
    if (range.hasLow) {
      conditions.push_back(column + (range.lowInclusive ? " >= ?" : " > ?"));
      blobs.push_back(range.low);
    }
    if (range.hasHigh) {
      conditions.push_back(column + (range.highInclusive ? " <= ?" : " < ?"));
      blobs.push_back(range.high);
    }
  }
  std::string sql = "SELECT count(*) FROM " + state.records;
  if (rangeOnly) {
    sql += state.engine->indexHint(state.schema.keys[static_cast<std::size_t>(v.order.key - 1)].index);
  }
  for (std::size_t i = 0; i < conditions.size(); ++i) sql += (i == 0 ? " WHERE " : " AND ") + conditions[i];
  storage::Connection& through = state.reader();
  storage::StatementUse count(through.statement(sql));
  if (!count) {
    storage::SetConnectionError(state, through);
    return -1;
  }
  int parameter = 1;
  for (const std::string& text : texts) count.bindText(parameter++, text);
  for (const std::string& blob : blobs) count.bindBlob(parameter++, blob);
  if (count.step() != storage::Step::Row) {
    storage::SetConnectionError(state, through);
    return -1;
  }
  ClearError();
  return count.columnInt(0);
}

std::string FILE_GET_PROPERTY(View& view, int property, int index) {
  View::Impl& v = view.impl();
  ClearError();
  switch (property) {
    case prop::ViewFileCount: return "1";
    // A view has one file, so an index other than 1 gives an empty text.
    case prop::ViewFile: return index == 1 ? std::to_string(v.primary->label()) : std::string();
    case prop::ViewOrder: return v.orderText;
    case prop::ViewFilter: return v.filterText;
    default: return FILE_GET_PROPERTY(*v.primary, property, index);
  }
}

// Order and filter belong to the view and ignore `index`; any other property is set on the file
// itself, and so holds outside the view too.
void FILE_SET_PROPERTY(View& view, int property, int index, std::string_view value) {
  View::Impl& v = view.impl();
  switch (property) {
    case prop::ViewOrder: return SetOrder(v, value);
    case prop::ViewFilter: return SetFilter(v, value);
    default: return FILE_SET_PROPERTY(*v.primary, property, index, value);
  }
}

}  // namespace qor

// The view manager's set-up, sort orders, named filters and release.
#include "views/view_manager.h"

#include <charconv>

#include "files/buffered_pair_list.h"
#include "files/file_manager.h"
#include "files/file_registry.h"
#include "files/related_files.h"
#include "platform/core/error_state.h"
#include "platform/core/text.h"
#include "platform/storage/file.h"
#include "platform/storage/view.h"
#include "views/heap_text.h"

namespace quillet {

namespace {

// Sort orders are copied as bytes; nothing looks a field up by number.
const qor::RecordLayout& SortOrderLayout() {
  static const qor::RecordLayout layout(sizeof(SortOrder));
  return layout;
}

// Named filters are found and kept in order by their ID (field 1).
const qor::RecordLayout& NamedFilterLayout() {
  static const qor::RecordLayout layout =
      qor::RecordLayout::Of<NamedFilter>().add("ID", &NamedFilter::ID).add("FILTER", &NamedFilter::FILTER);
  return layout;
}
// The minus sign asks for descending order on field 1, the ID. Lookups and insertions in
// SetNamedFilter share this key, since both depend on the same ordering.
const qor::QueueKey kDescendingId{-1};

// A count the runtime answers as text ("1"); 0 when it is not a number.
std::int64_t CountOf(const std::string& text) {
  // from_chars leaves the value untouched when it finds no number, so this 0 becomes the answer.
  std::int64_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

}  // namespace

// The call is qualified because overrides of derived classes are already out of reach in a base
// destructor. Teardown walks ORDER whenever it is set, so an adopted queue must still exist at
// this point.
ViewManager::~ViewManager() { ViewManager::Teardown(); }

FileManager* ViewManager::PrimaryManager() const { return PRIMARY != nullptr ? PRIMARY->ME : nullptr; }

void ViewManager::Setup(qor::View& view, RelatedFiles& primary, qor::Queue* orderQueue) {
  VIEW = &view;
  PRIMARY = &primary;
  if (orderQueue == nullptr) {
    ownOrder_ = SortOrder{};
    ORDER = qor::NEWqueue(SortOrderLayout(), &ownOrder_);
    DISPOSEORDER = 1;
  } else {
    ORDER = orderQueue;
    DISPOSEORDER = 0;
  }
  // This points at the queue's record buffer, not at a row: reading another row changes what it
  // shows, and a change made through it lasts only once WriteCurrentOrder has put it back. The
  // cast relies on SortOrder being the record's first member.
  current_ = static_cast<SortOrder*>(ORDER->buffer());
  PAGESIZE = 20;
  PAGESBEHIND = 2;
  PAGESAHEAD = 0;
  TIMEOUT = 60;
  // Comes last because it reaches the files through VIEW. OpenView calls it again before opening
  // the view.
  BindViewFiles();
}

int ViewManager::ViewFileCount() const {
  return VIEW != nullptr ? static_cast<int>(CountOf(qor::FILE_GET_PROPERTY(*VIEW, qor::prop::ViewFileCount))) : 0;
}

qor::File* ViewManager::ViewFileAt(int i) const {
  if (VIEW == nullptr) return nullptr;
  // The view names its files by number, in text form; FindFile turns that number into the file.
  return qor::FindFile(static_cast<std::int32_t>(CountOf(qor::FILE_GET_PROPERTY(*VIEW, qor::prop::ViewFile, i))));
}

void ViewManager::BindViewFiles() {
  const int files = ViewFileCount();
  for (int i = 1; i <= files; ++i) {
    qor::File* file = ViewFileAt(i);
    FileManager* manager = file != nullptr ? FindFileManager(*file) : nullptr;
    if (manager == nullptr) continue;  // nothing that could complete or report its open
    if (manager->EnsureOpen() != Outcome::Proceed) return;
  }
}

void ViewManager::WriteCurrentOrder() {
  if (ORDER != nullptr) qor::PUTqueue(*ORDER);
}

// Looks at the runtime's current error code, so it must directly follow the call it reports on.
// Without a primary manager the failure is not reported.
void ViewManager::RaiseOnFailure(std::uint16_t id) {
  if (qor::ERRCODE() == 0) return;
  if (FileManager* manager = PrimaryManager()) manager->RaiseError(id);
}

// Resetting the buffer does not release what the previous order refers to, because that order's
// own row still holds it. Only the SortOrder part is reset; fields that a derived record adds
// after it keep their values.
std::uint8_t ViewManager::AddKeyOrder(qor::Key* key) {
  if (ORDER == nullptr) return 0;
  *current_ = SortOrder{};
  current_->MAINKEY = key;
  current_->RANGELIST = new BufferedPairList;
  current_->RANGELIST->Setup();
  FileManager* manager = PrimaryManager();
  if (key != nullptr && manager != nullptr) current_->FREEELEMENT = manager->ComponentField(*key, 1);
  // The row must exist before SetOrderText runs, because that function stores its result with
  // WriteCurrentOrder.
  qor::ADDqueue(*ORDER);
  SetOrderText(key != nullptr && manager != nullptr ? manager->KeyOrderText(key, 1) : std::string());
  return static_cast<std::uint8_t>(qor::RECORDSqueue(*ORDER));
}

void ViewManager::DeclareRangeLimit(std::uint8_t kind,
                                    std::initializer_list<std::pair<qor::FieldRef, qor::FieldRef>> pairs) {
  if (ORDER == nullptr || qor::POINTERqueue(*ORDER) == 0 || current_->RANGELIST == nullptr) return;
  current_->RANGELIST->Setup();
  for (const auto& [left, right] : pairs) current_->RANGELIST->AppendPair(left, right);
  current_->LIMITTYPE = kind;
  if (kind == limit::Linked) current_->RANGELIST->SetBufferFromRight();
  // The pairs are reached through a pointer, but LIMITTYPE is part of the row and would be lost at
  // the next change of order without this.
  WriteCurrentOrder();
}

// With three orders and the second current, 0 selects the first, while 2 and 4 answer false. Only
// the buffer changes here: an open view keeps its old order and filter until SendOrder and
// ComposeFilter run.
bool ViewManager::SelectSortOrder(std::uint8_t order) {
  if (ORDER == nullptr) return false;
  const int wanted = order == 0 ? 1 : order;
  if (wanted == qor::POINTERqueue(*ORDER) || wanted > qor::RECORDSqueue(*ORDER)) return false;
  qor::GETqueueptr(*ORDER, wanted);
  return true;
}

void ViewManager::SetOrderText(std::string_view text) {
  if (ORDER == nullptr) return;
  // The old text is released before `text` is read, so `text` must not be a view of the current
  // order's own ORDER.
  FreeHeapText(current_->ORDER);
  // MakeHeapText would turn a blank text into a single blank, so a blank text skips it and ORDER
  // stays empty.
  if (!qor::Trim(text).empty()) current_->ORDER = MakeHeapText(text);
  WriteCurrentOrder();
}

void ViewManager::SetFilterText(std::string_view text) { SetNamedFilter(kStandardFilterId, text); }

void ViewManager::SetNamedFilter(std::string_view id, std::string_view filterText) {
  if (ORDER == nullptr || qor::POINTERqueue(*ORDER) == 0) return;
  if (current_->FILTER == nullptr) {
    // Every filter queue shares filter_ as its record buffer, so its content means something only
    // right after a read from the queue in question.
    current_->FILTER = qor::NEWqueue(NamedFilterLayout(), &filter_);
    // The new queue's pointer has to reach the row, or the next change of order would lose it.
    WriteCurrentOrder();
  }
  qor::Queue& filters = *current_->FILTER;
  filter_ = NamedFilter{};
  qor::StoreFixed(filter_.ID, sizeof filter_.ID, id);
  qor::GETqueuekey(filters, kDescendingId);
  const bool found = qor::ERRCODE() == 0;
  // From here the row still refers to released memory until it is deleted or overwritten below, so
  // nothing may read the queue in between. For the same reason `filterText` must not be a view of
  // the filter being replaced.
  if (found) FreeHeapText(filter_.FILTER);
  if (qor::Trim(filterText).empty()) {
    if (found) qor::DELETEqueue(filters);
    return;
  }
  filter_.FILTER = MakeHeapText(filterText);
  if (found) {
    qor::PUTqueue(filters);
  } else {
    // Inserting by key keeps the descending ids on which the lookup above and the order of the
    // composed filter depend.
    qor::ADDqueuekey(filters, kDescendingId);
  }
}

void ViewManager::Teardown() {
  if (ORDER == nullptr) return;
  for (int n = 1; n <= qor::RECORDSqueue(*ORDER); ++n) {
    qor::GETqueueptr(*ORDER, n);
    if (current_->RANGELIST != nullptr) {
      // The list's own Teardown runs before the delete, and the pointer is then cleared so that
      // the row written back no longer refers to it.
      current_->RANGELIST->Teardown();
      delete current_->RANGELIST;
      current_->RANGELIST = nullptr;
    }
    if (current_->FILTER != nullptr) {
      qor::Queue& filters = *current_->FILTER;
      for (int f = 1; f <= qor::RECORDSqueue(filters); ++f) {
        // Reading each row brings its text reference into filter_, where it is released; the rows
        // need no update because the whole queue goes next.
        qor::GETqueueptr(filters, f);
        FreeHeapText(filter_.FILTER);
      }
      qor::DISPOSEqueue(current_->FILTER);
    }
    FreeHeapText(current_->ORDER);
    current_->FREEELEMENT = qor::FieldRef();
    // An adopted queue outlives this call, so its rows must not keep references to what was just
    // released.
    qor::PUTqueue(*ORDER);
  }
  if (DISPOSEORDER != 0) {
    qor::DISPOSEqueue(ORDER);
    // With current_ null, methods such as RefreshRange, SendOrder and ComposedFilterText return
    // early. For an adopted queue it keeps pointing at that queue's buffer.
    current_ = nullptr;
    DISPOSEORDER = 0;
  }
}

}  // namespace quillet

// The browse list's set-up, sort orders, columns, cell editors and release.
#include "browse/browse_list.h"
#include "browse/browse_query.h"
#include "browse/cell_editor.h"
#include "browse/thumb_base.h"
#include "windows/popup_menu.h"
#include "windows/window_controller.h"

namespace quillet {

namespace {

// Sort orders are copied as bytes; nothing looks a field up by number.
const qor::RecordLayout& SortLayout() {
  static const qor::RecordLayout layout(sizeof(BrowseSortOrder));
  return layout;
}

// Cell editors are kept in column order (field 1).
const qor::RecordLayout& EditListLayout() {
  static const qor::RecordLayout layout = qor::RecordLayout::Of<EditListEntry>()
                                              .add("FIELD", &EditListEntry::FIELD)
                                              .add("FREEUP", &EditListEntry::FREEUP)
                                              .add("CONTROL", &EditListEntry::CONTROL);
  return layout;
}
const qor::QueueKey kByColumn{1};

}  // namespace

// A derived class's Teardown is not reached from a base destructor, so such a class has to release
// its own things earlier.
BrowseList::~BrowseList() { BrowseList::Teardown(); }

void BrowseList::Setup(qor::ControlId list, std::int32_t positionLength, char* positionField, WindowController& window,
                       RelatedFiles& primary, qor::Queue& listQueue, qor::View& view) {
  WINDOW = &window;
  LISTCONTROL = list;
  LISTQUEUE = &listQueue;
  // A null field or a length of zero or less gives an empty span, so a negative length cannot turn
  // into a huge size.
  VIEWPOSITION = std::span<char>(
      positionField, positionField != nullptr && positionLength > 0 ? static_cast<std::size_t>(positionLength) : 0);
  const auto* record = static_cast<const char*>(listQueue.buffer());
  const std::uint32_t recordSize = listQueue.layout().recordSize();
  const auto address = [](const char* p) { return reinterpret_cast<std::uintptr_t>(p); };
  // True only when the whole field lies inside the record. With a 60-byte record at address 1000,
  // an 8-byte field at 1052 ends at 1060 and passes, while one at 1053 does not. Integers are
  // compared because C++ gives no dependable order to pointers into unrelated objects.
  positionInRecord_ = !VIEWPOSITION.empty() && address(VIEWPOSITION.data()) >= address(record) &&
                      address(VIEWPOSITION.data()) + VIEWPOSITION.size() <= address(record) + recordSize;
  sortEntry_ = BrowseSortOrder{};
  sort_ = &sortEntry_;
  // The queue uses sortEntry_ as its record buffer, so a fetch overwrites it and a change to it
  // reaches the queue only through WriteCurrentSort.
  SORT = qor::NEWqueue(SortLayout(), &sortEntry_);
  FIELDS = new FieldPairList;
  FIELDS->Setup();
  POPUP = new PopupMenu;
  EDITLIST = qor::NEWqueue(EditListLayout(), &editEntry_);
  RETAINROW = 1;
  POPUP->Setup();
  // SORT must exist by now, as the view manager takes it for its order queue. Registration comes
  // last, when the members above are set.
  ViewManager::Setup(view, primary, SORT);
  window.AddBrowse(this);
}

void BrowseList::SetSelecting(bool selecting) { SELECTING = selecting ? 1 : 0; }

void BrowseList::WriteCurrentSort() {
  if (SORT != nullptr) qor::PUTqueue(*SORT);
}

std::uint8_t BrowseList::DefineSortOrder(ThumbBase* thumb, qor::Key* key) {
  if (SORT == nullptr) return 0;
  // Starts from a blank buffer, or the new sort order would carry over the previous one's locator.
  // The thumb and reset list are filled in after AddKeyOrder, so they need the write that follows.
  sortEntry_ = BrowseSortOrder{};
  const std::uint8_t number = AddKeyOrder(key);
  sortEntry_.THUMB = thumb;
  sortEntry_.RESETS = new FieldPairList;
  sortEntry_.RESETS->Setup();
  WriteCurrentSort();
  return number;
}

void BrowseList::SetSortLocator(LocatorBase* locator) {
  // Pointer 0 means that no sort order is current, which leaves no record to write the locator to.
  if (SORT == nullptr || qor::POINTERqueue(*SORT) == 0) return;
  sortEntry_.LOCATOR = locator;
  WriteCurrentSort();
}

void BrowseList::BindColumn(char* recordField, std::uint32_t recordLength, char* queueField,
                            std::uint32_t queueLength) {
  if (FIELDS == nullptr) return;
  FIELDS->AppendPair(qor::FieldRef(qor::FieldType::FixedText, recordField, recordLength),
                     qor::FieldRef(qor::FieldType::FixedText, queueField, queueLength));
}

void BrowseList::BindLongColumn(qor::FieldRef recordField, qor::FieldRef queueField) {
  if (FIELDS == nullptr) return;
  FIELDS->AppendPair(recordField, queueField);
}

void BrowseList::RegisterCellEditor(CellEditor* editor, std::int32_t column, bool freeUp) {
  if (EDITLIST == nullptr) return;
  editEntry_ = EditListEntry{column, static_cast<std::uint8_t>(freeUp ? 1 : 0), editor};
  qor::ADDqueuekey(*EDITLIST, kByColumn);
}

void BrowseList::Teardown() {
  if (SORT != nullptr) {
    for (int n = 1; n <= qor::RECORDSqueue(*SORT); ++n) {
      qor::GETqueueptr(*SORT, n);
      if (sortEntry_.THUMB != nullptr) sortEntry_.THUMB->Teardown();
      if (sortEntry_.RESETS != nullptr) {
        sortEntry_.RESETS->Teardown();
        delete sortEntry_.RESETS;
        // Cleared here and written back below, so that the queue's record does not keep a pointer
        // to the freed list.
        sortEntry_.RESETS = nullptr;
      }
      WriteCurrentSort();
    }
    // Runs before SORT is disposed of, since ORDER is the same queue; ORDER is cleared afterwards
    // for the same reason.
    ViewManager::Teardown();
    qor::DISPOSEqueue(SORT);
    ORDER = nullptr;
  }
  if (FIELDS != nullptr) {
    FIELDS->Teardown();
    delete FIELDS;
    FIELDS = nullptr;
  }
  if (POPUP != nullptr) {
    POPUP->Teardown();
    delete POPUP;
    POPUP = nullptr;
  }
  if (QUERY != nullptr) {
    // Released but not deleted: BrowseQuery's destructor is protected, so its storage is freed
    // elsewhere.
    QUERY->Release();
    QUERY = nullptr;
  }
  if (EDITLIST != nullptr) {
    for (int n = 1; n <= qor::RECORDSqueue(*EDITLIST); ++n) {
      qor::GETqueueptr(*EDITLIST, n);
      if (editEntry_.FREEUP != 0) {
        delete editEntry_.CONTROL;
        editEntry_.CONTROL = nullptr;
        qor::PUTqueue(*EDITLIST);
      }
    }
    qor::DISPOSEqueue(EDITLIST);
  }
}

}  // namespace quillet

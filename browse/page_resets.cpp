// Resets of the page: sort-order switches, range and reset-field changes, relocation at
// a key value or a file's record, the thumb's bounds, and the refresh after an update.
#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "browse/browse_list.h"
#include "browse/locator_base.h"
#include "browse/thumb_base.h"
#include "browse/wait_cursor.h"
#include "files/file_manager.h"
#include "platform/storage/file_services.h"
#include "platform/storage/view.h"
#include "platform/ui/controls.h"
#include "platform/ui/events.h"
#include "platform/ui/properties.h"
#include "windows/window_controller.h"

namespace quillet {

std::int32_t BrowseList::NavigationRequest() const {
  return WINDOW != nullptr && WINDOW->VCRREQUEST != nullptr ? *WINDOW->VCRREQUEST : navigation::None;
}

bool BrowseList::RefreshRange() {
  const int visible = VisibleRows();
  if (visible != LASTITEMS) {
    if (FILELOADED != 0) {
      LASTITEMS = std::numeric_limits<std::int32_t>::max();
    } else {
      LASTITEMS = visible;
      LOADPENDING = 1;
      return true;
    }
  }
  if (ViewManager::RefreshRange() || (SORT != nullptr && sort_->RESETS != nullptr && !sort_->RESETS->Matches())) {
    LOADPENDING = 1;
    return true;
  }
  return false;
}

bool BrowseList::SwitchSortOrder(std::uint8_t order, bool force) {
  if (SORT == nullptr || LISTQUEUE == nullptr) return false;
  bool rebuilt = false;
  if (SelectSortOrder(order)) {
    if (sort_->LOCATOR != nullptr) sort_->LOCATOR->SyncToRow();
    rebuilt = true;
  }
  const bool rangeChanged = RefreshRange();
  if (rangeChanged || rebuilt || force || LOADED == 0 || LOADPENDING != 0) {
    SnapshotResetFields();
    SendOrder();
    ComposeFilter();
    if ((SELECTING != 0 || STARTATCURRENT != 0) && LOADED == 0) {
      // The first page starts at the key value already in the record buffer.
      Reposition(FreeComponentPosition());
      RefillPage(RefillMode::FromViewPosition);
    } else if (const int count = qor::RECORDSqueue(*LISTQUEUE); count > 0) {
      // The selected row's record is the one to select again. Its position is read from
      // that row, not from the list queue's buffer: whatever reads the rows (the status
      // line, column fitting) leaves another row there.
      OpenView();
      qor::FILE_RESETf(*VIEW, RowPosition(std::clamp(CURRENTCHOICE, 1, count)));
      RefillPage(RefillMode::FromViewPosition);
    } else {
      RefillPage(RefillMode::AroundSelection);
    }
    if (LOADPENDING == 0) {
      PostSelection();
      RecomputeThumbBounds();
      rebuilt = true;
    }
  }
  CopyRowToRecord();
  return rebuilt;
}

bool BrowseList::ReapplySort(bool force) {
  if (SORT == nullptr) return false;
  return SwitchSortOrder(static_cast<std::uint8_t>(qor::POINTERqueue(*SORT)), force);
}

void BrowseList::RelocateFromFile() {
  if (VIEW == nullptr) return;
  OpenView();
  qor::VIEW_RESETvf(*VIEW, VIEW->primary());  // a file without a current record reads from where the view stood
  RefillPage(RefillMode::FromViewPosition);
}

void BrowseList::RelocateFromBuffer() {
  if (SORT == nullptr) return;
  FileManager* manager = PrimaryManager();
  int components = 1;
  if (sort_->VIEWORDER.MAINKEY != nullptr && manager != nullptr) {
    components = manager->ComponentCount(*sort_->VIEWORDER.MAINKEY);
  }
  Reposition(static_cast<std::uint8_t>(components));
  RefillPage(RefillMode::FromViewPosition);
  RefreshControls();
}

void BrowseList::RecomputeThumbBounds() {
  if (SORT == nullptr || LISTQUEUE == nullptr || sort_->THUMB == nullptr || !sort_->THUMB->NeedsBounds()) return;
  // The whole result fits on the page: the thumb is not shown.
  if (ALLOWUNFILLED == 0 && VisibleRows() > qor::RECORDSqueue(*LISTQUEUE)) return;
  WaitCursor wait;
  qor::FieldRef free = sort_->VIEWORDER.FREEELEMENT;
  SizeReadAhead(1);  // one record at each end, not a page of them (on a cold file, a disk read each)
  RepositionAtStart();
  if (ReadPrevious() != Outcome::Proceed) return;  // the last record of the view
  std::vector<std::byte> highBytes(free.size());
  if (!free.empty()) std::memcpy(highBytes.data(), free.address(), free.size());
  const qor::FieldRef high(free.type(), highBytes.data(), free.size());
  RepositionAtStart();
  if (ReadNext() != Outcome::Proceed) return;  // the first record
  sort_->THUMB->SetBounds(free, high);
}

void BrowseList::RefreshAfterAction(RequestCode& request, ResponseCode response) {
  if (LISTQUEUE == nullptr || VIEW == nullptr) return;
  if (response == ResponseCode::Completed) {
    qor::FILE_FLUSH(*VIEW);
    if (request == RequestCode::Delete) {
      const int count = qor::RECORDSqueue(*LISTQUEUE);
      if (count > 0) {
        qor::GETqueueptr(*LISTQUEUE, CURRENTCHOICE >= 1 && CURRENTCHOICE <= count ? CURRENTCHOICE : count);
        qor::DELETEqueue(*LISTQUEUE);
      }
      RefillPage(RefillMode::AroundSelection);
    } else if (request == RequestCode::Insert || request == RequestCode::Change) {
      RelocateFromFile();  // the page is rebuilt around the inserted or changed record
    } else {
      RefillPage(RefillMode::AroundSelection);
    }
  } else {
    RefillPage(RefillMode::AroundSelection);
  }

  const std::int32_t next = NavigationRequest();
  if (next == navigation::InsertAnother || (next == navigation::Next && request == RequestCode::Insert)) {
    request = RequestCode::Insert;
    qor::File& primary = VIEW->primary();
    qor::FILE_GETfl(primary, 0);  // no current record
    qor::FILE_CLEAR(primary);
  } else {
    ScrollByToolbar(next);
  }
  if (next == navigation::None) {
    RecomputeThumbBounds();
    RefreshControls();
    PostSelection();
    qor::SELECT(LISTCONTROL);
  }
}

int BrowseList::RowCount() {
  const int count = LISTQUEUE != nullptr ? qor::RECORDSqueue(*LISTQUEUE) : 0;
  if (SORT != nullptr && sort_->LOCATOR != nullptr) sort_->LOCATOR->EnableEntry(count > 0);
  if (count == 0) CURRENTCHOICE = 0;
  return count;
}

void BrowseList::PostSelection() {
  qor::SetPropV(qor::prop::Selection, LISTCONTROL, CURRENTCHOICE);
  qor::POST(qor::event::NewSelection, LISTCONTROL);
}

void BrowseList::SnapshotResetFields() {
  if (SORT != nullptr && sort_->RESETS != nullptr) sort_->RESETS->SetRightFromLeft();
}

void BrowseList::RestoreResetFields() {
  if (SORT != nullptr && sort_->RESETS != nullptr) sort_->RESETS->SetLeftFromRight();
}

}  // namespace quillet

// Keeping the record buffer, the list box and its buttons and scroll bar in step with
// the selected row.
#include "browse/browse_list.h"
#include "browse/locator_base.h"
#include "browse/thumb_base.h"
#include "errors/error_ids.h"
#include "files/file_manager.h"
#include "files/related_files.h"
#include "platform/core/error_state.h"
#include "platform/storage/view.h"
#include "platform/ui/controls.h"
#include "platform/ui/events.h"
#include "platform/ui/properties.h"
#include "windows/toolbar.h"
#include "windows/window_controller.h"

namespace quillet {

void BrowseList::CopyRowToRecord() {
  if (LISTQUEUE == nullptr || FIELDS == nullptr) return;
  if (qor::RECORDSqueue(*LISTQUEUE) == 0) {
    FIELDS->BlankLeft();
    return;
  }
  // Fetching the row fills the list queue's buffer, which the field pairs copy from. If
  // CURRENTCHOICE names no row, the fetch fails and the record fields keep their values.
  qor::GETqueueptr(*LISTQUEUE, CURRENTCHOICE);
  if (qor::ERRCODE() == 0) FIELDS->SetLeftFromRight();
}

// The list box decides which row counts, and CURRENTCHOICE is brought in line with it.
// TakeSelectedRecordForChange reads the outcome from ERRCODE, so nothing that changes it may
// follow the reread.
void BrowseList::RereadSelectedRecord() {
  if (LISTQUEUE == nullptr || VIEW == nullptr || qor::RECORDSqueue(*LISTQUEUE) == 0) return;
  CURRENTCHOICE = static_cast<std::int32_t>(qor::GetPropV(qor::prop::Selection, LISTCONTROL));
  qor::GETqueueptr(*LISTQUEUE, CURRENTCHOICE);
  if (qor::ERRCODE() != 0) return;  // no row selected in the list box
  qor::FILE_WATCH(*VIEW);
  // BufferPosition reads the list queue's buffer, so it names the selected record only because
  // that row was fetched just before.
  qor::FILE_REGETf(*VIEW, BufferPosition());
}

bool BrowseList::TakeSelectedRecordForChange() {
  RereadSelectedRecord();
  if (qor::ERRCODE() == 0) return true;
  // Only a record that no longer exists gets a message here; other errors just answer false.
  if (qor::ERRCODE() == qor::err::NoRecord && PRIMARY != nullptr && PRIMARY->ME != nullptr) {
    PRIMARY->ME->RaiseError(error_id::kDeletedElsewhere);
  }
  return false;
}

void BrowseList::RefreshControls() {
  if (SORT != nullptr && sort_->LOCATOR != nullptr) sort_->LOCATOR->RefreshDisplay();
  // RowCount sets CURRENTCHOICE to 0 on an empty list, so it has to run before the selection is
  // written to the list box at the end.
  const bool hasRows = RowCount() != 0;
  for (const qor::ControlId control : {CHANGECONTROL, DELETECONTROL, PRINTCONTROL}) {
    if (control == 0) continue;
    if (hasRows) {
      qor::ENABLE(control);
    } else {
      qor::DISABLE(control);
    }
  }
  if (SELECTCONTROL != 0) {
    if (SELECTING != 0) {
      if (hasRows && WINDOW != nullptr && WINDOW->REQUEST == RequestCode::Select) {
        qor::ENABLE(SELECTCONTROL);
        qor::SetPropV(qor::prop::DefaultButton, SELECTCONTROL, 1);
      } else {
        qor::DISABLE(SELECTCONTROL);
      }
    } else if (HIDESELECT != 0) {
      qor::DISABLE(SELECTCONTROL);
      qor::HIDE(SELECTCONTROL);
    }
  }
  PlaceThumb();
  if (TOOLBAR != nullptr) TOOLBAR->ShowTargetButtons();
  qor::DISPLAY(LISTCONTROL);
  qor::SetPropV(qor::prop::Selection, LISTCONTROL, CURRENTCHOICE);
}

void BrowseList::PlaceThumb() {
  const int count = LISTQUEUE != nullptr ? qor::RECORDSqueue(*LISTQUEUE) : 0;
  if (HASTHUMB == 0 || count < VisibleRows()) {
    qor::SetPropV(qor::prop::VScroll, LISTCONTROL, 0);
    return;
  }
  qor::SetPropV(qor::prop::VScroll, LISTCONTROL, 1);
  if (SORT == nullptr || sort_->THUMB == nullptr || sort_->VIEWORDER.FREEELEMENT.empty()) {
    PlaceThumbByRow();
    return;
  }
  if (LOADED == 0 || LOADPENDING != 0) return;
  // The thumb takes its value from the record's key field, so the selected row is copied there
  // first, over whatever the record fields held.
  CopyRowToRecord();
  qor::SetPropV(qor::prop::ThumbPosition, LISTCONTROL, sort_->THUMB->PercentFor(sort_->VIEWORDER.FREEELEMENT));
}

// A fully loaded list gives a true proportion: row 3 of 12 is 300 / 12 = 25. A paged list stays at
// 50 unless the last load fell short and the selection is on the edge row. With 20 visible rows, a
// page down that finds 5 leaves ITEMSTOFILL at 15; the selection moves from row 8 to 20, the last,
// and the thumb goes to 100.
void BrowseList::PlaceThumbByRow() {
  const int count = LISTQUEUE != nullptr ? qor::RECORDSqueue(*LISTQUEUE) : 0;
  int position = 50;
  if (FILELOADED != 0) {
    position = count > 0 ? CURRENTCHOICE * 100 / count : 0;
  } else if (ITEMSTOFILL != 0) {
    // The last load ran into an end of the data.
    const bool downwards = CURRENTEVENT == qor::event::ScrollDown || CURRENTEVENT == qor::event::PageDown ||
                           CURRENTEVENT == qor::event::ScrollBottom;
    if (downwards) {
      if (CURRENTCHOICE == count) position = 100;
    } else if (CURRENTCHOICE == 1) {
      position = 0;
    }
  }
  qor::SetPropV(qor::prop::ThumbPosition, LISTCONTROL, position);
}

}  // namespace quillet

// Scrolling and navigation: moving the selection within the loaded rows and reading the
// next row or page from the view when it would leave them.
#include <algorithm>

#include "browse/browse_list.h"
#include "browse/locator_base.h"
#include "browse/thumb_base.h"
#include "platform/ui/events.h"
#include "platform/ui/properties.h"
#include "windows/window_controller.h"

namespace quillet {

namespace {

// What follows a read in either direction: at the end of the data the reset fields get
// back their saved values; after a read error the window is asked to close.
Outcome AfterRead(BrowseList& list, Outcome read) {
  if (read == Outcome::Notified) list.RestoreResetFields();
  if (read == Outcome::Halt) qor::POST(qor::event::CloseWindow);
  return read;
}

}  // namespace

Outcome BrowseList::ReadNext() { return AfterRead(*this, ViewManager::ReadNext()); }

Outcome BrowseList::ReadPrevious() { return AfterRead(*this, ViewManager::ReadPrevious()); }

void BrowseList::ScrollByEvent(int event) {
  if (event == 0) event = qor::EVENT();
  if (LISTQUEUE == nullptr || qor::RECORDSqueue(*LISTQUEUE) == 0) return;
  switch (event) {
    case qor::event::ScrollUp:
    case qor::event::ScrollDown: StepOneRow(event); break;
    case qor::event::PageUp:
    case qor::event::PageDown: StepOnePage(event); break;
    case qor::event::ScrollTop:
    case qor::event::ScrollBottom: JumpToEnd(event); break;
    default: return;  // not a scroll request: nothing moved
  }
  SyncAfterMove();
}

void BrowseList::StepOneRow(int event) {
  CURRENTEVENT = event;
  const int count = qor::RECORDSqueue(*LISTQUEUE);
  if (event == qor::event::ScrollUp && CURRENTCHOICE > 1) {
    --CURRENTCHOICE;
    return;
  }
  if (event == qor::event::ScrollDown && CURRENTCHOICE < count) {
    ++CURRENTCHOICE;
    return;
  }
  // At the edge of the loaded rows.
  if (FILELOADED != 0) return;
  ITEMSTOFILL = 1;
  if (event == qor::event::ScrollUp) {
    LoadRows(LoadDirection::Up);
  } else {
    LoadRows(LoadDirection::Down);
    // The selection stays on the edge row, which now holds the new record (also when
    // the page was short and grew instead of dropping its first row).
    CURRENTCHOICE = qor::RECORDSqueue(*LISTQUEUE);
  }
}

void BrowseList::StepOnePage(int event) {
  CURRENTEVENT = event;
  int step = VisibleRows();
  if (FILELOADED == 0) {
    ITEMSTOFILL = step;
    LoadRows(event == qor::event::PageUp ? LoadDirection::Up : LoadDirection::Down);
    step = ITEMSTOFILL;  // the rows that were not available move the selection instead
  }
  if (event == qor::event::PageUp) {
    CURRENTCHOICE = std::max(CURRENTCHOICE - step, 1);
  } else {
    CURRENTCHOICE = std::min(CURRENTCHOICE + step, qor::RECORDSqueue(*LISTQUEUE));
  }
}

void BrowseList::JumpToEnd(int event) {
  CURRENTEVENT = event;
  if (FILELOADED == 0) {
    qor::FREEqueue(*LISTQUEUE);
    RepositionAtStart();
    ITEMSTOFILL = VisibleRows();
    // Reading backwards from the start of the view gives the last records first.
    LoadRows(event == qor::event::ScrollTop ? LoadDirection::Down : LoadDirection::Up);
  }
  CURRENTCHOICE = event == qor::event::ScrollTop ? 1 : qor::RECORDSqueue(*LISTQUEUE);
}

void BrowseList::SyncAfterMove() {
  PostSelection();
  if (SORT == nullptr) return;
  if (sort_->LOCATOR != nullptr) sort_->LOCATOR->SyncToRow();
  if (sort_->THUMB == nullptr) PlaceThumbByRow();
}

void BrowseList::FollowThumbDrag() {
  const int position = static_cast<int>(qor::GetPropV(qor::prop::ThumbPosition, LISTCONTROL));
  if (position <= 1) {
    qor::POST(qor::event::ScrollTop, LISTCONTROL);
    return;
  }
  if (position >= 100) {
    qor::POST(qor::event::ScrollBottom, LISTCONTROL);
    return;
  }
  if (SORT != nullptr && !sort_->VIEWORDER.FREEELEMENT.empty() && sort_->THUMB != nullptr) {
    // The page is rebuilt at the record whose key is nearest the value the position
    // stands for.
    sort_->VIEWORDER.FREEELEMENT.assignText(sort_->THUMB->ValueAt(static_cast<std::uint8_t>(position)));
    RelocateFromBuffer();
    return;
  }
  if (FILELOADED != 0) {
    const int count = LISTQUEUE != nullptr ? qor::RECORDSqueue(*LISTQUEUE) : 0;
    // Rounded to the nearest row, and never outside the rows.
    CURRENTCHOICE = count == 0 ? 0 : std::clamp((position * count + 50) / 100, 1, count);
    SyncAfterMove();
    return;
  }
  if (position < 50) qor::POST(qor::event::PageUp, LISTCONTROL);
  if (position > 50) qor::POST(qor::event::PageDown, LISTCONTROL);
}

void BrowseList::ScrollByToolbar(std::int32_t request) {
  int event = 0;
  switch (request) {
    case navigation::Last: event = qor::event::ScrollBottom; break;
    case navigation::First: event = qor::event::ScrollTop; break;
    case navigation::PageDown: event = qor::event::PageDown; break;
    case navigation::PageUp: event = qor::event::PageUp; break;
    case navigation::Next: event = qor::event::ScrollDown; break;
    case navigation::Previous: event = qor::event::ScrollUp; break;
    default: return;
  }
  ScrollByEvent(event);
  if (WINDOW != nullptr) {
    WINDOW->Refresh(0);
    WINDOW->RedrawBrowses();
  }
}

}  // namespace quillet

// The browse list's reaction to the events of its window: the list box's own events,
// the accepted buttons that act on the selected row, the alert keys of the list box
// and the new selection that keeps the record buffer on the selected row.
#include <string>
#include <utility>
#include <vector>

#include "browse/browse_list.h"
#include "browse/browse_query.h"
#include "browse/locator_base.h"
#include "platform/core/queue.h"
#include "platform/ui/controls.h"
#include "platform/ui/events.h"
#include "platform/ui/properties.h"
#include "windows/popup_menu.h"
#include "windows/window_controller.h"

namespace quillet {
namespace {

constexpr const char* kToolboxTitle = "Browse Actions";

int Rows(const qor::Queue* queue) { return queue ? qor::RECORDSqueue(*queue) : 0; }

}  // namespace

void BrowseList::ProcessEvent() {
  const int event = qor::EVENT();
  if (LISTCONTROL != 0 && qor::FIELD() == LISTCONTROL) {
    switch (event) {
      case qor::event::ScrollUp:
      case qor::event::ScrollDown:
      case qor::event::PageUp:
      case qor::event::PageDown:
      case qor::event::ScrollTop:
      case qor::event::ScrollBottom: ScrollByEvent(0); break;
      case qor::event::ScrollDrag: FollowThumbDrag(); break;
      case qor::event::AlertKey: ProcessKey(); break;
      case qor::event::NewSelection: FollowSelection(); break;
      case qor::event::ListEvent9: RunExampleQuery(); break;
      default: break;
    }
  }

  if (const qor::ControlId accepted = qor::ACCEPTED(); accepted != 0) {
    if (accepted == DELETECONTROL || accepted == CHANGECONTROL || accepted == INSERTCONTROL) {
      if (WINDOW) WINDOW->RedrawBrowses();
      RequestRecordAction(accepted == DELETECONTROL   ? RequestCode::Delete
                          : accepted == CHANGECONTROL ? RequestCode::Change
                                                      : RequestCode::Insert);
    } else if (accepted == SELECTCONTROL) {
      if (WINDOW) WINDOW->RESPONSE = ResponseCode::Completed;
      qor::POST(qor::event::CloseWindow);
    } else if (accepted == PRINTCONTROL) {
      RereadSelectedRecord();
      if (WINDOW) WINDOW->ExecuteOther(PRINTPROCEDURE, RequestCode::Print);
    } else if (accepted == QUERYCONTROL) {
      RunExampleQuery();
    } else if (accepted == TOOLCONTROL) {
      if (POPUP) POPUP->OpenToolbox(kToolboxTitle);
    } else {
      HandleLocatorAccepted();
    }
  }

  // A selecting window closes with the selected record in the record buffer.
  if (event == qor::event::CloseWindow && WINDOW && WINDOW->RESPONSE == ResponseCode::Completed && SELECTING) {
    CopyRowToRecord();
  }
}

bool BrowseList::ProcessKey() {
  const int code = qor::KEYCODE();

  // Every handled key leaves the controls and the selection up to date.
  const auto handled = [this] {
    RefreshControls();
    PostSelection();
    return true;
  };
  // A button pressed by its key; a key whose button the list does not have is not taken.
  const auto press = [](qor::ControlId button) {
    if (button == 0) return false;
    qor::POST(qor::event::Accepted, button);
    return true;
  };
  const auto change = [&] {
    if (!press(CHANGECONTROL)) return false;
    CopyRowToRecord();
    return handled();
  };
  // The locator's turn: true when it took the key.
  const auto locate = [&] {
    LocatorBase* locator = sort_ ? sort_->LOCATOR : nullptr;
    if (locator == nullptr) return false;
    if (locator->OnKey()) {
      Reposition(FreeComponentPosition());
      RefillPage(RefillMode::FromViewPosition);
      return handled();
    }
    return Rows(LISTQUEUE) > 0 ? handled() : false;
  };

  if (code == qor::key::MouseRightUp) {
    // The new-selection event that follows opens the popup menu (FollowSelection).
    if (const auto row = static_cast<std::int32_t>(qor::GetPropV(qor::prop::MouseRow, LISTCONTROL)); row > 0) {
      CURRENTCHOICE = row;
    }
    PostSelection();
    return false;
  }

  if (Rows(LISTQUEUE) > 0) {
    switch (code) {
      case qor::key::Insert: return press(INSERTCONTROL) && handled();
      case qor::key::Delete: return press(DELETECONTROL) && handled();
      case qor::key::CtrlEnter: return change();
      case qor::key::MouseDouble:
        if (SELECTING) return press(SELECTCONTROL) && handled();
        return change();
      default: return locate();
    }
  }

  if (locate()) return true;
  if (code == qor::key::Insert) return press(INSERTCONTROL) && handled();
  return false;
}

void BrowseList::HandleLocatorAccepted() {
  LocatorBase* locator = sort_ ? sort_->LOCATOR : nullptr;
  if (locator == nullptr) return;
  const qor::ControlId entry = locator->EntryControl();
  if (entry == 0 || qor::ACCEPTED() != entry || !locator->EntryAccepted()) return;
  Reposition(FreeComponentPosition());
  qor::SELECT(LISTCONTROL);
  RefillPage(RefillMode::FromViewPosition);
  locator->Rewind();
  RefreshControls();
}

void BrowseList::FollowSelection() {
  if (const int rows = Rows(LISTQUEUE); rows > 0) {
    const int selected = qor::CHOICE(LISTCONTROL);
    if (selected >= 1 && selected <= rows) CURRENTCHOICE = selected;
    LASTCHOICE = CURRENTCHOICE;
  }
  CopyRowToRecord();
  if (qor::KEYCODE() == qor::key::MouseRightUp) {
    // The right click is spent on this menu: left standing, the key code would open the
    // menu again at the next new selection that no key causes (a wheel turn, a drag).
    qor::SETKEYCODE(0);
    if (POPUP) POPUP->Choose(0, 0);
  } else if (WINDOW) {
    WINDOW->Refresh(0);
  }
  // An open toolbox follows the buttons that the refresh enabled or disabled.
  if (POPUP) POPUP->RefreshToolbox();
}

void BrowseList::RunExampleQuery() {
  if (QUERY == nullptr || SORT == nullptr || QUERY->Ask(1) == 0) return;
  const std::string filter = QUERY->BuildFilterText();
  // Each sort order's query filter as it was, to go back to when the view refuses the new
  // one (the list then stays as it was, under the filter it had) or its reading is cancelled.
  std::vector<std::pair<std::uint8_t, std::string>> before;
  const auto install = [&] {
    before.emplace_back(static_cast<std::uint8_t>(qor::POINTERqueue(*SORT)), NamedFilterText(kQueryFilterId));
    SetNamedFilter(kQueryFilterId, filter);
  };
  const auto remembered = static_cast<std::uint8_t>(qor::POINTERqueue(*SORT));
  if (QUERYSHARED) {
    const int orders = qor::RECORDSqueue(*SORT);
    for (int order = 1; order <= orders; ++order) {
      SelectSortOrder(static_cast<std::uint8_t>(order));
      install();
    }
    SelectSortOrder(remembered);
  } else {
    install();
  }
  const auto restore = [&] {
    for (const auto& [order, text] : before) {
      SelectSortOrder(order);
      SetNamedFilter(kQueryFilterId, text);
    }
    SelectSortOrder(remembered);
    ComposeFilter();
  };
  ComposeFilter();
  if (FilterRefused()) {
    restore();
    return;
  }
  ForgetCancelledRead();
  ReapplySort(true);
  if (!ReadCancelled()) return;
  // The person stopped the search (Esc while it read): the list shows again what it
  // showed before, under the filter it had.
  ForgetCancelledRead();
  restore();
  ReapplySort(true);
}

}  // namespace quillet

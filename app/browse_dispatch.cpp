// What the browse window adds to the window controller's dispatch: the keys a desktop
// user tries (Esc closes the window as "Close" does; Ctrl+C, or "Copy" on the list's
// popup menu, copies the selected row to the clipboard) and the status line, whose
// record count starts once the window is open and the first page shown; other stations'
// changes, and F5, read the page again.
#include <string>

#include "app/browse_procedure.h"
#include "app/data_file.h"
#include "platform/core/queue.h"
#include "platform/ui/desktop.h"
#include "platform/ui/events.h"
#include "platform/ui/properties.h"
#include "platform/ui/threads.h"
#include "resources/window_resources.h"
#include "windows/popup_menu.h"

namespace quillet {

namespace {

constexpr int kCopyKey = qor::key::Ctrl + 'C';
// Alert slots: the window's first for Esc; on the list one below those the browse list
// arms for itself (249 and up).
constexpr int kEscSlot = 1;
constexpr int kRereadSlot = 2;
constexpr int kCopySlot = 248;

}  // namespace

void BrowseDataFileProcedure::ArmDesktopKeys() {
  qor::SetPropV(qor::prop::AlertKey, 0, qor::key::Esc, kEscSlot);
  qor::SetPropV(qor::prop::AlertKey, 0, kRereadKey, kRereadSlot);
  qor::SetPropV(qor::prop::AlertKey, browse_window::List, kCopyKey, kCopySlot);
  if (PopupMenu* menu = browseList.POPUP; menu != nullptr) {
    const std::string copy = menu->AppendNamedItem("Copy", "&Copy\tCtrl+C");
    menu->BindItemEvent(copy, kCopyRowEvent, browse_window::List);
  }
}

void BrowseDataFileProcedure::CopySelectedRow() {
  const int rows = qor::RECORDSqueue(listQueue);
  const int selected = browseList.CURRENTCHOICE;
  if (rows == 0 || selected < 1 || selected > rows) return;
  qor::GETqueueptr(listQueue, selected);
  std::string text;
  const int columns = ColumnCount();
  for (int column = 1; column <= columns; ++column) {
    if (column > 1) text += '\t';
    text += ShownCell(column);
  }
  qor::SETCLIPBOARD(text);
}

Outcome BrowseDataFileProcedure::DataBrowseWindow::Dispatch() {
  const int event = qor::EVENT();
  if (event == kRecordsCountedEvent) {
    procedure_.ShowStatus();
    return Outcome::Notified;
  }
  if (event == kFileChangedEvent || (event == qor::event::AlertKey && qor::KEYCODE() == kRereadKey)) {
    procedure_.ShowFileAsItIs();
    procedure_.ShowStatus();
    return Outcome::Notified;
  }
  if (event == qor::event::AlertKey && qor::KEYCODE() == qor::key::Esc) {
    CloseWith(ResponseCode::Cancelled);
    return Outcome::Notified;
  }
  const bool onList = qor::FIELD() == browse_window::List;
  if (onList && (event == kCopyRowEvent || (event == qor::event::AlertKey && qor::KEYCODE() == kCopyKey))) {
    procedure_.CopySelectedRow();
    return Outcome::Notified;
  }
  const Outcome result = WindowController::Dispatch();
  if (event == qor::event::OpenWindow && qor::FIELD() == 0 && !procedure_.countStarted) {
    qor::YIELD();  // the first page is on the screen before the count competes with it
    procedure_.RecountRecords();
    procedure_.changeWatcher.Start(DataFile().name(), qor::THREAD(), kFileChangedEvent);
  }
  procedure_.ShowStatus();
  return result;
}

}  // namespace quillet

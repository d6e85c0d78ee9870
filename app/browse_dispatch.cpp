// What the browse window adds to the window controller's dispatch: the keys a desktop
// user tries (Esc closes the window as "Close" does; Ctrl+C, or "Copy" on the list's
// popup menu, copies the selected row to the clipboard; the Menu key and Shift+F10 open
// the popup menu under the selected row) and the status line, whose
// record count starts once the window is open and the first page shown; other stations'
// changes, and F5, read the page again.
#include <algorithm>
#include <string>

#include "app/browse_procedure.h"
#include "app/data_file.h"
#include "platform/core/queue.h"
#include "platform/ui/controls.h"
#include "platform/ui/desktop.h"
#include "platform/ui/events.h"
#include "platform/ui/properties.h"
#include "platform/ui/threads.h"
#include "resources/window_resources.h"
#include "windows/alert_slots.h"
#include "windows/popup_menu.h"

namespace quillet {

namespace {

constexpr int kCopyKey = qor::key::Ctrl + 'C';
// The keys that open a list's popup menu from the keyboard: the Menu key and Shift+F10.
constexpr int kMenuKey = 0x5D;
constexpr int kShiftF10 = qor::key::Shift + 0x79;
// The menu stands this far in from the list's left edge, under the row it is about.
constexpr std::int32_t kMenuIndent = 8;

// The keys that zoom the list's font, with their step (0: back to the designed size):
// Ctrl with +, - and 0 of the main keys (+ with or without Shift) and of the keypad.
struct ZoomKey {
  int code, slot, step;
};
constexpr ZoomKey kZoomKeys[] = {
    {qor::key::Ctrl + 0xBB, alert_slot::ListZoomIn, 1},
    {qor::key::Ctrl + qor::key::Shift + 0xBB, alert_slot::ListZoomInShifted, 1},
    {qor::key::Ctrl + 0x6B, alert_slot::ListZoomInKeypad, 1},
    {qor::key::Ctrl + 0xBD, alert_slot::ListZoomOut, -1},
    {qor::key::Ctrl + 0x6D, alert_slot::ListZoomOutKeypad, -1},
    {qor::key::Ctrl + '0', alert_slot::ListZoomReset, 0},
    {qor::key::Ctrl + 0x60, alert_slot::ListZoomResetKeypad, 0},
};
const ZoomKey* ZoomKeyFor(int code) {
  for (const ZoomKey& key : kZoomKeys)
    if (key.code == code) return &key;
  return nullptr;
}

}  // namespace

void BrowseDataFileProcedure::ArmDesktopKeys() {
  qor::SetPropV(qor::prop::AlertKey, 0, qor::key::Esc, alert_slot::Esc);
  qor::SetPropV(qor::prop::AlertKey, 0, kRereadKey, alert_slot::Reread);
  qor::SetPropV(qor::prop::AlertKey, browse_window::List, kCopyKey, alert_slot::ListCopy);
  qor::SetPropV(qor::prop::AlertKey, browse_window::List, kMenuKey, alert_slot::ListMenuKey);
  qor::SetPropV(qor::prop::AlertKey, browse_window::List, kShiftF10, alert_slot::ListShiftF10);
  for (const ZoomKey& key : kZoomKeys) qor::SetPropV(qor::prop::AlertKey, browse_window::List, key.code, key.slot);
  if (PopupMenu* menu = browseList.POPUP; menu != nullptr) {
    const std::string copy = menu->AppendNamedItem("Copy", "&Copy\tCtrl+C");
    menu->BindItemEvent(copy, kCopyRowEvent, browse_window::List);
  }
}

void BrowseDataFileProcedure::ChooseFromKeyboard() {
  PopupMenu* menu = browseList.POPUP;
  if (menu == nullptr) return;
  const qor::ControlId list = browse_window::List;
  const qor::Rect at = qor::GetPosition(list);
  const int row = std::max(1, browseList.CURRENTCHOICE);
  const auto below = static_cast<std::int32_t>(qor::GetPropV(qor::prop::RowTop, list, row + 1));
  menu->Choose(at.x + kMenuIndent, std::min(below, at.y + at.height));
  // An open toolbox follows, as after a right click.
  menu->RefreshToolbox();
}

void BrowseDataFileProcedure::ZoomList(int step) {
  const qor::ControlId list = browse_window::List;
  const auto size = static_cast<std::int32_t>(qor::GetPropV(qor::prop::FontSize, list));
  const std::int32_t wanted = step == 0
                                  ? designedListFontSize
                                  : std::clamp(size + step, static_cast<std::int32_t>(RememberedLayout::kMinFontSize),
                                               static_cast<std::int32_t>(RememberedLayout::kMaxFontSize));
  if (wanted == size || wanted <= 0) return;
  qor::SETFONT(list, "", wanted);
  browseWindow.Refresh(0);  // the rows that fit now are read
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
  if (const ZoomKey* zoom = ZoomKeyFor(qor::KEYCODE()); onList && event == qor::event::AlertKey && zoom != nullptr) {
    procedure_.ZoomList(zoom->step);
    return Outcome::Notified;
  }
  if (onList && event == qor::event::AlertKey && (qor::KEYCODE() == kMenuKey || qor::KEYCODE() == kShiftF10)) {
    procedure_.ChooseFromKeyboard();
    return Outcome::Notified;
  }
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

/*
 * Turns what a person does in a window into events for the runtime, in two stages. The functions
 * in qor::input wrap the raw input in an item, and Submit checks it under the state mutex, queues
 * it for the window's thread and wakes that thread. TranslateInput later takes one such item,
 * updates the window, control and thread state, and returns the resulting events in order, or
 * none. State can change while an item waits in the queue, so controls are looked up and checked
 * again at translation.
 */
#include "platform/ui/input.h"

#include <algorithm>

#include "platform/ui/events.h"
#include "platform/ui/input_translation.h"
#include "platform/ui/presentation.h"
#include "platform/ui/tab_sheets.h"
#include "platform/ui/window_resource.h"

namespace qor::ui {

namespace {

// Searches the slots by value, not by number. Code 0 never matches, so a slot holding 0 alerts
// nothing.
bool Alerted(const std::map<int, int>& alerts, int code) {
  return code != 0 &&
         std::any_of(alerts.begin(), alerts.end(), [code](const auto& slot) { return slot.second == code; });
}

QueuedItem Event(int event, ControlId control, int keyCode = -1, int keyChar = 0) {
  QueuedItem item;
  item.event = event;
  item.control = control;
  item.keyCode = keyCode;
  item.keyChar = keyChar;
  return item;
}

int ListNavigation(int keyCode) {
  switch (keyCode) {
    case key::Up: return event::ScrollUp;
    case key::Down: return event::ScrollDown;
    case key::PgUp: return event::PageUp;
    case key::PgDn: return event::PageDown;
    case key::Home:
    case key::Ctrl + key::Home: return event::ScrollTop;
    case key::End:
    case key::Ctrl + key::End: return event::ScrollBottom;
    default: return 0;
  }
}

// The character must lie in 32 to 255 and not be 127. Ctrl or Alt rules the key out, while Shift
// is not looked at.
bool Printable(int keyCode, int keyChar) {
  return keyChar >= 32 && keyChar <= 255 && keyChar != 127 && (keyCode & (key::Ctrl | key::Alt)) == 0;
}

bool ColumnInRange(const ControlState& list, int column) {
  return column >= 1 && column <= static_cast<int>(list.columns.size());
}

// Input that names no control goes to the focused one. If that is not found either, the target
// becomes 0 and only the window's alerts can match.
std::vector<QueuedItem> TranslateKey(WindowState& w, ThreadState& thread, const InputItem& in) {
  ControlId target = in.control != 0 ? in.control : w.focus;
  ControlState* c = FindControl(w, target);
  if (!c) target = 0;
  int code = in.keyCode(), ch = in.keyChar();
  // Alerts are tested before list navigation, so an alerted Home in a list arrives as AlertKey and
  // does not scroll.
  if ((c && Alerted(c->alerts, code)) || Alerted(w.alerts, code)) return {Event(event::AlertKey, target, code, ch)};
  if (c && c->type == ctl::List) {
    if (int nav = ListNavigation(code)) return {Event(nav, target, code, 0)};
    // In a list a printable character is reported as AlertKey even when no slot asks for it.
    if (Printable(code, ch)) return {Event(event::AlertKey, target, code, ch)};
  }
  thread.keyCode = code;  // remembered as the last key, without an event
  thread.keyChar = ch;
  return {};
}

std::vector<QueuedItem> TranslateListMouse(WindowState& w, ThreadState& thread, const InputItem& in) {
  ControlState* list = FindControl(w, in.control);
  if (!list || list->type != ctl::List) return {};
  int rows = list->queue ? list->queue->records() : 0;
  // A row outside 1 to the record count becomes 0: with 12 records, a click at row 15 gives row 0,
  // which can't be selected. A list without a queue has no rows at all.
  int row = in.row() >= 1 && in.row() <= rows ? in.row() : 0;
  int column = ColumnInRange(*list, in.column()) ? in.column() : 0;
  int code = in.keyCode();
  // Stored before any return below, so the position is up to date whether or not an event follows.
  list->mouseRow = row;
  list->mouseColumn = column;
  list->clickedColumn = column;
  // An alert takes precedence over selecting: an alerted left click leaves the selection as it
  // was.
  if (Alerted(list->alerts, code) || Alerted(w.alerts, code)) return {Event(event::AlertKey, list->id, code, 0)};
  if ((code == key::MouseLeft || code == key::MouseDouble) && row > 0) {
    list->selection = row;
    MarkControl(w, list->id);
    return {Event(event::NewSelection, list->id, code, 0)};
  }
  thread.keyCode = code;
  thread.keyChar = 0;
  return {};
}

// An entry the person edited and is leaving (the focus moves on, Enter, the window
// closes) gives its text to its field. False when the text does not read: `events` then
// gets the Rejected event for it (with the reason, the first time). Entries not edited, or not
// bound to a field, read as given.
bool LeaveEntry(WindowState& w, ControlState* entry, std::vector<QueuedItem>& events) {
  // A null entry passes, so callers may hand over a FindControl result unchecked.
  if (!entry || entry->type != ctl::Entry || !entry->edited) return true;
  if (ReadEntry(*entry, events)) return true;
  MarkControl(w, entry->id);  // shown refused: its text selected for correction
  // Added only when ReadEntry reported nothing itself, so a refusal yields at least one event.
  // This relies on the caller passing an empty vector.
  if (events.empty()) events.push_back(Event(event::Rejected, entry->id));
  return false;
}

}  // namespace

std::vector<QueuedItem> TranslateInput(WindowState& w, ThreadState& thread, const InputItem& in) {
  using Kind = InputItem::Kind;
  // May be null, since the control can go away after Submit checked it; the cases below that use
  // it test it first.
  ControlState* c = FindControl(w, in.control);
  switch (in.kind) {
    case Kind::Key: return TranslateKey(w, thread, in);
    case Kind::ListMouse: return TranslateListMouse(w, thread, in);
    case Kind::Wheel: {
      if (!c || c->type != ctl::List || in.rows() == 0) return {};
      const int rows = std::min(std::abs(in.rows()), 64);  // a flung wheel is not a thousand events
      // One event per row: rows = -3 gives three ScrollDown events, rows = 200 gives 64 ScrollUp
      // events.
      return std::vector<QueuedItem>(static_cast<std::size_t>(rows),
                                     Event(in.rows() > 0 ? event::ScrollUp : event::ScrollDown, c->id));
    }
    case Kind::Thumb:
      if (!c || c->type != ctl::List) return {};
      c->thumb = std::clamp(in.position(), 0, 100);
      MarkControl(w, c->id);
      return {Event(event::ScrollDrag, c->id)};
    case Kind::DividerDrag:
      if (!c || c->type != ctl::List || !ColumnInRange(*c, in.column())) return {};
      // Columns count from 1 and the vector from 0. A divider dragged past the column's left edge
      // gives width 0, not a negative one.
      c->columns[static_cast<std::size_t>(in.column() - 1)].format.width = std::max(0, in.width());
      c->clickedColumn = in.column();
      MarkControl(w, c->id);
      return {Event(event::ColumnResize, c->id)};
    case Kind::Header:
      // Header clicks count only in a list whose sortColumn is set.
      if (!c || c->type != ctl::List || c->sortColumn == 0 || !ColumnInRange(*c, in.column())) return {};
      c->clickedColumn = in.column();
      return {Event(event::HeaderPressed, c->id)};
    case Kind::DividerDouble: {
      if (!c || c->type != ctl::List || !ColumnInRange(*c, in.column())) return {};
      c->clickedColumn = in.column();
      c->mouseColumn = in.column();
      // The resize event goes first and the double click second. The column's width is not changed
      // here.
      std::vector<QueuedItem> events{Event(event::ColumnResize, c->id)};
      // Without an alert the second item has event 0 and just carries the key code.
      if (Alerted(c->alerts, key::MouseDouble) || Alerted(w.alerts, key::MouseDouble))
        events.push_back(Event(event::AlertKey, c->id, key::MouseDouble, 0));
      else events.push_back(Event(0, c->id, key::MouseDouble, 0));
      return events;
    }
    case Kind::Button:
      // Checked at translation, so a press queued before the button was disabled or hidden has no
      // effect.
      if (!c || c->disabled || !IsVisible(w, *c)) return {};
      return {Event(event::Accepted, c->id)};
    case Kind::Text:
      if (c) {
        c->text = in.text;  // already shown by the backend: not marked
        // Makes LeaveEntry read the text later; until then the field keeps its old value.
        c->edited = true;
        c->refused = false;
      }
      return {};
    case Kind::TextRefused: {
      if (!c || c->type != ctl::Entry) return {};
      QueuedItem refused = Event(event::Rejected, c->id);
      refused.message = in.text;
      return {refused};
    }
    case Kind::EntryAccept: {
      if (!c || c->disabled) return {};
      std::vector<QueuedItem> events;
      // Accepted follows only when the text reads; otherwise the vector holds the rejection alone.
      // Controls that are not entries pass LeaveEntry and are accepted directly.
      if (LeaveEntry(w, c, events)) events.push_back(Event(event::Accepted, c->id));
      return events;
    }
    case Kind::Tab:
      if (!c || c->type != ctl::Sheet || in.tab() < 1 || in.tab() > TabCount(w.controls, c->id)) return {};
      c->selection = in.tab();
      MarkControl(w, c->id);
      return {Event(event::NewSelection, c->id)};
    case Kind::Close: {
      // What was typed into the focused entry counts before the window is asked to close;
      // text that does not read is left out (the person is told why).
      std::vector<QueuedItem> events;
      LeaveEntry(w, FindControl(w, w.focus), events);
      // Only asks for the close; the window's state is not marked closed here.
      events.push_back(Event(event::CloseWindow, 0));
      return events;
    }
    case Kind::Resize: {
      int width = std::max(0, in.width()), height = std::max(0, in.height());
      // A limit of 0 means none. The maximum is applied after the minimum, so it wins if the two
      // conflict.
      if (w.minWidth > 0) width = std::max(width, w.minWidth);
      if (w.minHeight > 0) height = std::max(height, w.minHeight);
      if (w.maxWidth > 0) width = std::min(width, w.maxWidth);
      if (w.maxHeight > 0) height = std::min(height, w.maxHeight);
      bool clamped = width != in.width() || height != in.height();
      if (clamped) MarkHeader(w);  // tell the backend the size it may have
      // With minWidth 200 and a window already 200 wide, a request for 150 is clamped to 200: the
      // header is marked, but with the height unchanged no Sized event is sent.
      if (width == w.rect.width && height == w.rect.height) return {};
      w.rect.width = width;
      w.rect.height = height;
      return {Event(event::Sized, 0)};
    }
    case Kind::Move:
      w.rect.x = in.x();
      w.rect.y = in.y();
      return {};
    case Kind::Focus: {
      // Focus on the control that already has it must not count as leaving, or the entry would be
      // read in the middle of editing.
      if (!c || c->id == w.focus) return {};
      std::vector<QueuedItem> events;
      if (!LeaveEntry(w, FindControl(w, w.focus), events)) {
        MarkHeader(w);  // the focus goes back to the entry refused
        return events;
      }
      // Changed only after the old entry let go, so a refused entry remains the focused control.
      w.focus = c->id;
      events.push_back(Event(event::Selected, c->id));
      return events;
    }
    case Kind::Activate: return {Event(in.active() ? event::GainFocus : event::LoseFocus, 0)};
  }
  return {};
}

// Closing twice is harmless: the second call finds the window closed and returns.
void CloseWindowNow(WindowId id) {
  bool presented = false;
  {
    std::lock_guard lock(State().mutex);
    WindowState* w = FindWindow(id);
    if (!w || w->closed) return;
    // Copied and cleared under the lock, so PresentClosed can run after the mutex is released
    // without touching the window again.
    presented = w->presented;
    w->presented = false;
    MarkClosed(*w);
  }
  if (presented) PresentClosed(id);
}

}  // namespace qor::ui

namespace qor::input {

using ui::InputItem;

namespace {

// Under the mutex: the thread's last queued item when it is a thumb drag of `list` on
// `window` not yet taken; nullptr otherwise.
ui::InputItem* WaitingThumbDrag(const ui::WindowState& w, ControlId list) {
  ui::ThreadState* thread = ui::FindThread(w.thread);
  if (!thread || thread->queue.empty()) return nullptr;
  // Only the last item is considered. Replacing an earlier drag would move the newest position
  // ahead of input that came after it.
  ui::QueuedItem& last = thread->queue.back();
  if (last.window != w.id || !last.input || last.input->kind != InputItem::Kind::Thumb || last.input->control != list)
    return nullptr;
  // Points into the queue, so it is valid only while the mutex is held and the queue is unchanged.
  return &*last.input;
}

void Submit(WindowId window, InputItem item) {
  auto& s = ui::State();
  int thread = 0;
  {
    std::lock_guard lock(s.mutex);
    ui::WindowState* w = ui::FindWindow(window);
    // Input for a window that is unknown, not shown or already closed is dropped silently.
    if (!w || !w->shown || w->closed) return;
    if (item.control != 0 && !ui::FindControl(*w, item.control)) return;
    if (item.kind == InputItem::Kind::Thumb) {
      // Drags to 10, 20 and 30 queued back to back while the thread is busy leave one item, at 30.
      // No wake is needed, as the waiting item was followed by one when it was queued.
      if (InputItem* waiting = WaitingThumbDrag(*w, item.control)) {
        *waiting = std::move(item);  // the newest place replaces the one not yet taken
        return;
      }
    }
    ui::QueuedItem queued;
    queued.input = std::move(item);
    ui::Enqueue(*w, std::move(queued));
    // Copied out because the window may not be used once the lock is gone.
    thread = w->thread;
  }
  // Done after unlocking, so the woken thread does not run straight into a mutex still held here.
  ui::Wake(thread);
}

}  // namespace

void Key(WindowId window, ControlId control, int keyCode, int keyChar) {
  // Keeps the low byte, so a character passed as a negative char, such as -23, becomes 233.
  Submit(window, InputItem::KeyPress(control, keyCode, keyChar & 0xFF));
}
void ListMouse(WindowId window, ControlId list, int row, int column, int mouseCode) {
  Submit(window, InputItem::ListMouse(list, row, column, mouseCode));
}
// Positive rows scroll up, negative ones down.
void Wheel(WindowId window, ControlId list, int rows) { Submit(window, InputItem::Wheel(list, rows)); }
void ThumbDragged(WindowId window, ControlId list, int position) { Submit(window, InputItem::Thumb(list, position)); }
void DividerDragged(WindowId window, ControlId list, int column, int width) {
  Submit(window, InputItem::OfColumn(InputItem::Kind::DividerDrag, list, column, width));
}
void HeaderClicked(WindowId window, ControlId list, int column) {
  Submit(window, InputItem::OfColumn(InputItem::Kind::Header, list, column));
}
void DividerDoubleClicked(WindowId window, ControlId list, int column) {
  Submit(window, InputItem::OfColumn(InputItem::Kind::DividerDouble, list, column));
}
void ButtonPressed(WindowId window, ControlId button) {
  Submit(window, InputItem::Plain(InputItem::Kind::Button, button));
}
void TextEdited(WindowId window, ControlId entry, std::string_view text) {
  InputItem item = InputItem::Plain(InputItem::Kind::Text, entry);
  // Copied, because the item waits in the queue after the caller's text may be gone.
  item.text = std::string(text);
  Submit(window, std::move(item));
}
void TextRefused(WindowId window, ControlId entry, std::string_view message) {
  InputItem item = InputItem::Plain(InputItem::Kind::TextRefused, entry);
  // The reason travels in the item's text and becomes the message of the Rejected event; the
  // entry's own text is left alone.
  item.text = std::string(message);
  Submit(window, std::move(item));
}
void EntryAccepted(WindowId window, ControlId entry) {
  Submit(window, InputItem::Plain(InputItem::Kind::EntryAccept, entry));
}
void TabChosen(WindowId window, ControlId sheet, int tab) { Submit(window, InputItem::Tab(sheet, tab)); }
// Control 0 stands for the window itself and skips Submit's control check.
void CloseBox(WindowId window) { Submit(window, InputItem::Plain(InputItem::Kind::Close, 0)); }
void Resized(WindowId window, int width, int height) { Submit(window, InputItem::Resize(width, height)); }
void Moved(WindowId window, int x, int y) { Submit(window, InputItem::Move(x, y)); }
void FocusMoved(WindowId window, ControlId control) {
  Submit(window, InputItem::Plain(InputItem::Kind::Focus, control));
}
void Activated(WindowId window, bool active) { Submit(window, InputItem::Activate(active)); }

}  // namespace qor::input

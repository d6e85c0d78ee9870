/*
 * Keeps the shared tables of threads and windows and derives from them fonts, sizes, list layout
 * and visibility. A thread makes its own state on first use or is handed one by AdoptThread.
 * Lookups give raw pointers into the tables, so they and their results belong under State().mutex.
 * Sizes that follow text rest on metrics EnsureMeasured has stored in the control beforehand; the
 * geometry functions only read them. Changes are recorded as queue items or dirty marks, and
 * waiting threads are notified.
 */
#include "platform/ui/ui_state.h"

#include <algorithm>

#include "platform/ui/entry_picture.h"
#include "platform/ui/events.h"
#include "platform/ui/presentation.h"
#include "platform/ui/tab_sheets.h"
#include "platform/ui/window_resource.h"

namespace qor::ui {

// The language initialises a function-local static once, so threads racing for the first call get
// the same object.
GlobalState& State() {
  static GlobalState* const state = new GlobalState;
  return *state;
}

namespace {
// Shares ownership with the table in GlobalState, so the state outlives its erasure there until
// the thread lets go of it.
thread_local std::shared_ptr<ThreadState> tCurrent;
}

// Only the calling thread can set its tCurrent, so the test needs no lock. The first call takes
// the mutex, which is not recursive: a thread without a state must not make it while holding that
// mutex.
std::shared_ptr<ThreadState> CurrentThreadShared() {
  if (!tCurrent) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    auto thread = std::make_shared<ThreadState>();
    thread->number = s.nextThread++;
    s.threads[thread->number] = thread;
    tCurrent = thread;
  }
  return tCurrent;
}

ThreadState& CurrentThread() { return *CurrentThreadShared(); }

bool IsRuntimeThread() { return tCurrent != nullptr; }

// Used by START2: the new thread adopts the state made for it.
void AdoptThread(std::shared_ptr<ThreadState> thread) { tCurrent = std::move(thread); }
// After this the thread counts as unknown: a later CurrentThread call on it would register a new
// state under a new number.
void ForgetThread() { tCurrent.reset(); }

ThreadState* FindThread(int number) {
  auto& s = State();
  auto it = s.threads.find(number);
  return it == s.threads.end() ? nullptr : it->second.get();
}

WindowState* FindWindow(WindowId id) {
  auto& s = State();
  auto it = s.windows.find(id);
  return it == s.windows.end() ? nullptr : it->second.get();
}

WindowState* ResolveTarget(int target) {
  if (target == 0) {
    // Reads tCurrent directly instead of calling CurrentThread, which would lock the mutex the
    // caller already holds. A thread without a state simply has no target.
    if (!tCurrent) return nullptr;
    return FindWindow(tCurrent->target);
  }
  if (target < 0) return nullptr;
  return FindWindow(target);
}

ControlState* FindControl(WindowState& window, ControlId control) {
  auto it = window.controls.find(control);
  return it == window.controls.end() ? nullptr : &it->second;
}

void Enqueue(WindowState& window, QueuedItem item) {
  ThreadState* thread = FindThread(window.thread);
  if (!thread) return;
  item.window = window.id;
  thread->queue.push_back(std::move(item));
  // Raised under the mutex before the notification, so a thread that remembers the earlier value
  // can tell that something was posted even if it was not waiting yet.
  ++thread->wakeSerial;
  thread->cv.notify_all();
}

void Wake(int thread) { CurrentBackend().wake(thread); }

void RequestStop(ThreadState& thread) {
  thread.stopping = true;
  for (Loop& loop : thread.loops) loop.over = true;
  ++thread.wakeSerial;
  thread.cv.notify_all();
}

// The colour is left as given, so -1 can remain here and pass through ResolveFont as well.
FontSpec ResolveWindowFont(FontSpec font) {
  if (font.typeface.empty()) font.typeface = "Arial";
  if (font.size <= 0) font.size = 8;
  if (font.style <= 0) font.style = 400;
  return font;
}

// Each part falls back on its own: a control that sets only size 12 in an Arial 8, weight 400
// window gets Arial 12, weight 400.
FontSpec ResolveFont(const WindowState& window, const ControlState& control) {
  FontSpec font = control.font;
  if (font.typeface.empty()) font.typeface = window.font.typeface;
  if (font.size <= 0) font.size = window.font.size;
  if (font.style <= 0) font.style = window.font.style;
  if (font.color == -1) font.color = window.font.color;
  return font;
}

namespace {
bool NeedsText(const ControlState& c) { return c.autoWidth || c.autoHeight; }

// Whether ResolveFont(window, control) is `font`, without making a copy of it.
bool ResolvesTo(const FontSpec& font, const WindowState& window, const ControlState& control) {
  // Must follow the same fallback rules as ResolveFont. If they drifted apart, EnsureMeasured
  // would measure again on every call or keep stale metrics.
  const FontSpec& own = control.font;
  return font.typeface == (own.typeface.empty() ? window.font.typeface : own.typeface) &&
         font.size == (own.size <= 0 ? window.font.size : own.size) &&
         font.style == (own.style <= 0 ? window.font.style : own.style) &&
         font.color == (own.color == -1 ? window.font.color : own.color);
}

// Only width and height count. A button with text 30 wide and a line height of 13 becomes 42 by
// 19; with an icon and no text it is 16 wide but still 19 high.
Rect DefaultSize(const ControlState& c) {
  const Measured& m = c.measured;
  switch (c.type) {
    case ctl::Text: return {0, 0, m.textWidth, m.lineHeight};
    case ctl::Button: return {0, 0, (c.text.empty() && !c.icon.empty()) ? 16 : m.textWidth + 12, m.lineHeight + 6};
    case ctl::Entry: return {0, 0, m.textWidth + 8, m.lineHeight + 4};
    default: return {0, 0, 0, 0};
  }
}
}  // namespace

Rect EffectiveRect(const WindowState& window, const ControlState& control) {
  const ControlState* geometry = &control;
  if (control.type == ctl::Tab) {  // a tab covers its sheet
    auto it = window.controls.find(control.parent);
    if (it != window.controls.end()) geometry = &it->second;
  }
  Rect r = geometry->rect;
  if (geometry->autoWidth || geometry->autoHeight) {
    Rect d = DefaultSize(*geometry);
    if (geometry->autoWidth) r.width = d.width;
    if (geometry->autoHeight) r.height = d.height;
  }
  return r;
}

bool ShowsHorizontalScroll(const WindowState& window, const ControlState& control) {
  if (control.type != ctl::List) return false;
  const ListChrome& chrome = control.measured.chrome;
  const int room =
      EffectiveRect(window, control).width - 2 * chrome.frameX - (control.vscroll ? chrome.vScrollWidth : 0);
  // Summed in 64 bits so that very wide columns cannot overflow. With width 200, frames of 2 and a
  // scroll bar of 16 the room is 180: columns totalling 180 still fit, 181 do not.
  std::int64_t columns = 0;
  for (const ColumnState& column : control.columns) columns += column.format.width;
  return columns > room;
}

namespace {

// The fallback also keeps VisibleRows from dividing by zero before the list has been measured.
int ListRowHeight(const ControlState& list) { return list.measured.rowHeight > 0 ? list.measured.rowHeight : 10; }

bool HasHeader(const ControlState& list) {
  return std::any_of(list.columns.begin(), list.columns.end(),
                     [](const ColumnState& c) { return !c.format.header.empty(); });
}

}  // namespace

int VisibleRows(const WindowState& window, const ControlState& control) {
  if (control.type != ctl::List) return 0;
  const int row = ListRowHeight(control);
  const ListChrome& chrome = control.measured.chrome;
  // The header counts as one row high. Height 100, rows of 13, a header and frames of 2 leave 83,
  // so 6 whole rows; a horizontal scroll bar of 16 leaves 67, so 5.
  int height = EffectiveRect(window, control).height - (HasHeader(control) ? row : 0) - 2 * chrome.frameY -
               (ShowsHorizontalScroll(window, control) ? chrome.hScrollHeight : 0);
  return height > 0 ? height / row : 0;
}

int RowTop(const WindowState& window, const ControlState& control, int row) {
  const int height = ListRowHeight(control);
  // With y 10, frame 2, a header and rows of 13, row 1 starts at 25 and row 3 at 51.
  return EffectiveRect(window, control).y + control.measured.chrome.frameY + (HasHeader(control) ? height : 0) +
         (row - 1) * height;
}

int DataIndent(const ControlState& list, const ColumnState& column, std::size_t slot) {
  const int margin = list.measured.chrome.cellMargin;
  const char align = column.format.align;
  // 'L' gets the margin in the right slot, 'R' and 'D' in the left one, 'C' in both. The slot of a
  // decimal indent itself never gets it.
  const bool marginHere = align == 'C' ? slot == IndentSlot('L') || slot == IndentSlot('R')
                                       : slot == (align == 'L' ? IndentSlot('R') : IndentSlot('L'));
  return column.dataIndents[slot] + (marginHere ? margin : 0);
}

bool IsVisible(const WindowState& window, const ControlState& control) {
  return window.shown && !window.closed && ShownWhereItLies(window.controls, control);
}

// Works in two locked halves with the backend calls between them. Pointers from the first half may
// dangle by the second, so only ids and copies cross over.
void EnsureMeasured(WindowId windowId, ControlId controlId) {
  auto& s = State();
  FontSpec windowFont, font;
  std::string text;
  bool list = false, needText = false;
  {
    std::lock_guard lock(s.mutex);
    WindowState* w = FindWindow(windowId);
    if (!w) return;
    ControlState* c = FindControl(*w, controlId);
    if (!c) return;
    ControlState* geometry = c;
    if (c->type == ctl::Tab) {
      geometry = FindControl(*w, c->parent);
      if (!geometry) return;
    }
    list = geometry->type == ctl::List;
    needText = NeedsText(*geometry) || geometry->type == ctl::Text;
    if (!needText && !list) return;
    // Called for every control at every presentation and property read: what was
    // measured is compared in place, and copied only when it must be measured again.
    const Measured& m = geometry->measured;
    // Text is compared only where it matters: a new text on a list of fixed size leaves its row
    // height valid.
    if (m.valid && m.windowFont == w->font && ResolvesTo(m.font, *w, *geometry) &&
        (!needText || m.text == geometry->text)) {
      return;
    }
    windowFont = w->font;
    font = ResolveFont(*w, *geometry);
    text = geometry->text;
    // For a tab this switches to its sheet, whose metrics EffectiveRect reads, so the second half
    // stores them there.
    controlId = geometry->id;
  }
  Measured m;
  m.valid = true;
  m.windowFont = windowFont;
  m.font = font;
  m.text = text;
  CallBackend(
      [&](Backend& b) {
        m.lineHeight = b.lineHeight(windowFont, font);
        if (needText) m.textWidth = b.textWidth(windowFont, font, text);
        if (list) {
          m.rowHeight = b.rowHeight(windowFont, font);
          m.chrome = b.listChrome(windowFont);
        }
      },
      true);
  std::lock_guard lock(s.mutex);
  WindowState* w = FindWindow(windowId);
  if (!w) return;
  ControlState* c = FindControl(*w, controlId);
  if (!c) return;
  // Another thread may have changed the text or a font during the measuring. The result is then
  // dropped, and a later call measures again.
  if (ResolveFont(*w, *c) == font && c->text == text && w->font == windowFont) {
    // Compared before the move below overwrites the old metrics. Only a control whose size follows
    // its text needs presenting again.
    bool sizeChanges =
        NeedsText(*c) && (c->measured.textWidth != m.textWidth || c->measured.lineHeight != m.lineHeight);
    c->measured = std::move(m);
    if (sizeChanges) MarkControl(*w, c->id);
  }
}

void EnsureMeasuredAll(WindowId windowId) {
  std::vector<ControlId> ids;
  {
    std::lock_guard lock(State().mutex);
    WindowState* w = FindWindow(windowId);
    if (!w) return;
    // Ids are copied because EnsureMeasured locks the mutex itself; one destroyed meanwhile is
    // just skipped there.
    for (const auto& [id, c] : w->controls) ids.push_back(id);
  }
  for (ControlId id : ids) EnsureMeasured(windowId, id);
}

bool ReadEntry(ControlState& entry, std::vector<QueuedItem>& rejected) {
  if (entry.type != ctl::Entry || entry.use.empty()) return true;
  std::string problem = ReadEntryText(entry.picture, entry.text, entry.use);
  if (problem.empty()) {
    entry.edited = entry.refused = false;
    return true;
  }
  // Trying the same refused text again still answers false but adds no second message.
  if (!entry.refused) {
    entry.refused = true;
    rejected.push_back(QueuedItem{.event = event::Rejected, .control = entry.id, .message = std::move(problem)});
  }
  return false;
}

// Replaces whatever was typed, so the edited and refused marks go too. An entry without a field
// keeps its text.
void ShowEntryValue(ControlState& entry) {
  if (entry.use.empty()) return;
  entry.text = EntryText(entry.picture, entry.use);
  entry.edited = entry.refused = false;
}

void MarkControl(WindowState& window, ControlId control) { window.dirtyControls.insert(control); }
void MarkHeader(WindowState& window) { window.headerDirty = true; }

void MarkClosed(WindowState& window) {
  window.closed = true;
  window.shown = false;
  if (ThreadState* thread = FindThread(window.thread)) {
    // Ends every loop on this window, nested ones included; the thread's loops on other windows go
    // on.
    for (Loop& loop : thread->loops)
      if (loop.window == window.id) loop.over = true;
    ++thread->wakeSerial;
    thread->cv.notify_all();
  }
}

// The three numbers have no fixed meaning; the accessors pick by kind. ListMouse at row 4, column
// 2 stores 4, 2 and the mouse code, which keyCode() reads from the third. Factories and accessors
// must change together.
InputItem InputItem::Of(Kind kind, ControlId control, int first, int second, int third) {
  InputItem item;
  item.kind = kind;
  item.control = control;
  item.first_ = first;
  item.second_ = second;
  item.third_ = third;
  return item;
}
InputItem InputItem::Plain(Kind kind, ControlId control) { return Of(kind, control, 0); }
InputItem InputItem::KeyPress(ControlId control, int keyCode, int keyChar) {
  return Of(Kind::Key, control, keyCode, keyChar);
}
InputItem InputItem::ListMouse(ControlId list, int row, int column, int mouseCode) {
  return Of(Kind::ListMouse, list, row, column, mouseCode);
}
InputItem InputItem::Wheel(ControlId list, int rows) { return Of(Kind::Wheel, list, rows); }
InputItem InputItem::Thumb(ControlId list, int position) { return Of(Kind::Thumb, list, position); }
InputItem InputItem::OfColumn(Kind kind, ControlId list, int column, int width) {
  return Of(kind, list, column, width);
}
InputItem InputItem::Tab(ControlId sheet, int tab) { return Of(Kind::Tab, sheet, tab); }
InputItem InputItem::Resize(int width, int height) { return Of(Kind::Resize, 0, width, height); }
InputItem InputItem::Move(int x, int y) { return Of(Kind::Move, 0, x, y); }
InputItem InputItem::Activate(bool active) { return Of(Kind::Activate, 0, active ? 1 : 0); }

}  // namespace qor::ui

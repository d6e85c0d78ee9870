// The runtime's own state of windows, controls and threads, shared by the files of the
// window services (not part of their public interface).
//
// One mutex (State().mutex) guards everything here. Backends are never called while it
// is held: code copies what it needs, unlocks, then calls the backend (presentation.h).
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/field_ref.h"
#include "platform/core/queue.h"
#include "platform/ui/backend.h"
#include "platform/ui/events.h"
#include "platform/ui/geometry.h"
#include "platform/ui/list_format.h"

namespace qor::ui {

inline constexpr int kAlertSlots = 255;

struct ColumnState {
  ListColumn format;
  std::array<int, 4> dataIndents{};  // left, right, centre, decimal
  std::array<int, 4> headerIndents{};
  int editor = 0;
  int textColor = -1;
};

// The slot of ColumnState::dataIndents or headerIndents that holds the indent of an
// alignment ('L', 'R', 'C', 'D').
inline std::size_t IndentSlot(char align) { return align == 'R' ? 1 : align == 'C' ? 2 : align == 'D' ? 3 : 0; }

// Text metrics cached per control: valid while the inputs they were measured for stay.
struct Measured {
  bool valid = false;
  FontSpec windowFont, font;
  std::string text;
  int textWidth = 0, lineHeight = 0, rowHeight = 0;
  ListChrome chrome;  // lists
};

struct ControlState {
  ControlId id = 0;
  int type = 0;
  ControlId parent = 0;
  Rect rect;
  bool autoWidth = false, autoHeight = false;  // kDefaultSize: follows its text
  std::string text, icon, toolTip, status;
  std::string emptyText;  // list
  std::string picture;    // entry: the picture its field is shown and read through
  // entry: the person changed the text since the runtime last set it; the text last
  // refused (its message was given once, until the person changes the text again)
  bool edited = false, refused = false;
  FontSpec font;  // own parts; empty parts come from the window
  bool hidden = false, disabled = false, isDefault = false, transparent = false;
  bool vscroll = false, drop = false, skip = false, fixedWidth = false;
  int thumb = 0, selection = 0, mouseRow = 0, clickedColumn = 0, mouseColumn = 0;
  int sortColumn = 0;  // list: prop::SortColumn
  std::vector<ColumnState> columns;
  std::map<int, int> alerts;  // slot -> key code
  FieldRef use;
  Queue* queue = nullptr;
  Measured measured;
};

// What a list's presented rows were made from. While all of it stays the same the rows
// would come out the same, so presenting the list again neither formats nor compares them.
struct ListRowsSource {
  std::uint64_t queueSerial = 0;   // Queue::serial(); 0 without a queue
  std::uint64_t queueChanges = 0;  // Queue::changes() when the rows were made
  int selection = 0;
  std::vector<std::string> pictures;  // one per column
};

// What a list presented last: its rows (shared with the backend call that carries them),
// the stored bytes of the queue record each row was made from, and their source.
struct PresentedList {
  std::shared_ptr<ListRows> rows;
  std::vector<std::string> records;
  ListRowsSource source;
};

struct HandlerEntry {
  int event = 0;
  EventOperation operation = nullptr;
  void* object = nullptr;
  ControlId control = 0;
};

struct WindowState {
  WindowId id = 0;
  int thread = 0;
  std::string label, title;
  std::vector<HelpLine> help;  // what F1 shows
  FontSpec font;               // resolved
  Rect rect;
  bool resizable = false, systemMenu = true, maximized = false, iconized = false;
  int noRefresh = 0;
  int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
  WindowId owner = 0;
  ControlId focus = 0;
  bool shown = false, closed = false;
  std::map<ControlId, ControlState> controls;
  std::map<int, int> alerts;
  std::vector<HandlerEntry> handlers;
  // presentation
  bool presented = false;  // showWindow has been sent
  bool headerDirty = false;
  std::set<ControlId> dirtyControls;
  std::set<ControlId> destroyedControls;
  std::map<ControlId, PresentedList> presentedRows;
};

// One item of a thread's queue: a runtime event, or input still to be turned into events.
struct InputItem {
  enum class Kind {
    Key,
    ListMouse,
    Wheel,
    Thumb,
    DividerDrag,
    DividerDouble,
    Header,
    Button,
    Text,
    TextRefused,
    EntryAccept,
    Tab,
    Close,
    Resize,
    Move,
    Focus,
    Activate
  };
  Kind kind = Kind::Key;
  ControlId control = 0;
  std::string text;  // Text: the entry's new text; TextRefused: the reason

  // An item of `kind` for `control` that carries nothing more (Button, EntryAccept,
  // Close, Focus; Text and TextRefused with `text` set afterwards).
  static InputItem Plain(Kind kind, ControlId control);
  // The items that carry numbers, each by what it carries.
  static InputItem KeyPress(ControlId control, int keyCode, int keyChar);
  static InputItem ListMouse(ControlId list, int row, int column, int mouseCode);
  static InputItem Wheel(ControlId list, int rows);
  static InputItem Thumb(ControlId list, int position);
  // DividerDrag, DividerDouble or Header of `column`; `width` for a DividerDrag.
  static InputItem OfColumn(Kind kind, ControlId list, int column, int width = 0);
  static InputItem Tab(ControlId sheet, int tab);
  static InputItem Resize(int width, int height);
  static InputItem Move(int x, int y);
  static InputItem Activate(bool active);

  // What the item carries, for the kinds named.
  int keyCode() const { return kind == Kind::ListMouse ? third_ : first_; }  // Key, ListMouse
  int keyChar() const { return second_; }                                    // Key
  int row() const { return first_; }                                         // ListMouse
  int column() const { return kind == Kind::ListMouse ? second_ : first_; }  // ListMouse, Divider*, Header
  int rows() const { return first_; }                                        // Wheel: > 0 up
  int position() const { return first_; }                                    // Thumb
  int tab() const { return first_; }                                         // Tab
  int width() const { return kind == Kind::Resize ? first_ : second_; }      // DividerDrag, Resize
  int height() const { return second_; }                                     // Resize
  int x() const { return first_; }                                           // Move
  int y() const { return second_; }                                          // Move
  bool active() const { return first_ != 0; }                                // Activate

 private:
  static InputItem Of(Kind kind, ControlId control, int first, int second = 0, int third = 0);
  int first_ = 0, second_ = 0, third_ = 0;
};

struct QueuedItem {
  WindowId window = 0;
  int event = 0;  // 0: an input item
  ControlId control = 0;
  int keyCode = -1;  // >= 0: the thread's key code becomes this when the event is taken
  int keyChar = 0;
  std::optional<InputItem> input;
  std::string message;  // shown in a message box when the event is taken (a refused entry)
};

struct CurrentEvent {
  int event = 0;
  ControlId field = 0;
};

struct Loop {
  WindowId window = 0;
  CurrentEvent current;
  bool over = false;
};

struct ThreadState {
  int number = 0;
  std::deque<QueuedItem> queue;
  WindowId target = 0;
  std::vector<WindowId> windows;  // in the order built
  std::vector<Loop> loops;
  int keyCode = 0, keyChar = 0;
  std::condition_variable cv;
  std::uint64_t wakeSerial = 0;
  bool stopping = false;
};

struct GlobalState {
  std::mutex mutex;
  std::map<WindowId, std::unique_ptr<WindowState>> windows;
  std::map<int, std::shared_ptr<ThreadState>> threads;
  WindowId nextWindow = 1;
  int nextThread = 1;
  std::string cursor;
  int deferMoves = 0;
};

// Never destroyed: a thread still running while the process ends may use it.
GlobalState& State();

// The calling thread's state (made on first use; the first thread is thread 1).
ThreadState& CurrentThread();
// True when the calling thread is a runtime thread already (CurrentThread would not make
// it one).
bool IsRuntimeThread();
std::shared_ptr<ThreadState> CurrentThreadShared();
// Under the mutex: the thread with that number, nullptr when none.
ThreadState* FindThread(int number);
// Under the mutex: the window, nullptr when it does not exist.
WindowState* FindWindow(WindowId id);
// Under the mutex: the calling thread's target window (or the one named by `target`,
// 0 for the target, a window number otherwise), nullptr when none.
WindowState* ResolveTarget(int target = 0);
// Under the mutex: the control, nullptr when missing (control 0 is not a control).
ControlState* FindControl(WindowState& window, ControlId control);

// Under the mutex: queues an item on the window's thread and wakes it (the backend is
// woken after the mutex is released by the caller through WakeAfterUnlock).
void Enqueue(WindowState& window, QueuedItem item);
// Wakes runtime thread `thread`: its condition variable now, the backend's wake too.
// Must be called without the mutex.
void Wake(int thread);
// Under the mutex: asks the thread to stop. Its loops end, no loop it starts runs, and
// its waits return; the caller wakes it through the backend (Wake) after unlocking.
// ResetWindowServices lets the threads that remain run loops again.
void RequestStop(ThreadState& thread);

// The font of a control, its empty parts taken from the window's.
FontSpec ResolveFont(const WindowState& window, const ControlState& control);
// Defaults of an unnamed window font: Arial 8, weight 400.
FontSpec ResolveWindowFont(FontSpec font);

// Under the mutex: the control's rectangle with its default size filled in from its
// measured text (EnsureMeasured must have run).
Rect EffectiveRect(const WindowState& window, const ControlState& control);
// Whether a list's columns are wider than the room inside its frame (and beside its
// vertical scroll bar while that is shown): it then shows a horizontal scroll bar.
bool ShowsHorizontalScroll(const WindowState& window, const ControlState& control);
// Rows that fit in a list: below its header, inside its frame, above its horizontal
// scroll bar while that is shown.
int VisibleRows(const WindowState& window, const ControlState& control);
// The top edge of row `row` (1-based) of a list, in window units of the window: below the
// list's frame and header, one row height a row.
int RowTop(const WindowState& window, const ControlState& control, int row);
// A data indent value of a list column (slot as IndentSlot): the column's own indent at
// its aligned edge, plus the list's cell margin at the edge opposite it (both edges for a
// centred column), so that what keeps the text off the column's edges is all counted.
int DataIndent(const ControlState& list, const ColumnState& column, std::size_t slot);
// Whether the control is shown: not hidden itself, nor any ancestor, on the selected
// tab of its sheet, in a shown and open window.
bool IsVisible(const WindowState& window, const ControlState& control);

// Measures what the control's size and list metrics need, through the backend, outside
// the mutex. Call without the mutex.
void EnsureMeasured(WindowId window, ControlId control);
void EnsureMeasuredAll(WindowId window);

// Marks parts of a window for the next presentation. Under the mutex.
void MarkControl(WindowState& window, ControlId control);
void MarkHeader(WindowState& window);

// Under the mutex: the entry's text read through its picture into the field it edits (a
// control without a field, or not an entry, reads as stored). True when stored; false
// when refused, and then, the first time this text is refused, `rejected` gets the Rejected event
// for the entry with the message that says why.
bool ReadEntry(ControlState& entry, std::vector<QueuedItem>& rejected);
// Under the mutex: the entry shows its field's value through its picture.
void ShowEntryValue(ControlState& entry);

// Closes a window under the mutex: not shown, no more events; the caller presents the
// closing (ClosePresentation) after unlocking.
void MarkClosed(WindowState& window);

}  // namespace qor::ui

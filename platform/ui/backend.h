// The interface between the runtime's window services and what presents them.
//
// The runtime owns the state of every window and control (properties, list rows read
// from the bound queues, alert keys, focus, selection) and all logic that turns input
// into runtime events. A backend only
//   - presents that state: it is handed value snapshots (WindowView, ControlView,
//     ListRows) and never reads runtime state or queues itself;
//   - reports what the person does through the calls of input.h;
//   - lets a runtime thread wait for its events while the backend's own loop runs;
//   - shows message boxes and popup menus, measures text, sets the cursor, beeps,
//     and ends the program on HALT.
// The framework never calls a backend: it uses the qor:: calls, which call the backend.
// The backend is chosen once at start (UseBackend); without one, the headless backend
// (headless_backend.h) is used.
//
// Threads. A backend that answers needsGuiThread() true (the Qt backend) has every call
// of this interface except wake() made on the GUI thread, which is runtime thread 1:
// calls arising on other runtime threads (a toolbox window's changes, its message boxes,
// its text metrics) are passed to invokeOnGuiThread, with wait = true when the runtime
// needs the answer (a message box, a popup, a measurement) and false for presentation.
// Such a backend's waitForEvent is only called for thread 1; other runtime threads wait
// on the runtime's own condition variable. A backend that answers false is called on the
// runtime thread concerned and its waitForEvent is called for every thread.
// The runtime never holds a lock of its own while it calls a backend, so a backend may
// call any input.h function, or block while marshalling, from within any of its calls.
//
// Presentation is batched: the runtime hands over the changed state of a thread's shown
// windows before the thread waits for an event, in YIELD, in DISPLAY and before a
// message box or popup. Windows that were built but never shown are not presented.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/field_types.h"
#include "platform/ui/desktop.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/geometry.h"
#include "platform/ui/list_format.h"
#include "platform/ui/popup.h"
#include "platform/ui/window_resource.h"

namespace qor {

// One control as it is to be presented. Rectangles in window units, relative to the
// window's client area. Tab sheets and tabs are backgrounds: every other control that
// lies on them is drawn above them, whatever its number or parent.
struct ControlView {
  ControlId id = 0;
  int type = 0;          // ctl:: (window_resource.h)
  ControlId parent = 0;  // sheet of a tab, tab of a control on it; 0 the window
  Rect rect;             // tabs: the sheet's rectangle
  std::string text;      // Windows-1252
  std::string icon;      // button icon name ("~name": a named icon), empty none
  std::string toolTip;
  std::string status;     // list: status text while it has the focus
  std::string emptyText;  // list: shown in place of the rows while it has none
  FontSpec font;          // resolved: never empty (the window's font filled in)
  bool hidden = false;    // the control's own flag (a control on a hidden tab is not hidden itself)
  bool disabled = false;
  bool isDefault = false;  // button
  bool transparent = false;
  // entry
  int maxLength = 0;     // the most characters its field takes; 0 no limit
  bool refused = false;  // its text was refused: shown selected, for correction
  // list
  bool vscroll = false;             // the runtime's scroll bar is shown: positions 0..100
  bool hscroll = false;             // the columns are wider than the list: a horizontal scroll bar
                                    // (the list's own) lets the person reach them, the header with the rows
  int cellMargin = 0;               // window units kept between a cell's text and the column's edge
                                    // opposite its alignment (both edges of a centred column)
  int thumb = 0;                    // 0..100
  int sortColumn = 0;               // list: the header showing the order (prop::SortColumn)
  int selection = 0;                // list: selected row (1-based, 0 none); sheet: selected tab (1-based)
  std::vector<ListColumn> columns;  // list: its columns (widths may change at run time)
  std::vector<int> columnEditors;   // list: per column the editing control laid over the
                                    // selected row's cell (0 none); empty when none has one
  int rowHeight = 0;                // list: height of one row and of the header, window units
  std::vector<int> alerts;          // alerted key and mouse codes (sorted): report them with
                                    // input::Key / input::ListMouse instead of acting on them
  friend bool operator==(const ControlView&, const ControlView&) = default;
};

// A window as it is to be presented.
struct WindowView {
  WindowId id = 0;
  int thread = 0;      // the runtime thread that owns it
  WindowId owner = 0;  // OPENowned: keep above this window; 0 none
  std::string label;
  std::string title;  // Windows-1252
  FontSpec font;      // resolved
  Rect rect;          // x, y on the screen (kUnchanged both: centre it); width, height of the client area
  bool resizable = false;
  bool systemMenu = true;      // has a close box
  std::vector<HelpLine> help;  // the window's keys and mouse actions, shown on F1; empty none
  bool maximized = false;
  bool iconized = false;
  int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;  // 0: no limit
  ControlId focus = 0;
  std::vector<int> alerts;            // key codes alerted on the window itself
  std::vector<ControlView> controls;  // in control-number order; empty in windowChanged
  friend bool operator==(const WindowView&, const WindowView&) = default;
};

// The rows of a list: every row of its bound queue, each cell in its column's picture.
struct ListRows {
  std::vector<std::vector<std::string>> cells;  // [row - 1][column - 1], Windows-1252
  int selection = 0;                            // 1-based, 0 none
  friend bool operator==(const ListRows&, const ListRows&) = default;
};

// The room a list box's own parts take, in window units of the window's font.
struct ListChrome {
  int frameX = 0, frameY = 0;  // the frame on each side
  int vScrollWidth = 0;        // the vertical scroll bar, while it is shown
  int hScrollHeight = 0;       // the horizontal scroll bar, while it is shown
  int cellMargin = 0;          // what a native list keeps between a cell's text and its edge
  friend bool operator==(const ListChrome&, const ListChrome&) = default;
};

struct MessageBoxRequest {
  WindowId owner = 0;  // the calling thread's target window, 0 none
  std::string text;    // Windows-1252; "\n" separates lines
  std::string caption;
  std::string icon;       // the runtime's 4-byte icon code (dialogs.h icon::), empty none
  int buttons = 0;        // a sum of dialogs.h button:: codes (never 0: OK is used then)
  int defaultButton = 0;  // one of them
};

struct PopupRequest {
  WindowId owner = 0;
  std::string text;                // the menu text as given (popup.h)
  std::vector<MenuEntry> entries;  // parsed from it
  int x = 0, y = 0;                // window units of `owner`; 0: not given (use the mouse)
};

struct FileChoiceRequest {
  WindowId owner = 0;
  FileChoice choice;
};

class Backend {
 public:
  Backend() = default;
  Backend(const Backend&) = delete;
  Backend& operator=(const Backend&) = delete;
  virtual ~Backend() = default;

  // ---- Threads ----------------------------------------------------------------------

  // True when every call below (except wake) must run on the GUI thread, thread 1.
  virtual bool needsGuiThread() const { return false; }
  // Runs `call` on the GUI thread: at once when called on it, else queued there, in
  // order; with `wait` the caller blocks until it has run. Thread-safe. Only used when
  // needsGuiThread(); the default runs `call` in place.
  virtual void invokeOnGuiThread(std::function<void()> call, bool wait);

  // Runtime thread `thread` has no event for its running loop (on window `loopWindow`):
  // wait until wake(thread) is called or input has been delivered, running the backend's
  // own event handling meanwhile. Returning early is always allowed (the runtime looks
  // at its queue again). May throw to abort the wait (the headless backend does when its
  // script cannot go on); the exception leaves the runtime call that waited.
  virtual void waitForEvent(int thread, WindowId loopWindow) = 0;
  // An event has been queued for runtime thread `thread`: a waitForEvent of that thread
  // must return soon. The wake must not be lost when it comes before the wait: the next
  // waitForEvent of that thread then returns at once (Qt's event-dispatcher wakeUp()
  // behaves so). Thread-safe, callable from any thread, also from inside the backend's
  // own calls.
  virtual void wake(int thread) = 0;
  // YIELD on runtime thread `thread`: handle pending backend work without blocking.
  virtual void yield(int /*thread*/) {}

  // ---- Presentation (value snapshots; see the header comment for when they come) -----

  // The window is shown for the first time or again: its whole state.
  virtual void showWindow(const WindowView& window) = 0;
  // The window's own state changed (title, rectangle, font, limits, focus, ...);
  // `window.controls` is empty.
  virtual void windowChanged(const WindowView& window) = 0;
  // A control was created or changed; a control the backend does not know yet is new.
  virtual void controlChanged(WindowId window, const ControlView& control) = 0;
  virtual void controlDestroyed(WindowId window, ControlId control) = 0;
  // The rows of a list (or its selection) changed.
  virtual void listRowsChanged(WindowId window, ControlId list, const ListRows& rows) = 0;
  // The window was closed or released: remove its presentation. No more calls name it.
  virtual void closeWindow(WindowId window) = 0;
  // The cursor of every window: a 4-byte cursor id, empty for the default arrow.
  virtual void setCursor(std::string_view /*cursor*/) {}
  virtual void beep(int /*frequency*/, int /*duration*/) {}

  // ---- Dialogs ------------------------------------------------------------------------

  // Shows a modal message box and answers the button pressed (one of request.buttons).
  virtual int messageBox(const MessageBoxRequest& request) = 0;
  // Shows a context menu and answers the chosen entry's number, 0 when dismissed.
  virtual int popup(const PopupRequest& request) = 0;
  // A file chooser; answers the path chosen, empty when cancelled. A backend without one
  // answers as a cancel.
  virtual std::string chooseFile(const FileChoiceRequest& /*request*/) { return {}; }
  // HALT: end the program with exit code `level`. Called on the thread that called HALT
  // (any runtime thread, not marshalled). The default ends the process
  // (std::exit). A backend for tests may throw instead (headless: qor::Halted); if it
  // returns, the runtime ends the process itself.
  virtual void halt(int level, std::string_view text);

  // ---- The desktop (desktop.h) -----------------------------------------------------------

  // Puts `text` (Windows-1252) on the desktop's clipboard; the default keeps nothing.
  virtual void setClipboard(std::string_view /*text*/) {}
  // The clipboard's plain text (Windows-1252); the default has none.
  virtual std::string clipboard() { return {}; }
  // Whether a window whose client area is `rect` (window units of `windowFont`; x and y
  // its place on the screen, both kUnchanged: centred) lies wholly on one screen. The
  // default has one screen of any size.
  virtual bool fitsScreen(const FontSpec& /*windowFont*/, const Rect& /*rect*/) { return true; }
  // Settings kept for the person between runs, by section and name (desktop.h). The
  // default keeps none.
  virtual std::string readSetting(std::string_view /*section*/, std::string_view /*name*/) { return {}; }
  virtual void writeSetting(std::string_view /*section*/, std::string_view /*name*/, std::string_view /*value*/) {}
  virtual void forgetSettings(std::string_view /*section*/) {}
  // What a file dropped on a window opens (desktop.h); a backend without drops ignores it.
  virtual void setFileDrop(const FileDrop& /*drop*/) {}

  // ---- Text metrics (all in window units of `windowFont`) ------------------------------

  // The width of `text` (Windows-1252) drawn in `font`.
  virtual int textWidth(const FontSpec& windowFont, const FontSpec& font, std::string_view text) = 0;
  // The height of one line of text in `font`.
  virtual int lineHeight(const FontSpec& windowFont, const FontSpec& font) = 0;
  // The height of one list row (and of a list's header) in `font`. Default: lineHeight + 2.
  virtual int rowHeight(const FontSpec& windowFont, const FontSpec& font) { return lineHeight(windowFont, font) + 2; }
  // The room a list box's frame, scroll bars and cell margins take. Default: none.
  virtual ListChrome listChrome(const FontSpec& /*windowFont*/) { return {}; }
};

// Makes `backend` the one the runtime uses from now on. Call once at start, on thread 1,
// before any window exists (tests call it in each fixture, after ResetWindowServices).
// Null installs a fresh headless backend. The backend replaced is destroyed here; the
// one still in use when the process ends never is (a runtime thread may still be
// blocked inside it then), so one that must clean up is released with UseBackend
// (CloseDown does) before the end.
void UseBackend(std::unique_ptr<Backend> backend);
// The backend in use (a headless one is made on first use when none was chosen).
Backend& CurrentBackend();

// Returns the window services to their state at start: ends every loop, stops and joins
// every thread started by START2 (their waits are woken; they end when their procedure
// returns; a GUI backend keeps serving them meanwhile, see JoinThreads), releases every
// window, clears every event queue, handler registration, key code and cursor. For
// tests and for shutdown; call on thread 1. A thread whose procedure never returns
// keeps it waiting.
void ResetWindowServices();

// A complete snapshot of a window, as showWindow would get it (empty id when the window
// does not exist). Thread-safe. For backends that need to rebuild a presentation and for
// tests.
WindowView DescribeWindow(WindowId window);
// The rows a list presents, as listRowsChanged would get them. Must be called on the
// window's thread (it reads the bound queue).
ListRows DescribeListRows(WindowId window, ControlId list);

}  // namespace qor

// Events, key codes and event loops of the runtime.
//
// Each runtime thread has its own event queue. Events are queued by the person's input
// (a backend turns it into events, see input.h), by the runtime itself (OpenWindow when
// a window opens, Completed after a completion pass, ...) and by POST from any thread. An event
// loop takes the events of one window (the thread's target window when the loop
// started) in the order they were queued; events of the thread's other windows wait
// until a loop of their window runs. While a thread's queue holds nothing for its loop,
// the thread waits through the backend (so a GUI keeps running).
//
// The current event (EVENT, FIELD, ACCEPTED) belongs to the innermost running loop of
// the calling thread; it is restored when a nested loop ends. The key code (KEYCODE,
// KEYCHAR) is the thread's last key or mouse code: set when an input event is taken,
// kept across POSTed events, replaced by SETKEYCODE.
//
// Typical use, one loop per window procedure:
//
//   qor::StartEventLoop();
//   do { r = Dispatch(); } while (!qor::EndEventLoop(r == 3 ? -1 : r == 5 ? 1 : 0));
//
// Unless a call says otherwise, these calls act on the calling thread and must be made
// from a runtime thread (thread 1, the first thread that used the runtime, or one
// started by START2).
#pragma once

#include <cstdint>

#include "platform/core/field_types.h"

namespace qor {

// The runtime's event numbers that the system uses.
namespace event {
inline constexpr int Accepted = 1;
inline constexpr int NewSelection = 2;
inline constexpr int ScrollUp = 3;
inline constexpr int ScrollDown = 4;
inline constexpr int PageUp = 5;
inline constexpr int PageDown = 6;
inline constexpr int ScrollTop = 7;
inline constexpr int ScrollBottom = 8;
inline constexpr int ListEvent9 = 9;  // answered with query by example
inline constexpr int AlertKey = 15;
inline constexpr int ScrollDrag = 20;
inline constexpr int Rejected = 26;
inline constexpr int ColumnResize = 30;
inline constexpr int HeaderPressed = 32;  // a list column's header clicked (prop::SortColumn)
inline constexpr int Selected = 257;      // a control got the focus
inline constexpr int CloseWindow = 513;
inline constexpr int CloseDown = 514;
inline constexpr int OpenWindow = 515;
inline constexpr int LoseFocus = 517;
inline constexpr int GainFocus = 518;
inline constexpr int ToolboxRefresh = 523;  // an open toolbox reads its owner's buttons again
inline constexpr int Completed = 549;
inline constexpr int Sized = 561;
// Window events that an edit in place takes for itself and ends there (the runtime
// queues none of them; a backend or a program may).
inline constexpr int EditConsumedEvents[] = {545, 547, 548};
// Events from this number on are never the runtime's own: a program numbers its own
// events from here (POST them; the runtime delivers them like any other).
inline constexpr int FirstProgramEvent = 0x400;
}  // namespace event

// Key and mouse codes: Windows virtual-key codes plus modifier bits.
namespace key {
inline constexpr int Shift = 256;
inline constexpr int Ctrl = 512;
inline constexpr int Alt = 1024;
inline constexpr int MouseLeft = 1;       // left button click
inline constexpr int MouseRight = 2;      // right button click
inline constexpr int MouseDouble = 5;     // left button double click
inline constexpr int MouseRightUp = 130;  // right button released
inline constexpr int Tab = 9;
inline constexpr int Enter = 13;
inline constexpr int Esc = 27;
inline constexpr int Space = 32;
inline constexpr int PgUp = 33;
inline constexpr int PgDn = 34;
inline constexpr int End = 35;
inline constexpr int Home = 36;
inline constexpr int Left = 37;
inline constexpr int Up = 38;
inline constexpr int Right = 39;
inline constexpr int Down = 40;
inline constexpr int Insert = 45;
inline constexpr int Delete = 46;
inline constexpr int F1 = 112;
inline constexpr int CtrlEnter = Ctrl + Enter;  // 525
}  // namespace key

// ---- The current event (of the innermost running loop of this thread) --------------

// The current event's number; 0 outside an event.
int EVENT();
// The control the current event belongs to; 0 for the window (and outside an event).
ControlId FIELD();
// The control accepted by the current event (the Accepted event), else 0.
ControlId ACCEPTED();
// The thread's last key or mouse code (0 none) and its character (0 when the key has
// none: arrows, function keys, mouse codes).
int KEYCODE();
int KEYCHAR();
// Replaces the thread's last key code; its character becomes 0.
void SETKEYCODE(int code);
// The focused control of the thread's target window; 0 none.
ControlId FOCUS();
// The highest control number of the thread's target window; 0 when it has none.
ControlId LASTFIELD();

// Hundredths of a second since an arbitrary moment, steady (never goes back).
// Thread-safe.
std::int32_t CLOCK();

// Lets waiting work run: the backend presents pending changes and handles its own
// pending input (which is queued, not dispatched). Returns at once when there is none.
void YIELD();

// Takes the first press of key `code` (events.h key::) still waiting, not yet turned into
// events, in the calling thread's queue, and answers whether there was one; the rest of
// the queue keeps its order. For work that a key stops while it runs (Esc during a long
// search, which YIELDs meanwhile).
bool TAKEKEY(int code);

// Queues `event` for `control` (0: the window) of the target window of runtime thread
// `thread` (0: the calling thread). Thread-safe: callable from any thread. An event for
// a thread that does not exist, or that has no window, is dropped. Returns nothing.
void POST(int event, ControlId control = 0, int thread = 0);

// ---- Event loops --------------------------------------------------------------------

// Starts an event loop on the thread's target window and waits for its first event.
// Returns 1 when an event is current, 0 when no loop can run (no target window, or the
// window is closed); with 0 the next EndEventLoop answers 1 at once.
// A loop started while another one of this thread is inside an event is nested: it gets
// the events from then on until it ends, and the outer event is current again after it.
int StartEventLoop();

// Ends the current event and waits for the next one.
//  mode -1: leave the loop (the window stays open);
//  mode  1: the event was handled; the runtime skips its own processing of it;
//  mode  0: the runtime's own processing: the CloseWindow or CloseDown event for the window closes the
//           window (it is hidden, no more events reach it) and ends every loop on it.
// Returns non-zero once the loop is over (no event is current then), 0 when the next
// event is current. Without a running loop it returns 1.
int EndEventLoop(int mode);

// Makes every running loop of the thread end: each one's next EndEventLoop returns
// non-zero.
void EndEventLoops();

// ---- Event handlers -----------------------------------------------------------------

// An operation the runtime calls for an event, given the registered object; its result
// is an Outcome: 5 (handled) consumes the event (the loop never sees it), anything else
// lets it go on to the loop.
using EventOperation = int (*)(void* object);

// Registers `operation` on `object` for every event `event` of the thread's target
// window (optionally only for `control`, 0: events of the window itself). Handlers run
// on the window's thread, in registration order, when the event is taken from the
// queue, before the loop sees it. The same triple twice is registered once.
void REGISTEREVENT(int event, EventOperation operation, void* object, ControlId control = 0);
// Removes a registration made with the same event, operation and object (from every
// window of this thread); an unknown one is ignored.
void UNREGISTEREVENT(int event, EventOperation operation, void* object);

// The same for a member function `int T::Member()`:
//   qor::REGISTEREVENT<&WindowResizer::OnSized>(event::Sized, this);
template <auto Member, typename T>
int MemberEventThunk(void* object) {
  return (static_cast<T*>(object)->*Member)();
}
template <auto Member, typename T>
void REGISTEREVENT(int event, T* object, ControlId control = 0) {
  REGISTEREVENT(event, &MemberEventThunk<Member, T>, object, control);
}
template <auto Member, typename T>
void UNREGISTEREVENT(int event, T* object) {
  UNREGISTEREVENT(event, &MemberEventThunk<Member, T>, object);
}

}  // namespace qor

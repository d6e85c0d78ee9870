/*
 * Runs the event loops of the runtime's threads and answers what their current event is.
 * StartEventLoop pushes a loop on the thread's stack and EndEventLoop finishes its event; both get
 * the next one from FetchEvent, which translates raw input, calls the registered handlers and
 * waits while the queue holds nothing for the loop's window. Threads, windows, queues and loops
 * live in shared state behind one mutex, which is released before handlers, message boxes and
 * backend waits run. After StartEventLoop, EndEventLoop must be called until it returns non-zero,
 * since that call takes the loop off the stack.
 */
#include "platform/ui/events.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include "platform/ui/dialogs.h"
#include "platform/ui/input_translation.h"
#include "platform/ui/presentation.h"
#include "platform/ui/threads.h"
#include "platform/ui/ui_state.h"

namespace qor {

using namespace ui;

namespace {

constexpr std::string_view kRefusedEntryCaption = "Invalid Entry";

// The pointer leads into thread.loops, so it is good only while the caller holds the mutex and the
// stack does not change.
Loop* InnermostLoop(ThreadState& thread) { return thread.loops.empty() ? nullptr : &thread.loops.back(); }

// Takes items from the thread's queue until an event for loop `index` is current (true)
// or the loop is over (false). Waits through the backend while there is none.
bool FetchEvent(ThreadState& thread, std::size_t index) {
  auto& s = State();
  for (;;) {
    // Each pass takes the lock afresh and looks up the loop and window again, because handlers and
    // message boxes run unlocked and may end loops or close the window.
    std::unique_lock lock(s.mutex);
    if (index >= thread.loops.size()) return false;
    Loop& loop = thread.loops[index];
    if (thread.stopping || loop.over) return false;
    WindowState* window = FindWindow(loop.window);
    if (!window || window->closed) {
      loop.over = true;
      return false;
    }
    auto it = std::find_if(thread.queue.begin(), thread.queue.end(),
                           [&](const QueuedItem& item) { return item.window == loop.window; });
    if (it != thread.queue.end()) {
      QueuedItem item = std::move(*it);
      it = thread.queue.erase(it);
      if (item.input) {
        std::vector<QueuedItem> produced = TranslateInput(*window, thread, *item.input);
        // The events take the place of the input they came from, ahead of what was queued later,
        // and carry the loop's window so that the search above finds them.
        for (QueuedItem& p : produced) p.window = loop.window;
        // Only a range that holds something is inserted: inserting an empty one in the
        // middle of a deque moves elements onto themselves, which empties their texts.
        if (!produced.empty()) {
          thread.queue.insert(it, std::make_move_iterator(produced.begin()), std::make_move_iterator(produced.end()));
        }
        continue;
      }
      // A negative keyCode means the item brings no key, so the thread's last key stays. An item
      // with event 0 can bring only a key and does not reach the loop.
      if (item.keyCode >= 0) {
        thread.keyCode = item.keyCode;
        thread.keyChar = item.keyChar;
      }
      if (item.event == 0) continue;
      if (!item.message.empty()) {
        // A refused entry: the person learns why before the event is handled; the event
        // then comes again, without its message.
        std::string message = std::exchange(item.message, {});
        // Put back in front before the box opens, so that it stays ahead of what is queued at the
        // end meanwhile.
        thread.queue.push_front(std::move(item));
        lock.unlock();
        MessageBox(message, kRefusedEntryCaption, icon::Exclamation, button::Ok, button::Ok);
        continue;
      }
      // Set before the handlers run, so that they can ask EVENT and FIELD.
      loop.current = {item.event, item.control};
      // A copy, because a handler may register or unregister others while the lock is off.
      std::vector<HandlerEntry> handlers;
      for (const HandlerEntry& h : window->handlers)
        if (h.event == item.event && h.control == item.control) handlers.push_back(h);
      if (handlers.empty()) return true;
      lock.unlock();
      bool consumed = false;
      for (const HandlerEntry& h : handlers) {
        if (h.operation(h.object) == 5) {
          consumed = true;
          break;
        }
      }
      if (!consumed) return true;
      lock.lock();
      // A handler may have ended loops, so the index is checked again before the consumed event is
      // cleared.
      if (index < thread.loops.size()) thread.loops[index].current = {};
      continue;
    }
    // Read under the same lock that found no item for the loop: a wake-up that comes after the
    // unlock changes the serial, and the checks below notice it.
    std::uint64_t serial = thread.wakeSerial;
    WindowId loopWindow = loop.window;
    lock.unlock();
    Flush();
    Backend& backend = CurrentBackend();
    if (backend.needsGuiThread() && thread.number != 1) {
      lock.lock();
      thread.cv.wait(lock, [&] { return thread.wakeSerial != serial || thread.stopping; });
    } else {
      {
        std::lock_guard check(s.mutex);
        if (thread.wakeSerial != serial || thread.stopping) continue;
      }
      backend.waitForEvent(thread.number, loopWindow);
    }
  }
}

// Ends loop `index` and every loop nested in it.
int PopLoop(ThreadState& thread, std::size_t index) {
  std::lock_guard lock(State().mutex);
  if (index < thread.loops.size()) thread.loops.resize(index);
  return 1;
}

}  // namespace

int EVENT() {
  ThreadState& t = CurrentThread();
  std::lock_guard lock(State().mutex);
  Loop* loop = InnermostLoop(t);
  return loop ? loop->current.event : 0;
}

ControlId FIELD() {
  ThreadState& t = CurrentThread();
  std::lock_guard lock(State().mutex);
  Loop* loop = InnermostLoop(t);
  return loop ? loop->current.field : 0;
}

ControlId ACCEPTED() {
  ThreadState& t = CurrentThread();
  std::lock_guard lock(State().mutex);
  Loop* loop = InnermostLoop(t);
  return loop && loop->current.event == event::Accepted ? loop->current.field : 0;
}

int KEYCODE() {
  ThreadState& t = CurrentThread();
  std::lock_guard lock(State().mutex);
  return t.keyCode;
}

int KEYCHAR() {
  ThreadState& t = CurrentThread();
  std::lock_guard lock(State().mutex);
  return t.keyChar;
}

void SETKEYCODE(int code) {
  ThreadState& t = CurrentThread();
  std::lock_guard lock(State().mutex);
  t.keyCode = code;
  t.keyChar = 0;
}

ControlId FOCUS() {
  CurrentThread();
  std::lock_guard lock(State().mutex);
  WindowState* w = ResolveTarget();
  return w ? w->focus : 0;
}

ControlId LASTFIELD() {
  CurrentThread();
  std::lock_guard lock(State().mutex);
  WindowState* w = ResolveTarget();
  return w && !w->controls.empty() ? w->controls.rbegin()->first : 0;
}

std::int32_t CLOCK() {
  using namespace std::chrono;
  static const steady_clock::time_point start = steady_clock::now();
  auto hundredths = duration_cast<milliseconds>(steady_clock::now() - start).count() / 10;
  // 1234 milliseconds give 123; the remainder keeps the count between 0 and 2147483646, within 32
  // bits.
  return static_cast<std::int32_t>(hundredths % 2147483647LL);
}

void YIELD() {
  Flush();
  int thread = THREAD();
  Backend& backend = CurrentBackend();
  if (backend.needsGuiThread() && thread != 1) return;
  backend.yield(thread);
}

bool TAKEKEY(int code) {
  auto& s = State();
  ThreadState& self = CurrentThread();
  std::lock_guard lock(s.mutex);
  // Matches only raw key input, for any of the thread's windows; presses already translated stay
  // queued.
  const auto pressed = std::find_if(self.queue.begin(), self.queue.end(), [code](const QueuedItem& item) {
    return item.input && item.input->kind == InputItem::Kind::Key && item.input->keyCode() == code;
  });
  if (pressed == self.queue.end()) return false;
  self.queue.erase(pressed);
  return true;
}

void POST(int event, ControlId control, int thread) {
  auto& s = State();
  ThreadState* self = thread == 0 ? &CurrentThread() : nullptr;
  int number = 0;
  {
    std::lock_guard lock(s.mutex);
    ThreadState* t = self ? self : FindThread(thread);
    if (!t) return;
    WindowState* w = FindWindow(t->target);
    if (!w || w->closed) return;
    Enqueue(*w, QueuedItem{.event = event, .control = control});
    number = t->number;
  }
  // Woken after the lock is released, by the number found above, since `thread` may be 0.
  Wake(number);
}

int StartEventLoop() {
  ThreadState& t = CurrentThread();
  std::size_t index = 0;
  {
    std::lock_guard lock(State().mutex);
    Loop loop;
    loop.window = t.target;
    WindowState* w = FindWindow(t.target);
    loop.over = t.stopping || !w || w->closed;
    // Pushed even when already over, so that the matching EndEventLoop pops this loop and answers
    // 1 instead of ending an outer loop's event.
    t.loops.push_back(loop);
    index = t.loops.size() - 1;
  }
  bool got = false;
  try {
    got = FetchEvent(t, index);
  } catch (...) {
    PopLoop(t, index);  // a wait that was aborted leaves no loop behind
    throw;
  }
  if (!got) {
    std::lock_guard lock(State().mutex);
    if (index < t.loops.size()) t.loops[index].over = true;
    return 0;
  }
  return 1;
}

int EndEventLoop(int mode) {
  ThreadState& t = CurrentThread();
  std::size_t index = 0;
  CurrentEvent ended;
  WindowId window = 0;
  {
    std::lock_guard lock(State().mutex);
    if (t.loops.empty()) return 1;
    index = t.loops.size() - 1;
    Loop& loop = t.loops[index];
    ended = loop.current;
    loop.current = {};
    window = loop.window;
    if (mode == -1) loop.over = true;
  }
  // Only an event of the window itself closes it, and only in mode 0; after mode 1 the window
  // stays open and the loop goes on. Once it is closed, FetchEvent below answers false.
  bool closes = mode == 0 && ended.field == 0 && (ended.event == event::CloseWindow || ended.event == event::CloseDown);
  if (closes) CloseWindowNow(window);
  bool got = false;
  try {
    got = FetchEvent(t, index);
  } catch (...) {
    PopLoop(t, index);
    throw;
  }
  return got ? 0 : PopLoop(t, index);
}

void EndEventLoops() {
  ThreadState& t = CurrentThread();
  std::lock_guard lock(State().mutex);
  for (Loop& loop : t.loops) loop.over = true;
}

void REGISTEREVENT(int event, EventOperation operation, void* object, ControlId control) {
  if (!operation) return;
  CurrentThread();
  std::lock_guard lock(State().mutex);
  WindowState* w = ResolveTarget();
  if (!w) return;
  // The control counts too: the same operation and object for two controls are two registrations,
  // which one UNREGISTEREVENT removes together.
  for (const HandlerEntry& h : w->handlers)
    if (h.event == event && h.operation == operation && h.object == object && h.control == control) return;
  w->handlers.push_back({event, operation, object, control});
}

void UNREGISTEREVENT(int event, EventOperation operation, void* object) {
  auto& s = State();
  ThreadState& t = CurrentThread();
  std::lock_guard lock(s.mutex);
  for (WindowId id : t.windows) {
    if (WindowState* w = FindWindow(id)) {
      std::erase_if(w->handlers, [&](const HandlerEntry& h) {
        return h.event == event && h.operation == operation && h.object == object;
      });
    }
  }
}

}  // namespace qor

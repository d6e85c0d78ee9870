// Windows: building them from resources, showing and releasing them.
//
// A window belongs to the runtime thread that built it: its events are queued on that
// thread, and its loop runs there. Its state (properties, controls, list rows from the
// bound queues, focus, selection) is owned by the runtime; property calls on it from
// other threads (SETTARGET to a window of another thread) are safe, one call at a time.
//
// Every call here sets the thread's target window where it says so; the calls of
// controls.h and properties.h act on the target window.
#pragma once

#include <string_view>
#include <vector>

#include "platform/core/queue.h"
#include "platform/ui/geometry.h"
#include "platform/ui/window_resource.h"

namespace qor {

// A handle to a window. Copyable; a zero number is no window. The window itself lives
// until freewindow (or until its thread ends).
struct Window {
  WindowId number = 0;
  explicit operator bool() const { return number != 0; }
  friend bool operator==(Window, Window) = default;
};

// Builds a window from the resource named `resource`, without showing it. Its list
// controls are bound, in control-number order, to `queues` (a missing or null entry
// leaves a list empty). `label` is the window's label (kept, answered by WindowLabel).
// On success `handle` names the new window, which becomes the thread's target window,
// and the result is true. When the resource is unknown the result is false, `handle` is
// cleared and ERRCODE() is 2 (not found).
bool pwopen(Window& handle, std::string_view resource, std::string_view label, std::vector<Queue*> queues = {});
bool pwopen(Window& handle, const WindowResource& resource, std::string_view label, std::vector<Queue*> queues = {});

// Shows the window (it becomes the thread's target window) and queues the OpenWindow event
// followed by Sized for it. A window already shown, a closed window or
// an empty handle is ignored. Must be called on the window's thread.
void OPENwindow(Window& handle);
// The same, the window owned by `owner` (kept on top of it; `owner` may belong to
// another thread).
void OPENowned(Window& handle, Window owner);

// Closes (when shown) and releases the window; its loops end; the handle is cleared.
// An empty or stale handle is ignored. After it the thread's target window is the most
// recently opened window of the thread that still exists (or none).
void freewindow(Window& handle);

// Makes `window` the thread's target window; an empty handle makes the thread's own
// most recent window the target. A stale handle is ignored.
void SETTARGET(Window window = {});
// The thread's target window (empty when none).
Window TARGET();
// The label given to pwopen, empty for a stale handle.
std::string WindowLabel(Window window);
// True while the window exists and has not been closed.
bool IsWindowOpen(Window window);

}  // namespace qor

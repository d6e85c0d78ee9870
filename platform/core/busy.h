// Long work: what the runtime does while one of its calls goes on for long.
//
// A call that may take long (a view reading past many records its filter does not take)
// says so now and then with StillBusy(). The window services install a hook there that
// lets the windows of the process be drawn meanwhile (YIELD), so that a long search
// leaves no window frozen; the input that arrives meanwhile waits in its queue. Without a
// hook (kvd, the storage alone) StillBusy only reads the clock, and seldom.
//
// The hook runs on the thread that called StillBusy and must not call back into the
// work that is going on. Setting the hook is thread-safe.
#pragma once

#include <chrono>

namespace qor {

using BusyHook = void (*)();

// Installs `hook` (null: none); answers the hook it replaces.
BusyHook SetBusyHook(BusyHook hook);

// Calls the hook when at least the busy interval (a tenth of a second) has passed since
// this thread's last call of it (or since its first StillBusy).
void StillBusy();

// Sets the busy interval; answers the one it replaces. Tests shorten it.
std::chrono::milliseconds SetBusyInterval(std::chrono::milliseconds interval);

}  // namespace qor

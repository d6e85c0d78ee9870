// Runtime threads.
//
// Thread 1 is the thread that first used the runtime (the process's main thread, where a
// GUI backend runs its GUI). START2 starts further threads, numbered 2, 3, ... in order;
// each has its own event queue, windows, target window and loops. When a thread's
// procedure returns, the windows it still has are released.
//
// When the process ends (HALT, EndProcess, std::exit, the end of main) while started
// threads still run, the runtime asks them to stop (their loops end, as in
// ResetWindowServices) and waits up to half a second for them to end. One that does not
// (blocked for good, or waiting for a GUI that is gone) is left to the end of the
// process: the process always ends, with its own exit code.
#pragma once

#include <string>
#include <string_view>

namespace qor {

// The calling thread's runtime number; a thread the runtime did not start (and that is
// not thread 1) gets the next number the first time it asks.
int THREAD();

// A procedure run on a thread of its own; its parameters are texts (an object's address
// travels as its decimal text).
using ThreadProcedure = void (*)(std::string_view first, std::string_view second);

// Starts `procedure` on a new runtime thread and answers that thread's number at once
// (the procedure may not have begun yet); 0 when `procedure` is null or the system
// refuses a new thread. A Halted exception (dialogs.h) ending the procedure ends only
// that thread. Thread-safe.
int START2(ThreadProcedure procedure, std::string first = {}, std::string second = {});

// Waits until every thread started by START2 has ended, then joins them. For shutdown
// and tests; must not be called from a started thread. On thread 1 with a GUI backend
// the backend keeps running meanwhile (its yield, every few milliseconds), so a thread
// blocked in a call marshalled to the GUI thread can finish and end.
void JoinThreads();

// How many threads started by START2 are still running. Thread-safe.
int RunningThreads();

}  // namespace qor

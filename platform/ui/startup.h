// The runtime's start-up and close-down: what a program's entry point hands the runtime,
// the version check, and the end of the process.
//
// A program describes itself to the runtime in a start-up descriptor: its table of module
// routines (each takes one flag, 0 at the program's start and 1 at its end) and the block
// of its program-wide request variables. sysinit calls every module routine with 0, in
// table order, before it returns; the same routines are called with 1, in reverse order,
// exactly once when the program ends: from CloseDown, or, when the process ends another
// way (HALT, std::exit), from the runtime's exit handler.
//
// The usual entry point:
//
//   qor::sysinit(descriptor);
//   if (qor::checkversion(261, 0, 0) == 0) qor::EndProcess(0);
//   ProgramMain();  // starts with qor::code()
//   qor::CloseDown();
//   qor::EndProcess(0);
//
// Main thread (runtime thread 1) only; nothing here is thread-safe.
#pragma once

#include <cstddef>
#include <vector>

namespace qor {

// The runtime's own version, compared with the one a program was built for.
inline constexpr int kRuntimeVersion = 261;

// A module routine: flag 0 at the program's start, non-zero (1) at its end.
using ModuleRoutine = void (*)(int flag);

struct StartupDescriptor {
  std::vector<ModuleRoutine> modules;  // in the order they are called at start
  // The block of the program-wide request variables. The runtime keeps one copy of it,
  // the main thread's: threads it starts share that copy (the program uses it from the
  // main thread only). Answered by ProgramBlock.
  void* programBlock = nullptr;
  std::size_t programBlockSize = 0;
};

// Takes the program's descriptor: calls every module routine with 0, in table order,
// and arranges for the routines to be called with 1, in reverse order, once at the end.
// The calling thread becomes runtime thread 1 when no thread has used the runtime yet.
// A second sysinit before the end routines have run is ignored.
void sysinit(const StartupDescriptor& descriptor);

// Non-zero when this runtime can run a program built for runtime `version` (`minor` and
// `options` are accepted for the runtime's signature; they are not used); 0 when it is
// newer than this runtime.
int checkversion(int version, int minor, int options);

// A module's initialisation: makes the calling thread runtime thread 1 when no thread
// has used the runtime yet.
void init();

// Marks the start of the program's own code (after its module routines and version
// check); ProgramCodeStarted answers it.
void code();
bool ProgramCodeStarted();

// The program block handed over in sysinit (null before).
void* ProgramBlock();

// Closes the runtime down: runs the module routines' end calls (once), ends every event
// loop and thread and releases every window (ResetWindowServices), then releases the
// backend (a headless one takes its place). Further runtime calls still work, headless.
void CloseDown();

// Ends the process with exit code `code`: the module routines' end calls that have not
// run yet run first; output is flushed. Never returns.
[[noreturn]] void EndProcess(int code);

}  // namespace qor

// Interrupts (Ctrl+C, a polite kill, a closed terminal): long runs stop between two records, undo their
// transaction and, for a file they made, remove it, instead of dying half-way.
#pragma once

namespace kvd {

// Catches SIGINT, SIGTERM and SIGHUP from now on; a second signal ends the process at once.
void CatchInterrupts();
// True once a caught signal arrived. Safe from any thread.
bool Interrupted();

}  // namespace kvd

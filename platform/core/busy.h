// Long work: what the runtime does while one of its calls goes on for long.
//
// A call that may take long (a view reading past many records its filter does not take)
// says so now and then with StillBusy(). The window services install a hook there that
// lets the windows of the process be drawn meanwhile (YIELD), so that a long search
// leaves no window frozen; the input that arrives meanwhile waits in its queue. Without a
// hook (kvd, the storage alone) StillBusy only reads the clock, and seldom.
//
// Work that knows how much it has to do (a view reading through a file) says so with a
// BusyExtent and counts what it has done with BusyDone; the hook can then show how far it
// got (BusyPercent) and tell it to stop (StopBusyWork): StillBusy answers true from then
// on, and the work ends early with the error of a cancelled call (LastCallCancelled).
//
// The hook runs on the thread that called StillBusy and must not call back into the
// work that is going on. Setting the hook is thread-safe; the extent, the count and the
// stop belong to the calling thread.
#pragma once

#include <chrono>
#include <cstdint>

namespace qor {

using BusyHook = void (*)();

// Installs `hook` (null: none); answers the hook it replaces.
BusyHook SetBusyHook(BusyHook hook);

// Calls the hook when at least the busy interval (a tenth of a second) has passed since
// this thread's last call of it (or since its first StillBusy). Answers true when the work
// has been told to stop (StopBusyWork): it should end as soon as it can.
bool StillBusy();

// While one lives, this thread's work has `units` to do (records to read); the count of
// done units starts at 0 and no stop is asked. They nest: the outer one is back after.
class BusyExtent {
 public:
  explicit BusyExtent(std::int64_t units);
  ~BusyExtent();
  BusyExtent(const BusyExtent&) = delete;
  BusyExtent& operator=(const BusyExtent&) = delete;

 private:
  std::int64_t units_, done_;
  bool stop_;
};

// Counts `units` more done by this thread's work (nothing without a BusyExtent).
void BusyDone(std::int64_t units = 1);

// While one lives, this thread's work goes on where nothing counts it (a statement a
// server runs whole): BusyPercent answers -1 meanwhile, so that no share that stands still
// is shown as how far the work got.
class BusyUncounted {
 public:
  BusyUncounted();
  ~BusyUncounted();
  BusyUncounted(const BusyUncounted&) = delete;
  BusyUncounted& operator=(const BusyUncounted&) = delete;

 private:
  bool outer_;
};

// How far this thread's work has got: 0 to 99 (a share of its extent; never 100, as the
// count is an estimate), or -1 without a BusyExtent or while a BusyUncounted lives.
int BusyPercent();

// Tells this thread's work with a BusyExtent to stop (from the hook); without one it does
// nothing, so that no later work is stopped by it.
void StopBusyWork();
// Whether this thread's work has been told to stop.
bool BusyStopAsked();
// Whether this thread's work can be told to stop (it has a BusyExtent).
bool BusyCanStop();

// The driver code of a call that stopped because it was told to (ERRCODE() is then
// err::DriverError), and whether the last failed call of this thread was one.
inline constexpr const char* kCancelledCode = "cancelled";
bool LastCallCancelled();

// Sets the busy interval; answers the one it replaces. Tests shorten it.
std::chrono::milliseconds SetBusyInterval(std::chrono::milliseconds interval);

}  // namespace qor

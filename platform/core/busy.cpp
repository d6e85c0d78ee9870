/*
 * Runs a hook now and then during long work and keeps that work's progress and stop flag. Hook and
 * interval are shared by all threads; the rest is thread-local. Work opens a BusyExtent, counts
 * with BusyDone and polls StillBusy, and the hook can set the flag that StillBusy returns.
 */
#include "platform/core/busy.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "platform/core/error_state.h"

namespace qor {

namespace {

std::atomic<BusyHook> installed{nullptr};
std::atomic<std::chrono::milliseconds::rep> intervalMs{100};
thread_local std::chrono::steady_clock::time_point lastCall{};
// This thread's work: its extent (-1: none), what it has done, and whether it must stop.
thread_local std::int64_t extentUnits = -1;
thread_local std::int64_t doneUnits = 0;
thread_local bool stopAsked = false;
thread_local bool uncounted = false;

}  // namespace

BusyHook SetBusyHook(BusyHook hook) { return installed.exchange(hook); }

std::chrono::milliseconds SetBusyInterval(std::chrono::milliseconds interval) {
  return std::chrono::milliseconds(intervalMs.exchange(interval.count()));
}

bool StillBusy() {
  const BusyHook hook = installed.load();
  const auto now = std::chrono::steady_clock::now();
  if (lastCall == std::chrono::steady_clock::time_point{}) lastCall = now;
  if (now - lastCall < std::chrono::milliseconds(intervalMs.load())) return stopAsked;
  // Stamped before the hook runs, so a hook slower than the interval is due again at the next
  // StillBusy.
  lastCall = now;
  if (hook != nullptr) hook();
  return stopAsked;
}

// The initializers save the outer work's state before the body resets it; the destructor puts it
// back, dropping the inner count and any stop asked meanwhile.
BusyExtent::BusyExtent(std::int64_t units) : units_(extentUnits), done_(doneUnits), stop_(stopAsked) {
  extentUnits = units < 0 ? 0 : units;
  doneUnits = 0;
  stopAsked = false;
}

BusyExtent::~BusyExtent() {
  extentUnits = units_;
  doneUnits = done_;
  stopAsked = stop_;
}

void BusyDone(std::int64_t units) {
  if (extentUnits >= 0) doneUnits += units;
}

BusyUncounted::BusyUncounted() : outer_(uncounted) { uncounted = true; }

BusyUncounted::~BusyUncounted() { uncounted = outer_; }

int BusyPercent() {
  if (extentUnits < 0 || uncounted) return -1;
  // An extent of 0 must leave here, before the division. Otherwise 45 of 200 units give 4500 / 200
  // = 22.
  if (extentUnits == 0 || doneUnits >= extentUnits) return 99;
  return static_cast<int>(std::min<std::int64_t>(99, doneUnits * 100 / extentUnits));
}

void StopBusyWork() {
  if (extentUnits >= 0) stopAsked = true;
}

bool BusyStopAsked() { return stopAsked; }

bool BusyCanStop() { return extentUnits >= 0; }

bool LastCallCancelled() { return ERRCODE() == err::DriverError && FILEERRORCODE() == kCancelledCode; }

}  // namespace qor

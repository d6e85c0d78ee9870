/*
 * Limits a process-wide hook by a clock kept per thread: StillBusy runs the installed hook only
 * once the interval has passed since that thread's last due call.
 */
#include "platform/core/busy.h"

#include <atomic>
#include <chrono>

namespace qor {

namespace {

std::atomic<BusyHook> installed{nullptr};
std::atomic<std::chrono::milliseconds::rep> intervalMs{100};
thread_local std::chrono::steady_clock::time_point lastCall{};

}  // namespace

BusyHook SetBusyHook(BusyHook hook) { return installed.exchange(hook); }

std::chrono::milliseconds SetBusyInterval(std::chrono::milliseconds interval) {
  return std::chrono::milliseconds(intervalMs.exchange(interval.count()));
}

void StillBusy() {
  const BusyHook hook = installed.load();
  const auto now = std::chrono::steady_clock::now();
  if (lastCall == std::chrono::steady_clock::time_point{}) lastCall = now;
  if (now - lastCall < std::chrono::milliseconds(intervalMs.load())) return;
  // Set before the hook runs, so the hook's own time counts toward the next interval.
  lastCall = now;
  if (hook != nullptr) hook();
}

}  // namespace qor

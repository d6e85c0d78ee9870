// Long work: the busy hook is called at most once a busy interval.
#include "platform/core/busy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace qor {
namespace {

int calls = 0;
void Count() { ++calls; }

TEST(BusyTest, TheHookIsCalledOnceAnIntervalHasPassedAndNotBefore) {
  calls = 0;
  const BusyHook before = SetBusyHook(&Count);
  const auto interval = SetBusyInterval(std::chrono::milliseconds(30));
  StillBusy();
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  StillBusy();  // an interval since the last call: the hook runs
  const int afterInterval = calls;
  StillBusy();  // at once again: it does not
  EXPECT_EQ(afterInterval, 1);
  EXPECT_EQ(calls, 1);
  SetBusyHook(nullptr);
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  StillBusy();  // no hook: nothing to call
  EXPECT_EQ(calls, 1);
  SetBusyInterval(interval);
  SetBusyHook(before);
}

}  // namespace
}  // namespace qor

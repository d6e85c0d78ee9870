// However the process ends (HALT on any thread, EndProcess, std::exit as at the end of
// main) while threads started by START2 still run, it ends with its own exit code: one
// thread waits in its event loop, one is blocked for good, and with a GUI backend one
// waits for a message box the GUI thread never shows.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include "platform/ui/dialogs.h"
#include "platform/ui/startup.h"
#include "platform/ui/threads.h"
#include "tests/platform/ui/gui_thread_backend.h"
#include "tests/platform/ui/ui_fixture.h"

namespace qor::testing {
namespace {

using namespace std::chrono_literals;

std::atomic<int> gWaiting{0};  // threads that have reached the place where they wait

void WaitInItsLoop(std::string_view, std::string_view) {
  Window w;
  pwopen(w, quillet::kToolboxWindow, "P10$W");
  OPENwindow(w);
  ++gWaiting;
  if (StartEventLoop()) {
    do {
    } while (!EndEventLoop(0));
  }
}

void BlockForGood(std::string_view, std::string_view) {
  std::promise<void> never;
  ++gWaiting;
  never.get_future().wait();
}

void WaitForTheGui(std::string_view, std::string_view) {
  ++gWaiting;
  MessageBox("Never shown", "Toolbox", {}, button::Ok, button::Ok);
}

void HaltHere(std::string_view level, std::string_view) { HALT(std::stoi(std::string(level)), "from a thread"); }

enum class Ending { HaltOnThreadOne, HaltOnAStartedThread, EndProcess, Exit };

struct EndCase {
  const char* name;
  Ending ending;
  int code;
  bool gui;  // a GUI backend (calls of other threads marshalled to thread 1) instead of headless
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

// Starts the threads, waits until each waits, then ends the process as `c` says.
[[noreturn]] void EndWithThreadsRunning(const EndCase& c) {
  HeadlessBackend* backend = nullptr;
  GuiThreadBackend* gui = nullptr;
  if (c.gui) {
    auto owned = std::make_unique<GuiThreadBackend>();
    backend = gui = owned.get();
    UseBackend(std::move(owned));
    gui->setServeTimeout(std::chrono::hours(1));
  } else {
    backend = &StartHeadlessSession();
  }
  backend->haltThrows(false);
  backend->setStallTimeout(std::chrono::hours(1));  // the loop waits for good
  quillet::RegisterWindowResources();

  START2(&WaitInItsLoop);
  START2(&BlockForGood);
  int expected = 2;
  while (gWaiting < expected) {
    if (gui) gui->runPending();  // the loop's window presented and measured
    std::this_thread::sleep_for(1ms);
  }
  if (gui) {
    gui->runPending();
    START2(&WaitForTheGui);
    ++expected;
    while (gWaiting < expected) std::this_thread::sleep_for(1ms);
    gui->waitUntilQueued(1000ms);  // never served from here on
  }

  switch (c.ending) {
    case Ending::HaltOnThreadOne: HALT(c.code, "bye"); break;
    case Ending::HaltOnAStartedThread: START2(&HaltHere, std::to_string(c.code)); break;
    case Ending::EndProcess: EndProcess(c.code);
    case Ending::Exit: std::exit(c.code);
  }
  for (;;) std::this_thread::sleep_for(1s);  // thread 1 waits on while the process ends
}

class ProcessEndDeathTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(ProcessEndDeathTest, EndsWithItsExitCodeWhileStartedThreadsStillRun) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const EndCase& c = GetParam();
  EXPECT_EXIT(EndWithThreadsRunning(c), ::testing::ExitedWithCode(c.code), "");
}

INSTANTIATE_TEST_SUITE_P(Ways, ProcessEndDeathTest,
                         ::testing::Values(EndCase{"HaltOnThreadOne", Ending::HaltOnThreadOne, 0, true},
                                           EndCase{"HaltWithALevel", Ending::HaltOnThreadOne, 3, false},
                                           EndCase{"HaltOnAStartedThread", Ending::HaltOnAStartedThread, 0, true},
                                           EndCase{"HaltOnAStartedThreadHeadless", Ending::HaltOnAStartedThread, 0,
                                                   false},
                                           EndCase{"EndProcess", Ending::EndProcess, 0, false},
                                           EndCase{"ExitAsAtTheEndOfMain", Ending::Exit, 0, true}),
                         [](const ::testing::TestParamInfo<EndCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace qor::testing

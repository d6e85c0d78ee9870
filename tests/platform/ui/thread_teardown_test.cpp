// Ending runtime threads from the GUI thread. While thread 1 waits for threads to end
// (ResetWindowServices, JoinThreads) it keeps serving a GUI backend, so a thread blocked
// in a call that only the GUI thread runs (a message box, a text measurement) gets its
// answer, goes on and ends.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/properties.h"
#include "platform/ui/threads.h"
#include "tests/platform/ui/gui_thread_backend.h"
#include "tests/platform/ui/ui_fixture.h"

namespace qor::testing {
namespace {

using namespace std::chrono_literals;

// What the started thread got to (read by thread 1 once the thread has ended).
std::atomic<bool> gInLoop{false};
std::atomic<int> gMeasured{-1};

void RunLoopOnOwnWindow() {
  Window w;
  pwopen(w, quillet::kToolboxWindow, "P10$W");
  OPENwindow(w);
  gInLoop = true;
  if (StartEventLoop()) {
    do {
    } while (!EndEventLoop(0));
  }
}

// Asks thread 1 for a message box, then runs a loop on a window of its own.
void BoxThenLoop(std::string_view, std::string_view) {
  MessageBox("Before the loop", "Toolbox", {}, button::Ok, button::Ok);
  RunLoopOnOwnWindow();
}

// Runs a loop on a window of its own; once that loop has been ended, has a new text
// measured and asks for a message box.
void LoopThenMeasure(std::string_view, std::string_view) {
  RunLoopOnOwnWindow();
  ControlId text = CREATE(0, ctl::Text);
  SetPropS(prop::Text, text, "Measured");
  gMeasured = GetPropV(prop::Width, text);
  MessageBox("After the loop", "Toolbox", {}, button::Ok, button::Ok);
}

// Asks thread 1 for a message box and ends.
void BoxThenEnd(std::string_view, std::string_view) { MessageBox("Only this", "Toolbox", {}, button::Ok, button::Ok); }

struct TeardownCase {
  const char* name;
  ThreadProcedure procedure;
  // True: thread 1 ends it as soon as it has asked the GUI thread for something, without
  // serving it first; false: once it waits in its loop.
  bool blockedOnTheGui;
  void (*teardown)();
  std::vector<std::string> boxes;  // the message boxes shown, in order
  int measured;                    // the width the thread measured; -1: none
};

void PrintTo(const TeardownCase& c, std::ostream* os) { *os << c.name; }

class ThreadTeardownTest : public ::testing::TestWithParam<TeardownCase> {
 protected:
  void SetUp() override {
    ResetWindowServices();
    auto owned = std::make_unique<GuiThreadBackend>();
    gui = owned.get();
    UseBackend(std::move(owned));
    gui->setServeTimeout(2000ms);
    quillet::RegisterWindowResources();
    gInLoop = false;
    gMeasured = -1;
  }
  void TearDown() override {
    ResetWindowServices();
    UseBackend(nullptr);
  }

  GuiThreadBackend* gui = nullptr;
};

TEST_P(ThreadTeardownTest, ThreadOneServesTheGuiUntilTheThreadHasEnded) {
  const TeardownCase& c = GetParam();
  START2(c.procedure);
  if (c.blockedOnTheGui) {
    ASSERT_TRUE(gui->waitUntilQueued(2000ms));
  } else {
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (!gInLoop && std::chrono::steady_clock::now() < deadline) {
      gui->runPending();  // its window's measurements and presentation
      std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(gInLoop);
  }
  c.teardown();

  EXPECT_EQ(RunningThreads(), 0);
  EXPECT_EQ(gui->unserved.load(), 0) << "a thread's call to the GUI thread was left waiting";
  EXPECT_EQ(gui->offGuiCalls.load(), 0);
  std::vector<std::string> boxes;
  for (const MessageBoxRecord& box : gui->messageBoxes()) boxes.push_back(box.request.text);
  EXPECT_EQ(boxes, c.boxes);
  EXPECT_EQ(gMeasured.load(), c.measured);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ThreadTeardownTest,
    ::testing::Values(
        TeardownCase{"JoinWhileItWaitsForAMessageBox", &BoxThenEnd, true, &JoinThreads, {"Only this"}, -1},
        TeardownCase{
            "ResetWhileItWaitsForAMessageBox", &BoxThenLoop, true, &ResetWindowServices, {"Before the loop"}, -1},
        TeardownCase{"ResetEndsItsLoopAndItMeasuresAfterwards",
                     &LoopThenMeasure,
                     false,
                     &ResetWindowServices,
                     {"After the loop"},
                     8 * HeadlessBackend::kCharWidth}),
    [](const ::testing::TestParamInfo<TeardownCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace qor::testing

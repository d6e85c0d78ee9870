/*
 * Drives the runtime's event loop with scripted input: a test opens the browse window, queues
 * steps on `headless`, then runs the loop and compares the events it recorded. The RunLoop
 * callback's answer steers each event as EndEventLoop's argument does: 0 asks for the default
 * handling, 1 marks it handled, -1 leaves the loop. Nested loops are started from inside that
 * callback, so the outer loop stands still until they end. The thread tests start their thread on
 * the OpenWindow event, have it post to thread 1, and join it before the final checks.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/ui/controls.h"
#include "platform/ui/properties.h"
#include "platform/ui/threads.h"
#include "tests/platform/ui/ui_fixture.h"

namespace qor::testing {
namespace {

namespace bw = quillet::browse_window;
using EventLoopTest = UiTest;

TEST_F(EventLoopTest, OpeningQueuesOpenedThenSizedAndAButtonPressIsAccepted) {
  Window w = OpenBrowseWindow();
  headless->pressButton(bw::AutofitAll).pressButton(bw::Close).closeBox();
  std::vector<SeenEvent> seen = RunLoop();
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].event, event::OpenWindow);
  EXPECT_EQ(seen[1].event, event::Sized);
  // The fields are the event, its control, the accepted control, the key code and the key
  // character.
  EXPECT_EQ(seen[2], (SeenEvent{event::Accepted, bw::AutofitAll, bw::AutofitAll, 0, 0}));
  EXPECT_EQ(seen[3], (SeenEvent{event::Accepted, bw::Close, bw::Close, 0, 0}));
  EXPECT_EQ(seen[4], (SeenEvent{event::CloseWindow, 0, 0, 0, 0}));
  // The close box's default handling closed the window and ended the loop.
  EXPECT_FALSE(IsWindowOpen(w));
  EXPECT_TRUE(headless->shownWindows().empty());
  EXPECT_EQ(EVENT(), 0);
}

TEST_F(EventLoopTest, HandledCloseKeepsTheWindowAndLeavingTheLoopDoesNotCloseIt) {
  Window w = OpenBrowseWindow();
  headless->closeBox().closeBox();
  int closes = 0;
  // The first close is marked handled (the window refuses to close), the second one
  // leaves the loop with -1.
  RunLoop([&](const SeenEvent& e) { return e.event == event::CloseWindow ? (++closes == 1 ? 1 : -1) : 0; });
  EXPECT_EQ(closes, 2);
  EXPECT_TRUE(IsWindowOpen(w));
  EXPECT_EQ(headless->shownWindows().size(), 1u);
  freewindow(w);
  // freewindow also clears the caller's handle, so `w` tests false afterwards.
  EXPECT_FALSE(w);
  EXPECT_TRUE(headless->shownWindows().empty());
}

TEST_F(EventLoopTest, ANestedLoopGetsTheEventsDuringOneEventAndTheOuterEventComesBack) {
  OpenBrowseWindow();
  headless->pressButton(bw::AutofitAll).pressButton(bw::Close).pressButton(bw::AutofitAll).closeBox();
  std::vector<SeenEvent> inner;
  SeenEvent afterInner;
  // AfterOpening drops the opening events, so outer[0] is the first AutofitAll press. That press
  // runs the inner loop, which takes Close; the second AutofitAll and the close box then return to
  // the outer loop, giving three events. The inner.empty() condition keeps the second press from
  // starting another inner loop.
  std::vector<SeenEvent> outer = AfterOpening(RunLoop([&](const SeenEvent& e) {
    if (e.event == event::Accepted && e.accepted == bw::AutofitAll && inner.empty()) {
      // An inner loop (like edit in place) until Close is pressed.
      StartEventLoop();
      do {
        // StartEventLoop has already fetched an event when it returns, so the body must run before
        // the first EndEventLoop; a plain while loop would lose the Close press.
        inner.push_back(Current());
      } while (!EndEventLoop(ACCEPTED() == bw::Close ? -1 : 0));
      afterInner = Current();
    }
    return 0;
  }));
  ASSERT_EQ(inner.size(), 1u);
  EXPECT_EQ(inner[0].accepted, bw::Close);
  EXPECT_EQ(afterInner, (SeenEvent{event::Accepted, bw::AutofitAll, bw::AutofitAll, 0, 0}));
  ASSERT_EQ(outer.size(), 3u);
  EXPECT_EQ(outer[1].accepted, bw::AutofitAll);
  EXPECT_EQ(outer[2].event, event::CloseWindow);
}

TEST_F(EventLoopTest, ClosingTheWindowInANestedLoopEndsTheOuterLoopToo) {
  Window w = OpenBrowseWindow();
  headless->pressButton(bw::AutofitAll).closeBox();
  int innerEvents = 0;
  std::vector<SeenEvent> outer = AfterOpening(RunLoop([&](const SeenEvent& e) {
    if (e.event == event::Accepted) {
      // The inner loop takes the close box, and the default handling behind EndEventLoop(0) closes
      // the window. The outer loop then finds no window left and ends after this callback,
      // although it answers 0.
      StartEventLoop();
      do ++innerEvents;
      while (!EndEventLoop(0));
    }
    return 0;
  }));
  EXPECT_EQ(innerEvents, 1);    // the close event
  EXPECT_EQ(outer.size(), 1u);  // the accepted event that ran the inner loop
  EXPECT_FALSE(IsWindowOpen(w));
}

TEST_F(EventLoopTest, EndEventLoopsEndsEveryNestedLoop) {
  Window w = OpenBrowseWindow();
  headless->pressButton(bw::AutofitAll).pressButton(bw::Close);
  bool innerEnded = false;
  RunLoop([&](const SeenEvent& e) {
    if (e.accepted == bw::AutofitAll) {
      StartEventLoop();
      // The comma expression calls EndEventLoops and still passes 0, so the end comes from that
      // call and not from a -1. The script has no close box, so the outer loop has to be ended by
      // the same call.
      while (!EndEventLoop(ACCEPTED() == bw::Close ? (EndEventLoops(), 0) : 0)) {
      }
      innerEnded = true;
    }
    return 0;
  });
  EXPECT_TRUE(innerEnded);
  EXPECT_TRUE(IsWindowOpen(w));  // ended loops, not a closed window
  EXPECT_EQ(headless->pendingSteps(), 0u);
}

TEST_F(EventLoopTest, WithoutAWindowNoLoopRuns) {
  // 0 from StartEventLoop means there is no loop to enter, and 1 from EndEventLoop means it is
  // over, so the usual do-while shape stops after one pass.
  EXPECT_EQ(StartEventLoop(), 0);
  EXPECT_EQ(EndEventLoop(0), 1);
  EXPECT_EQ(EndEventLoop(0), 1);  // no loop at all
}

TEST_F(EventLoopTest, PostedEventsArriveInOrderAndKeepTheKeyCode) {
  OpenBrowseWindow();
  headless->typeChar('b', bw::List);  // sets the key code, then the posted events come
  std::vector<SeenEvent> seen = AfterOpening(RunLoop([&](const SeenEvent& e) {
    if (e.event == event::AlertKey) {
      // Both events are posted while the key event is being handled and come after it. No other
      // key arrives in between, so NewSelection still carries 'B' and 'b'. The posted CloseWindow
      // ends the loop, as the script has no close box.
      POST(event::NewSelection, bw::List);
      POST(event::CloseWindow);
    }
    return 0;
  }));
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], (SeenEvent{event::AlertKey, bw::List, 0, 'B', 'b'}));
  EXPECT_EQ(seen[1], (SeenEvent{event::NewSelection, bw::List, 0, 'B', 'b'}));
  EXPECT_EQ(seen[2].event, event::CloseWindow);
}

// A handler object whose `answer` decides what happens to the event: 0 lets it go on to the loop,
// 5 consumes it.
struct Counter {
  int calls = 0;
  int answer = 0;
  int OnSized() {
    ++calls;
    return answer;
  }
};

TEST_F(EventLoopTest, RegisteredHandlersRunBeforeTheLoopAndFiveConsumesTheEvent) {
  OpenBrowseWindow();
  Counter passes, consumes{0, 5};
  REGISTEREVENT<&Counter::OnSized>(event::Sized, &passes);
  REGISTEREVENT<&Counter::OnSized>(event::Sized, &passes);  // once only
  // The run steps change the registrations between two resizes, so each resize meets a known set:
  // `passes` alone for 400x200, both for 420x220, `consumes` alone for 440x240.
  headless->resize(400, 200).run([&] { REGISTEREVENT<&Counter::OnSized>(event::Sized, &consumes); }).resize(420, 220);
  headless->run([&] { UNREGISTEREVENT<&Counter::OnSized>(event::Sized, &passes); }).resize(440, 240).closeBox();
  std::vector<SeenEvent> seen = RunLoop();
  int sizedSeen = static_cast<int>(
      std::count_if(seen.begin(), seen.end(), [](const SeenEvent& e) { return e.event == event::Sized; }));
  EXPECT_EQ(passes.calls, 3);    // opening, 400x200, 420x220 (consumed after it ran)
  EXPECT_EQ(consumes.calls, 2);  // 420x220 and 440x240
  EXPECT_EQ(sizedSeen, 2);       // opening and 400x200 reached the loop
}

TEST_F(EventLoopTest, AScriptThatEndsTooEarlyFailsInsteadOfHanging) {
  OpenBrowseWindow();
  // The script is empty, so only the two opening events can be delivered; the wait for a third one
  // throws after 50 ms.
  headless->setStallTimeout(std::chrono::milliseconds(50));
  EXPECT_EQ(StartEventLoop(), 1);  // 515
  EXPECT_EQ(EndEventLoop(0), 0);   // 561
  EXPECT_THROW(EndEventLoop(0), HeadlessStall);
}

TEST_F(EventLoopTest, ClockCountsHundredthsOfASecond) {
  std::int32_t before = CLOCK();
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  std::int32_t elapsed = CLOCK() - before;
  // 120 ms are 12 hundredths; the bounds leave one for rounding and up to two seconds for a slow
  // machine.
  EXPECT_GE(elapsed, 11);
  EXPECT_LT(elapsed, 200);
}

// ---- Threads ------------------------------------------------------------------------

std::atomic<int> gPosterThread{0};

// Runs on the started thread. START2 hands over its arguments as text, so the control and the
// target thread's number are parsed back here.
void PostAcceptedToThread(std::string_view control, std::string_view thread) {
  gPosterThread = THREAD();
  POST(event::Accepted, std::stoi(std::string(control)), std::stoi(std::string(thread)));
}

TEST_F(EventLoopTest, AnEventPostedFromASecondThreadReachesTheMainWindow) {
  OpenBrowseWindow();
  int main = THREAD();
  std::vector<SeenEvent> seen = AfterOpening(RunLoop([&](const SeenEvent& e) {
    if (e.event == event::OpenWindow) {
      EXPECT_GT(START2(&PostAcceptedToThread, std::to_string(bw::Close), std::to_string(main)), main);
    }
    return e.accepted == bw::Close ? -1 : 0;
  }));
  JoinThreads();
  EXPECT_EQ(main, 1);
  EXPECT_GT(gPosterThread.load(), 1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], (SeenEvent{event::Accepted, bw::Close, bw::Close, 0, 0}));
}

// A toolbox-like thread: its own window (owned by the main one) and loop; a press on its
// button is forwarded to the main thread's "Close".
void RunToolbox(std::string_view ownerText, std::string_view mainThread) {
  Window owner{std::stoi(std::string(ownerText))};
  Window box;
  pwopen(box, quillet::kToolboxWindow, "P10$W");
  SetPropS(prop::Text, 0, "Browse Actions");
  ControlId button = CREATE(0, ctl::Button);
  SetPropS(prop::Text, button, "&Close");
  UNHIDE(button);
  OPENowned(box, owner);
  // This loop belongs to the toolbox's thread and serves its window until the scripted close box
  // ends it.
  StartEventLoop();
  do {
    if (ACCEPTED() == button) POST(event::Accepted, quillet::browse_window::Close, std::stoi(std::string(mainThread)));
  } while (!EndEventLoop(0));
  freewindow(box);
}

TEST_F(EventLoopTest, AThreadOfItsOwnRunsItsWindowAndForwardsItsButtonToTheOwnerThread) {
  Window main = OpenBrowseWindow();
  // The steps are queued before the toolbox exists, since its thread starts only on the OpenWindow
  // event below. They find it by the text "Browse Actions" and its button as control 1.
  headless->pressButton(1, "Browse Actions").closeBox("Browse Actions");
  std::vector<SeenEvent> seen = AfterOpening(RunLoop([&](const SeenEvent& e) {
    if (e.event == event::OpenWindow) START2(&RunToolbox, std::to_string(main.number), "1");
    return e.accepted == bw::Close ? -1 : 0;
  }));
  // The main loop may leave on the forwarded press while the toolbox still has its close box to
  // handle, so the join must come before the checks on pending steps and running threads.
  JoinThreads();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].accepted, bw::Close);
  EXPECT_EQ(headless->pendingSteps(), 0u);
  EXPECT_EQ(RunningThreads(), 0);
}

}  // namespace
}  // namespace qor::testing

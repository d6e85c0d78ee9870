// The fixture of the window-service tests: a fresh headless backend and the program's
// resources for every case, and a loop runner that records what each event looked like.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <vector>

#include "platform/ui/backend.h"
#include "platform/ui/events.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/windows.h"
#include "resources/window_resources.h"
#include "tests/support/headless_session.h"
#include "tests/support/seen_event.h"

namespace qor::testing {

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless =
        &StartHeadlessSession({.stall = std::chrono::milliseconds(2000), .windows = quillet::RegisterWindowResources});
  }
  void TearDown() override { EndHeadlessSession(); }

  // Builds and shows the browse window over `queue` (none: an empty list).
  Window OpenBrowseWindow(Queue* queue = nullptr) {
    Window w;
    EXPECT_TRUE(pwopen(w, quillet::kBrowseWindow, "QUICKWINDOW", {queue}));
    OPENwindow(w);
    return w;
  }

  // Runs one event loop on the target window. `decide` sees each event and answers the
  // EndEventLoop mode (default 0). Returns every event seen, in order.
  std::vector<SeenEvent> RunLoop(const std::function<int(const SeenEvent&)>& decide = {}) {
    return RecordEventLoop(decide);
  }

  // Adds a close box to the script and runs the loop until it; answers the events the
  // script gave before it, without the ones that opening the window queued.
  std::vector<SeenEvent> EventsBeforeCloseBox() {
    headless->closeBox();
    std::vector<SeenEvent> seen = RunLoop([](const SeenEvent& e) { return e.event == event::CloseWindow ? -1 : 0; });
    seen = AfterOpening(std::move(seen));
    if (!seen.empty() && seen.back().event == event::CloseWindow) seen.pop_back();
    return seen;
  }

  // The events seen, without the 515 and 561 that opening a window queues.
  static std::vector<SeenEvent> AfterOpening(std::vector<SeenEvent> seen) {
    std::erase_if(seen, [](const SeenEvent& e) {
      return e.field == 0 && (e.event == event::OpenWindow || e.event == event::Sized);
    });
    return seen;
  }

  HeadlessBackend* headless = nullptr;
};

}  // namespace qor::testing

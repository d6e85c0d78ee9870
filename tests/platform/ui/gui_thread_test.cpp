// The contract a GUI backend relies on: with needsGuiThread(), every call reaches it on
// thread 1 (calls of other runtime threads marshalled through invokeOnGuiThread), and
// only thread 1 waits through it.
#include <gtest/gtest.h>

#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/properties.h"
#include "platform/ui/threads.h"
#include "tests/platform/ui/gui_thread_backend.h"
#include "tests/platform/ui/ui_fixture.h"

namespace qor::testing {
namespace {

void Toolbox(std::string_view owner, std::string_view) {
  Window box;
  pwopen(box, quillet::kToolboxWindow, "P10$W");
  SetPropS(prop::Text, 0, "Browse Actions");
  ControlId button = CREATE(0, ctl::Button);
  SetPropS(prop::Text, button, "&Close");
  SETPOSITION(button, 0, 0, kUnchanged, kUnchanged);
  SetPropV(prop::WindowWidth, 0, GetPropV(prop::Width, button));  // measured on the GUI thread
  UNHIDE(button);
  OPENowned(box, Window{std::stoi(std::string(owner))});
  MessageBox("Toolbox open", "Toolbox", {}, button::Ok, button::Ok);
  StartEventLoop();
  do {
    if (ACCEPTED() == button) POST(event::Accepted, quillet::browse_window::Close, 1);
  } while (!EndEventLoop(0));
}

TEST(GuiThreadTest, AnotherThreadsWindowIsPresentedAndDrivenThroughTheGuiThread) {
  ResetWindowServices();
  auto owned = std::make_unique<GuiThreadBackend>();
  GuiThreadBackend& gui = *owned;
  UseBackend(std::move(owned));
  gui.setStallTimeout(std::chrono::milliseconds(3000));
  quillet::RegisterWindowResources();

  Window main;
  ASSERT_TRUE(pwopen(main, quillet::kBrowseWindow, "QUICKWINDOW"));
  OPENwindow(main);
  // The GUI thread delivers all input, the toolbox's too. Before the main window's close
  // box it serves the toolbox thread until that has ended, as a GUI keeps running.
  gui.pressButton(1, "Browse Actions").closeBox("Browse Actions");
  gui.run([&] {
       while (RunningThreads() > 0) gui.runPending();
     })
      .closeBox();
  bool forwarded = false;
  StartEventLoop();
  do {
    if (EVENT() == event::OpenWindow) START2(&Toolbox, std::to_string(main.number));
    if (ACCEPTED() == quillet::browse_window::Close) forwarded = true;
  } while (!EndEventLoop(0));
  JoinThreads();  // serves the toolbox thread's last calls (closing its window) meanwhile
  gui.runPending();

  EXPECT_TRUE(forwarded);
  EXPECT_EQ(gui.offGuiCalls.load(), 0);
  EXPECT_EQ(gui.unserved.load(), 0);
  EXPECT_GT(gui.marshalled.load(), 0);
  ASSERT_EQ(gui.messageBoxes().size(), 1u);
  EXPECT_EQ(gui.messageBoxes()[0].request.caption, "Toolbox");
  EXPECT_EQ(gui.pendingSteps(), 0u);
  EXPECT_TRUE(gui.shownWindows().empty());  // both windows closed
  ResetWindowServices();
  UseBackend(nullptr);
}

}  // namespace
}  // namespace qor::testing

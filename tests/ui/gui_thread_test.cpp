// The contract a GUI backend relies on: with needsGuiThread(), every call reaches it on
// thread 1 (calls of other runtime threads marshalled through invokeOnGuiThread), and
// only thread 1 waits through it.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/properties.h"
#include "platform/ui/threads.h"
#include "tests/ui/ui_fixture.h"

namespace qor::testing {
namespace {

// The headless backend standing in for a GUI one: calls from other threads are queued
// for thread 1, which runs them while it waits, as a GUI event loop would.
class GuiThreadBackend : public HeadlessBackend {
 public:
  GuiThreadBackend() : gui_(std::this_thread::get_id()) {}

  bool needsGuiThread() const override { return true; }

  void invokeOnGuiThread(std::function<void()> call, bool wait) override {
    if (std::this_thread::get_id() == gui_) {
      call();
      return;
    }
    ++marshalled;
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    {
      std::lock_guard lock(callsMutex_);
      calls_.push_back([call = std::move(call), wait, &done] {
        call();
        if (wait) done.set_value();
      });
    }
    wake(1);
    if (wait) finished.wait();
  }

  void waitForEvent(int thread, WindowId loopWindow) override {
    check(thread == 1);
    runPending();
    HeadlessBackend::waitForEvent(thread, loopWindow);
    runPending();
  }

  // Every presentation, dialog and measurement must come on the GUI thread.
  void showWindow(const WindowView& w) override { check(); HeadlessBackend::showWindow(w); }
  void windowChanged(const WindowView& w) override { check(); HeadlessBackend::windowChanged(w); }
  void controlChanged(WindowId w, const ControlView& c) override { check(); HeadlessBackend::controlChanged(w, c); }
  void controlDestroyed(WindowId w, ControlId c) override { check(); HeadlessBackend::controlDestroyed(w, c); }
  void listRowsChanged(WindowId w, ControlId c, const ListRows& r) override {
    check();
    HeadlessBackend::listRowsChanged(w, c, r);
  }
  void closeWindow(WindowId w) override { check(); HeadlessBackend::closeWindow(w); }
  int messageBox(const MessageBoxRequest& r) override { check(); return HeadlessBackend::messageBox(r); }
  int textWidth(const FontSpec& a, const FontSpec& b, std::string_view t) override {
    check();
    return HeadlessBackend::textWidth(a, b, t);
  }
  int lineHeight(const FontSpec& a, const FontSpec& b) override { check(); return HeadlessBackend::lineHeight(a, b); }
  int rowHeight(const FontSpec& a, const FontSpec& b) override { check(); return HeadlessBackend::rowHeight(a, b); }

  void yield(int) override { runPending(); }

  void runPending() {
    for (;;) {
      std::function<void()> next;
      {
        std::lock_guard lock(callsMutex_);
        if (calls_.empty()) return;
        next = std::move(calls_.front());
        calls_.pop_front();
      }
      next();
    }
  }

  std::atomic<int> offGuiCalls{0};
  std::atomic<int> marshalled{0};

 private:
  void check(bool ok = true) {
    if (!ok || std::this_thread::get_id() != gui_) ++offGuiCalls;
  }
  std::thread::id gui_;
  std::mutex callsMutex_;
  std::deque<std::function<void()>> calls_;
};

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
   }).closeBox();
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

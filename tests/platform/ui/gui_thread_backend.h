// The headless backend standing in for a GUI one: it answers needsGuiThread() true, and
// calls from other threads are queued for thread 1, which runs them only while it waits
// for an event or yields, as a GUI event loop would. It counts every call that reached
// it on another thread.
//
// A caller whose waiting call thread 1 has not taken up within the serve timeout takes
// it back and runs it itself, counted in `unserved`: a runtime that stops serving the
// GUI thread makes a test fail instead of hang.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/ui/headless_backend.h"

namespace qor::testing {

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
    auto task = std::make_shared<Task>();
    task->call = std::move(call);
    {
      std::lock_guard lock(callsMutex_);
      calls_.push_back(task);
    }
    callsChanged_.notify_all();
    wake(1);
    if (!wait) return;
    std::unique_lock lock(callsMutex_);
    if (callsChanged_.wait_for(lock, serveTimeout_, [&] { return task->taken; })) {
      callsChanged_.wait(lock, [&] { return task->done; });
      return;
    }
    std::erase(calls_, task);
    lock.unlock();
    ++unserved;
    task->call();  // counted in offGuiCalls too
  }

  void waitForEvent(int thread, WindowId loopWindow) override {
    check(thread == 1);
    runPending();
    HeadlessBackend::waitForEvent(thread, loopWindow);
    runPending();
  }

  // Every presentation, dialog and measurement must come on the GUI thread.
  void showWindow(const WindowView& w) override {
    check();
    HeadlessBackend::showWindow(w);
  }
  void windowChanged(const WindowView& w) override {
    check();
    HeadlessBackend::windowChanged(w);
  }
  void controlChanged(WindowId w, const ControlView& c) override {
    check();
    HeadlessBackend::controlChanged(w, c);
  }
  void controlDestroyed(WindowId w, ControlId c) override {
    check();
    HeadlessBackend::controlDestroyed(w, c);
  }
  void listRowsChanged(WindowId w, ControlId c, const ListRows& r) override {
    check();
    HeadlessBackend::listRowsChanged(w, c, r);
  }
  void closeWindow(WindowId w) override {
    check();
    HeadlessBackend::closeWindow(w);
  }
  int messageBox(const MessageBoxRequest& r) override {
    check();
    return HeadlessBackend::messageBox(r);
  }
  int textWidth(const FontSpec& a, const FontSpec& b, std::string_view t) override {
    check();
    return HeadlessBackend::textWidth(a, b, t);
  }
  int lineHeight(const FontSpec& a, const FontSpec& b) override {
    check();
    return HeadlessBackend::lineHeight(a, b);
  }
  int rowHeight(const FontSpec& a, const FontSpec& b) override {
    check();
    return HeadlessBackend::rowHeight(a, b);
  }

  void yield(int) override { runPending(); }

  // Runs the calls queued for the GUI thread, in order (on thread 1).
  void runPending() {
    for (;;) {
      std::shared_ptr<Task> task;
      {
        std::lock_guard lock(callsMutex_);
        if (calls_.empty()) return;
        task = calls_.front();
        calls_.pop_front();
        task->taken = true;
      }
      callsChanged_.notify_all();
      task->call();
      {
        std::lock_guard lock(callsMutex_);
        task->done = true;
      }
      callsChanged_.notify_all();
    }
  }

  // Waits until some call is queued for the GUI thread, without running it; false when
  // none came within `timeout`.
  bool waitUntilQueued(std::chrono::milliseconds timeout) {
    std::unique_lock lock(callsMutex_);
    return callsChanged_.wait_for(lock, timeout, [&] { return !calls_.empty(); });
  }

  void setServeTimeout(std::chrono::milliseconds timeout) {
    std::lock_guard lock(callsMutex_);
    serveTimeout_ = timeout;
  }

  std::atomic<int> offGuiCalls{0};
  std::atomic<int> marshalled{0};
  std::atomic<int> unserved{0};

 private:
  struct Task {
    std::function<void()> call;
    bool taken = false;  // thread 1 took it up
    bool done = false;
  };

  void check(bool ok = true) {
    if (!ok || std::this_thread::get_id() != gui_) ++offGuiCalls;
  }

  std::thread::id gui_;
  std::mutex callsMutex_;
  std::condition_variable callsChanged_;
  std::deque<std::shared_ptr<Task>> calls_;
  std::chrono::milliseconds serveTimeout_{5000};
};

}  // namespace qor::testing

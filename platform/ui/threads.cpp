#include "platform/ui/threads.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/ui/backend.h"
#include "platform/ui/ui_state.h"
#include "platform/ui/windows.h"

namespace qor {

namespace ui {
void AdoptThread(std::shared_ptr<ThreadState> thread);
void ForgetThread();
}  // namespace ui

namespace {

struct Started {
  std::mutex mutex;
  std::vector<std::thread> threads;
  int running = 0;
};
Started& TheStarted() {
  static Started started;
  return started;
}

void RunThread(std::shared_ptr<ui::ThreadState> state, ThreadProcedure procedure, std::string first,
               std::string second) {
  ui::AdoptThread(state);
  try {
    procedure(first, second);
  } catch (const std::exception& e) {
    // A thread's procedure ends its thread only; HALT in tests comes here as Halted.
    std::fprintf(stderr, "runtime thread %d ended by: %s\n", state->number, e.what());
  } catch (...) {
    std::fprintf(stderr, "runtime thread %d ended by an exception\n", state->number);
  }
  std::vector<WindowId> windows;
  {
    std::lock_guard lock(ui::State().mutex);
    windows = state->windows;
  }
  for (WindowId id : windows) {
    Window handle{id};
    freewindow(handle);
  }
  {
    std::lock_guard lock(ui::State().mutex);
    ui::State().threads.erase(state->number);
  }
  ui::ForgetThread();
  auto& started = TheStarted();
  std::lock_guard lock(started.mutex);
  --started.running;
}

}  // namespace

int THREAD() { return ui::CurrentThread().number; }

int START2(ThreadProcedure procedure, std::string first, std::string second) {
  if (!procedure) return 0;
  ui::CurrentThread();  // the caller is a runtime thread (thread 1 when it is the first)
  auto state = std::make_shared<ui::ThreadState>();
  {
    std::lock_guard lock(ui::State().mutex);
    state->number = ui::State().nextThread++;
    ui::State().threads[state->number] = state;
  }
  auto& started = TheStarted();
  std::lock_guard lock(started.mutex);
  ++started.running;
  started.threads.emplace_back(RunThread, state, procedure, std::move(first), std::move(second));
  return state->number;
}

void JoinThreads() {
  auto& started = TheStarted();
  // A thread may wait for the GUI thread (a measurement, a message box): keep the GUI
  // running while it ends, instead of blocking it in a join.
  Backend& backend = CurrentBackend();
  if (backend.needsGuiThread() && THREAD() == 1) {
    while (RunningThreads() > 0) {
      backend.yield(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  for (;;) {
    std::vector<std::thread> threads;
    {
      std::lock_guard lock(started.mutex);
      threads.swap(started.threads);
    }
    if (threads.empty()) return;
    for (std::thread& t : threads)
      if (t.joinable()) t.join();
  }
}

int RunningThreads() {
  auto& started = TheStarted();
  std::lock_guard lock(started.mutex);
  return started.running;
}

}  // namespace qor

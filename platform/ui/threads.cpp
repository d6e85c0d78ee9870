#include "platform/ui/threads.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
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

// While thread 1 waits for threads to end with a GUI backend, how long it waits between
// the turns it gives the backend to run what other threads marshalled to it. Short, so
// that a thread doing many such calls ends soon; a thread's end wakes it at once.
constexpr std::chrono::milliseconds kServeInterval{2};
// How long the end of the process waits for the started threads to end once they have
// been asked to stop. One still running then (blocked for good, or busy) is left to the
// end of the process.
constexpr std::chrono::milliseconds kExitGrace{500};

struct StartedThread {
  int number = 0;
  std::thread thread;
  bool ended = false;  // its procedure and clean-up are done: join() returns at once
};

struct Started {
  std::mutex mutex;
  std::condition_variable changed;                      // a thread ended
  std::vector<std::shared_ptr<StartedThread>> threads;  // not joined yet
  int running = 0;
  bool exitHandlerSet = false;
};

// Never destroyed: a std::thread still joinable must never be destroyed (that ends the
// process with std::terminate), and a thread still running while the process ends
// comes here when it finishes.
Started& TheStarted() {
  static Started* const started = new Started;
  return *started;
}

void RunThread(const std::shared_ptr<StartedThread>& self, const std::shared_ptr<ui::ThreadState>& state,
               const ThreadProcedure& procedure, const std::string& first, const std::string& second) {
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
  {
    std::lock_guard lock(started.mutex);
    self->ended = true;
    --started.running;
  }
  started.changed.notify_all();
}

// Joins every started thread, those started meanwhile too.
void JoinAll() {
  auto& started = TheStarted();
  for (;;) {
    std::vector<std::shared_ptr<StartedThread>> threads;
    {
      std::lock_guard lock(started.mutex);
      threads.swap(started.threads);
    }
    if (threads.empty()) return;
    for (const auto& t : threads)
      if (t->thread.joinable()) t->thread.join();
  }
}

// Runs when the process ends (HALT, EndProcess, std::exit, the end of main), on the
// thread that ends it: asks every started thread but that one to stop, gives them a
// moment to end, joins those that did and detaches the rest, so that no joinable
// std::thread is ever destroyed and a thread blocked for good does not hold the
// process up. The backend is not served meanwhile: a GUI may already be gone, and a
// thread waiting for it is left like any other that does not end.
void EndThreadsAtExit() {
  auto& started = TheStarted();
  const std::thread::id self = std::this_thread::get_id();
  std::vector<int> numbers;
  {
    std::lock_guard lock(started.mutex);
    for (const auto& t : started.threads)
      if (!t->ended && t->thread.get_id() != self) numbers.push_back(t->number);
  }
  std::vector<int> asked;
  {
    std::lock_guard lock(ui::State().mutex);
    for (int number : numbers) {
      if (ui::ThreadState* thread = ui::FindThread(number)) {
        ui::RequestStop(*thread);
        asked.push_back(number);
      }
    }
  }
  for (int number : asked) ui::Wake(number);
  std::vector<std::shared_ptr<StartedThread>> threads;
  {
    std::unique_lock lock(started.mutex);
    started.changed.wait_for(lock, kExitGrace, [&] {
      return std::all_of(started.threads.begin(), started.threads.end(),
                         [&](const auto& t) { return t->ended || t->thread.get_id() == self; });
    });
    threads.swap(started.threads);
    for (const auto& t : threads) {
      if (!t->thread.joinable()) continue;
      if (!t->ended || t->thread.get_id() == self) t->thread.detach();
    }
  }
  for (const auto& t : threads)
    if (t->thread.joinable()) t->thread.join();  // ended: returns at once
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
  auto entry = std::make_shared<StartedThread>();
  entry->number = state->number;
  auto& started = TheStarted();
  {
    std::lock_guard lock(started.mutex);
    if (!started.exitHandlerSet) {
      // Registered once the runtime's state exists, so it runs before that state could
      // be torn down by anything registered earlier.
      started.exitHandlerSet = std::atexit(EndThreadsAtExit) == 0;
    }
    try {
      // Under the lock: the thread marks itself ended under it, after this assignment.
      entry->thread = std::thread(RunThread, entry, state, procedure, std::move(first), std::move(second));
    } catch (const std::system_error& e) {
      std::fprintf(stderr, "runtime thread %d could not be started: %s\n", state->number, e.what());
      entry.reset();
    }
    if (entry) {
      ++started.running;
      started.threads.push_back(entry);
    }
  }
  if (!entry) {
    std::lock_guard lock(ui::State().mutex);
    ui::State().threads.erase(state->number);
    return 0;
  }
  return state->number;
}

void JoinThreads() {
  auto& started = TheStarted();
  Backend& backend = CurrentBackend();
  if (backend.needsGuiThread() && THREAD() == 1) {
    // A thread may be blocked in a call only the GUI thread runs (a measurement, a
    // message box, a window closing as it ends): keep giving the backend turns until
    // every thread has ended, instead of blocking the GUI thread in a join.
    std::unique_lock lock(started.mutex);
    while (started.running > 0) {
      lock.unlock();
      backend.yield(1);
      lock.lock();
      started.changed.wait_for(lock, kServeInterval, [&] { return started.running == 0; });
    }
  }
  JoinAll();
}

int RunningThreads() {
  auto& started = TheStarted();
  std::lock_guard lock(started.mutex);
  return started.running;
}

}  // namespace qor

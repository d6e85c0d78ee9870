#include "platform/ui/backend.h"

#include <cstdlib>
#include <mutex>

#include "platform/core/busy.h"
#include "platform/ui/events.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/presentation.h"
#include "platform/ui/threads.h"
#include "platform/ui/ui_state.h"
#include "platform/ui/window_resource.h"

namespace qor {

namespace {

struct BackendSlot {
  std::mutex mutex;
  std::unique_ptr<Backend> backend;
};

// Never destroyed: when the process ends, a runtime thread may still be blocked inside
// the backend (waiting for the GUI thread) or about to call it. Destroying the backend
// under it would hang the process (a condition variable with a waiter cannot be
// destroyed) or crash it. A backend that must be released does so through UseBackend.
BackendSlot& Slot() {
  static BackendSlot* const slot = new BackendSlot;
  return *slot;
}

// While a runtime call goes on for long, the windows of a runtime thread are drawn.
void YieldWhileBusy() {
  if (ui::IsRuntimeThread()) YIELD();
}

}  // namespace

// NOLINTNEXTLINE(performance-unnecessary-value-param): an override takes the call over
void Backend::invokeOnGuiThread(std::function<void()> call, bool /*wait*/) { call(); }

void Backend::halt(int level, std::string_view /*text*/) { std::exit(level); }

void UseBackend(std::unique_ptr<Backend> backend) {
  ui::CurrentThread();  // the thread that chooses the backend is thread 1 when it is the first
  SetBusyHook(&YieldWhileBusy);
  BackendSlot& slot = Slot();
  std::lock_guard lock(slot.mutex);
  slot.backend = backend ? std::move(backend) : std::make_unique<HeadlessBackend>();
}

Backend& CurrentBackend() {
  BackendSlot& slot = Slot();
  std::lock_guard lock(slot.mutex);
  if (!slot.backend) slot.backend = std::make_unique<HeadlessBackend>();
  return *slot.backend;
}

HeadlessBackend& UseHeadlessBackend() {
  ResetWindowServices();
  auto backend = std::make_unique<HeadlessBackend>();
  HeadlessBackend& result = *backend;
  UseBackend(std::move(backend));
  return result;
}

void ResetWindowServices() {
  auto& s = ui::State();
  ui::ThreadState& self = ui::CurrentThread();
  std::vector<int> others;
  {
    std::lock_guard lock(s.mutex);
    for (auto& [number, thread] : s.threads) {
      if (thread.get() == &self) continue;
      ui::RequestStop(*thread);
      others.push_back(number);
    }
  }
  for (int number : others) ui::Wake(number);
  JoinThreads();
  std::vector<WindowId> presented;
  {
    std::lock_guard lock(s.mutex);
    for (auto& [id, w] : s.windows)
      if (w->presented) presented.push_back(id);
    s.windows.clear();
    for (auto& [number, thread] : s.threads) {
      thread->queue.clear();
      thread->loops.clear();
      thread->windows.clear();
      thread->target = 0;
      thread->keyCode = thread->keyChar = 0;
      thread->stopping = false;
    }
    s.cursor.clear();
    s.deferMoves = 0;
  }
  for (WindowId id : presented) ui::PresentClosed(id);
}

WindowView DescribeWindow(WindowId window) {
  ui::EnsureMeasuredAll(window);
  std::lock_guard lock(ui::State().mutex);
  ui::WindowState* w = ui::FindWindow(window);
  return w ? ui::MakeWindowView(*w, true) : WindowView{};
}

ListRows DescribeListRows(WindowId window, ControlId list) {
  std::lock_guard lock(ui::State().mutex);
  ui::WindowState* w = ui::FindWindow(window);
  ui::ControlState* c = w ? ui::FindControl(*w, list) : nullptr;
  return c && c->type == ctl::List ? ui::MakeListRows(*w, *c) : ListRows{};
}

}  // namespace qor

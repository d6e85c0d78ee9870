// Handing the runtime's window state to the backend (internal to the window services).
//
// Everything here is called without the state mutex held.
#pragma once

#include <functional>
#include <utility>

#include "platform/ui/backend.h"
#include "platform/ui/ui_state.h"

namespace qor::ui {

// Runs `call` with the backend: on the GUI thread when the backend needs one and the
// caller is another thread (waiting for it when `wait`), else in place.
void CallBackend(const std::function<void(Backend&)>& call, bool wait);

// The same for a call that answers something.
template <typename Result, typename Call>
Result AskBackend(Call call) {
  Result result{};
  CallBackend([&](Backend& backend) { result = call(backend); }, true);
  return result;
}

// Presents what changed in the shown windows of the calling thread since the last time.
void Flush();
// Presents that a window was closed or released (after MarkClosed / erasing it).
void PresentClosed(WindowId window);

// Snapshots, under the mutex (EnsureMeasured must have run for sized controls).
ControlView MakeControlView(const WindowState& window, const ControlState& control);
WindowView MakeWindowView(const WindowState& window, bool withControls);
// Reads the bound queue: on the window's thread only.
ListRows MakeListRows(const WindowState& window, const ControlState& control);

}  // namespace qor::ui

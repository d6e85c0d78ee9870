// Turning queued input into runtime events (internal to the window services).
#pragma once

#include <vector>

#include "platform/ui/ui_state.h"

namespace qor::ui {

// Applies the input's effect on the window's state and answers the events it gives, in
// order (an item with event 0 only sets the thread's key code when it is taken). Under
// the mutex, on the window's thread.
std::vector<QueuedItem> TranslateInput(WindowState& window, ThreadState& thread, const InputItem& input);

// Closes a window as its close event's default handling does; presents the closing.
// Call without the mutex.
void CloseWindowNow(WindowId window);

}  // namespace qor::ui

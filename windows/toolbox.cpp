/*
 * Runs a popup menu's toolbox window on a runtime thread of its own and lets other threads start,
 * refresh and close it. OpenToolbox starts ToolboxThread, which leads to RunToolbox: it creates
 * the window, builds the buttons and loops until INTOOLBOX is 0. Other threads reach the running
 * window through posted events, so the buttons are changed by the thread that owns them.
 * toolboxMutex_ guards the thread number, the window handles and the running and close flags,
 * while itemsMutex_ guards the menu's items. FinishToolbox ends each run and wakes a waiting
 * CloseToolbox.
 */
#include "windows/toolbox.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/events.h"
#include "platform/ui/properties.h"
#include "platform/ui/threads.h"
#include "platform/ui/window_resource.h"
#include "windows/popup_menu.h"
#include "windows/popup_menu_text.h"

namespace quillet {

// Runs both for new buttons and again for existing ones, so each branch also empties the property
// the other branch fills; otherwise an item that gained or lost its icon would show both.
void ApplyToolboxButton(qor::ControlId button, const PopupItem& item, TextTranslator* translator) {
  const std::string caption = ShownCaption(item, translator);
  if (!item.ICON.view().empty()) {
    qor::SetPropS(qor::prop::Icon, button, "~" + std::string(item.ICON.view()));
    qor::SetPropS(qor::prop::ToolTip, button, caption);
    qor::SetPropS(qor::prop::Text, button, "");
  } else {
    qor::SetPropS(qor::prop::Icon, button, "");
    qor::SetPropS(qor::prop::Text, button, caption);
  }
  qor::SetPropV(qor::prop::Disabled, button, item.DISABLED == kItemDisabled ? 1 : 0);
}

// ---- The owner's side ---------------------------------------------------------------

void PopupMenu::OpenToolbox(std::string_view title) {
  {
    // This lock is released before toolboxMutex_ is taken, as in ToolboxButtonItem, so the two are
    // not nested here.
    std::lock_guard<std::recursive_mutex> items(itemsMutex_);
    if (POPUPITEMS == nullptr) return;
  }
  {
    std::lock_guard lock(toolboxMutex_);
    if (toolboxRunning_) return;
    // Set before the thread starts, so a second OpenToolbox returns at once and a CloseToolbox
    // called early still waits. A thread number of 0 means not yet known.
    toolboxRunning_ = true;
    closeRequested_ = false;
    toolboxThread_ = 0;
    THISWINDOW = {};
    PARENTWINDOW =
        qor::Window{static_cast<qor::WindowId>(qor::GetPropV(qor::prop::TargetWindow, 0, 0, qor::kSystemTarget))};
    INTOOLBOX = 1;
  }
  // Thread parameters are texts: the menu travels as its address in decimal.
  const int thread = qor::START2(&PopupMenu::ToolboxThread, std::string(title),
                                 std::to_string(reinterpret_cast<std::uintptr_t>(this)));
  std::lock_guard lock(toolboxMutex_);
  // The new thread may already have stored its own number, or have finished, before START2 returns
  // here; in both cases the fields are left alone.
  if (toolboxRunning_ && toolboxThread_ == 0) toolboxThread_ = thread;
}

// Only posts the event; WaitForToolboxButton does the update on the toolbox thread. Before the
// window exists there is nothing to refresh, since the buttons are built from the current items.
void PopupMenu::RefreshToolbox() {
  std::lock_guard lock(toolboxMutex_);
  if (toolboxRunning_ && THISWINDOW && toolboxThread_ != 0) qor::POST(qor::event::ToolboxRefresh, 0, toolboxThread_);
}

void PopupMenu::CloseToolbox() {
  std::unique_lock lock(toolboxMutex_);
  if (!toolboxRunning_) return;
  // Before its window exists the thread sees the request itself; afterwards the window
  // is closed as if the person closed it.
  closeRequested_ = true;
  // RunToolbox stores THISWINDOW and reads closeRequested_ under one lock, so a request reaches it
  // either as this event or as the flag, never falling in between.
  if (THISWINDOW && toolboxThread_ != 0) qor::POST(qor::event::CloseWindow, 0, toolboxThread_);
  // The toolbox thread cannot wait for its own end, so here the call returns while the toolbox is
  // still running.
  if (toolboxThread_ != 0 && toolboxThread_ == qor::THREAD()) return;
  while (toolboxRunning_) {
    if (toolboxEnded_.wait_for(lock, std::chrono::milliseconds(10), [this] { return !toolboxRunning_; })) break;
    // A backend that runs the toolbox's windows on this thread (the GUI thread) needs
    // this thread to handle its work meanwhile.
    lock.unlock();
    qor::YIELD();
    lock.lock();
  }
}

bool PopupMenu::ToolboxRunning() const {
  std::lock_guard lock(toolboxMutex_);
  return toolboxRunning_;
}

qor::Window PopupMenu::ToolboxWindow() const {
  std::lock_guard lock(toolboxMutex_);
  return THISWINDOW;
}

bool PopupMenu::OnToolboxThread() const {
  // FinishToolbox leaves toolboxThread_ as it was, so without this test a number from an ended
  // toolbox could still match.
  if (INTOOLBOX == 0) return false;
  const int thread = qor::THREAD();
  std::lock_guard lock(toolboxMutex_);
  return toolboxThread_ != 0 && toolboxThread_ == thread;
}

// ---- The toolbox thread ---------------------------------------------------------------

void PopupMenu::ToolboxThread(std::string_view title, std::string_view menuAddress) {
  std::uintptr_t address = 0;
  const auto [end, error] = std::from_chars(menuAddress.data(), menuAddress.data() + menuAddress.size(), address);
  // The whole text must be a number: for "12x" the conversion succeeds but stops before the end,
  // and the thread leaves without using the address.
  if (error != std::errc{} || end != menuAddress.data() + menuAddress.size() || address == 0) return;
  // The menu's address came as text, the one argument a runtime thread takes.
  reinterpret_cast<PopupMenu*>(address)->RunToolbox(title);  // NOLINT(performance-no-int-to-ptr)
}

void PopupMenu::RunToolbox(std::string_view title) {
  // However the thread leaves (also by an exception of the runtime), the owner learns
  // that the toolbox is gone; after that nothing here touches the menu again.
  struct Finish {
    PopupMenu* menu;
    ~Finish() { menu->FinishToolbox(); }
  } finish{this};

  qor::Window owner;
  {
    std::lock_guard lock(toolboxMutex_);
    toolboxThread_ = qor::THREAD();
    owner = PARENTWINDOW;
  }
  qor::Window window;
  if (!qor::pwopen(window, kToolboxResource, kToolboxLabel)) return;
  bool closing = false;
  {
    std::lock_guard lock(toolboxMutex_);
    THISWINDOW = window;
    closing = closeRequested_;
  }
  qor::SetPropS(qor::prop::Text, 0, title);
  BuildToolboxButtons(owner);
  qor::OPENowned(window, owner);
  // A close requested before the window was recorded posted no event, so the loop is skipped and
  // the window is freed directly.
  if (!closing) {
    do {
      Choose(0, 0);
    } while (INTOOLBOX != 0);
  }
  // The window is freed before finish is destroyed, so a waiting owner resumes only once the
  // window is gone.
  qor::freewindow(window);
}

void PopupMenu::FinishToolbox() {
  std::lock_guard lock(toolboxMutex_);
  THISWINDOW = {};
  toolboxButtons_.clear();
  INTOOLBOX = 0;
  toolboxRunning_ = false;
  // Notified with the lock held: a CloseToolbox caller cannot return, and perhaps destroy the
  // menu, until this call is done with the condition variable.
  toolboxEnded_.notify_all();
}

void PopupMenu::BuildToolboxButtons(qor::Window owner) {
  std::vector<PopupItem> items = Items();
  // Items are removed from the local list only; the menu keeps them.
  std::erase_if(items, [](const PopupItem& item) { return item.ONTOOLBOX == 0; });

  std::int32_t x = 0;
  const std::int32_t y = 0;
  std::int32_t tallest = 0;
  qor::ControlId number = 0;
  for (PopupItem& item : items) {
    // Advanced before CREATE, so a button that cannot be created leaves a gap in the numbers but
    // none in the row, as x stays put.
    ++number;
    SyncWithControl(item, owner.number);
    const qor::ControlId button = qor::CREATE(number, qor::ctl::Button);
    if (button == 0) continue;
    ApplyToolboxButton(button, item, TRANSLATOR);
    qor::SETPOSITION(button, x, y, qor::kUnchanged, qor::kUnchanged);
    // The width is read after the look is applied. Widths of 40 and 60 put the buttons at 0 and 40
    // and make the window 100 wide.
    x += static_cast<std::int32_t>(qor::GetPropV(qor::prop::Width, button));
    tallest = std::max(tallest, static_cast<std::int32_t>(qor::GetPropV(qor::prop::Height, button)));
    // The item's name is kept rather than its position, so the button still finds its item after
    // others are added or removed.
    toolboxButtons_.push_back({button, std::string(item.NAME.view())});
  }
  for (const ToolboxButton& button : toolboxButtons_) qor::UNHIDE(button.control);
  // All buttons form one row.
  qor::SETPOSITION(0, qor::kUnchanged, qor::kUnchanged, x, y + tallest);
}

qor::ControlId PopupMenu::WaitForToolboxButton() {
  qor::SETTARGET(ToolboxWindow());
  qor::ControlId pressed = 0;
  if (qor::StartEventLoop() != 0) {
    int mode = 0;
    do {
      mode = 0;
      const int event = qor::EVENT();
      // Gaining the focus refreshes too, which picks up changes in the owner's window that were
      // not announced by RefreshToolbox.
      if (qor::FIELD() == 0 && (event == qor::event::ToolboxRefresh || event == qor::event::GainFocus)) {
        RefreshToolboxButtons();
      } else if (event == qor::event::Accepted && qor::ACCEPTED() != 0) {
        PopupItem item;
        if (ToolboxButtonItem(qor::ACCEPTED(), item) && item.DISABLED != kItemDisabled) {
          pressed = qor::ACCEPTED();
          mode = -1;
        } else {
          // The owner's button was disabled (or its item removed) since the toolbox last
          // looked: show that instead of acting on it.
          RefreshToolboxButtons();
        }
      }
    } while (qor::EndEventLoop(mode) == 0);
  }
  if (pressed == 0) INTOOLBOX = 0;  // the window's loop ended: it was closed
  return pressed;
}

// Looks the item up afresh by name and synchronises a copy with the owner's window, so the answer
// shows the present state, not that of the last refresh. False means an unknown button or a
// removed item.
bool PopupMenu::ToolboxButtonItem(qor::ControlId button, PopupItem& item) const {
  const auto found = std::find_if(toolboxButtons_.begin(), toolboxButtons_.end(),
                                  [button](const ToolboxButton& b) { return b.control == button; });
  if (found == toolboxButtons_.end()) return false;
  {
    std::lock_guard<std::recursive_mutex> items(itemsMutex_);
    const int position = PositionOf(found->item);
    if (position == 0) return false;
    item = Row(position);
  }
  qor::Window owner;
  {
    std::lock_guard lock(toolboxMutex_);
    owner = PARENTWINDOW;
  }
  SyncWithControl(item, owner.number);
  return true;
}

void PopupMenu::RefreshToolboxButtons() {
  for (const ToolboxButton& button : toolboxButtons_) {
    PopupItem item;
    if (ToolboxButtonItem(button.control, item)) {
      ApplyToolboxButton(button.control, item, TRANSLATOR);
    } else {
      // A button whose item is gone keeps its place in the row and is only disabled.
      qor::SetPropV(qor::prop::Disabled, button.control, 1);
    }
  }
}

}  // namespace quillet

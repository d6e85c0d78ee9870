/*
 * Stands in for a screen and a person, so that programs run from a script. Methods such as key and
 * clickRow queue steps; waitForEvent, called by a runtime thread with nothing to do, takes the
 * front step once its window matches, and the step calls an input:: function. Message boxes,
 * popups and file choosers are answered at once from queues, so their answers must be queued
 * before the dialog opens. What the runtime presents is kept for a test to read back. One mutex
 * guards this state, and a condition variable tells waiting threads that steps, wake-ups or
 * windows have changed.
 */
#include "platform/ui/headless_backend.h"

#include <algorithm>

#include "platform/ui/dialogs.h"
#include "platform/ui/events.h"
#include "platform/ui/input.h"

namespace qor {

HeadlessBackend::HeadlessBackend() = default;
HeadlessBackend::~HeadlessBackend() = default;

// ---- Script ------------------------------------------------------------------------------

HeadlessBackend& HeadlessBackend::add(std::string window, std::function<void(WindowId)> deliver) {
  {
    std::lock_guard lock(mutex_);
    // The step holds a function, not an event: it runs later, on the thread that waits. Returning
    // the backend lets calls be chained.
    steps_.push_back({std::move(window), std::move(deliver)});
  }
  changed_.notify_all();
  return *this;
}

HeadlessBackend& HeadlessBackend::pressButton(ControlId button, std::string window) {
  return add(std::move(window), [button](WindowId w) { input::ButtonPressed(w, button); });
}
HeadlessBackend& HeadlessBackend::key(int keyCode, int keyChar, ControlId control, std::string window) {
  return add(std::move(window), [=](WindowId w) { input::Key(w, control, keyCode, keyChar); });
}
// 'a' gives code 65 and character 97, 'A' gives 321 (65 + 256) and character 65, and '5' keeps 53
// for both.
HeadlessBackend& HeadlessBackend::typeChar(char c, ControlId control, std::string window) {
  unsigned char u = static_cast<unsigned char>(c);
  int code = u;
  if (u >= 'a' && u <= 'z') code = u - 'a' + 'A';        // the letter's virtual key
  else if (u >= 'A' && u <= 'Z') code = u + key::Shift;  // a capital is Shift + the key
  return key(code, u, control, std::move(window));
}
HeadlessBackend& HeadlessBackend::listMouse(ControlId list, int row, int column, int mouseCode, std::string window) {
  return add(std::move(window), [=](WindowId w) { input::ListMouse(w, list, row, column, mouseCode); });
}
HeadlessBackend& HeadlessBackend::clickRow(ControlId list, int row, int column, std::string window) {
  return listMouse(list, row, column, key::MouseLeft, std::move(window));
}
HeadlessBackend& HeadlessBackend::doubleClickRow(ControlId list, int row, int column, std::string window) {
  listMouse(list, row, column, key::MouseLeft, window);
  return listMouse(list, row, column, key::MouseDouble, std::move(window));
}
HeadlessBackend& HeadlessBackend::rightClickRow(ControlId list, int row, int column, std::string window) {
  return listMouse(list, row, column, key::MouseRightUp, std::move(window));
}
HeadlessBackend& HeadlessBackend::wheel(ControlId list, int rows, std::string window) {
  return add(std::move(window), [=](WindowId w) { input::Wheel(w, list, rows); });
}
HeadlessBackend& HeadlessBackend::dragThumb(ControlId list, int position, std::string window) {
  return add(std::move(window), [=](WindowId w) { input::ThumbDragged(w, list, position); });
}
HeadlessBackend& HeadlessBackend::dragDivider(ControlId list, int column, int width, std::string window) {
  return add(std::move(window), [=](WindowId w) { input::DividerDragged(w, list, column, width); });
}
HeadlessBackend& HeadlessBackend::doubleClickDivider(ControlId list, int column, std::string window) {
  return add(std::move(window), [=](WindowId w) { input::DividerDoubleClicked(w, list, column); });
}
HeadlessBackend& HeadlessBackend::clickHeader(ControlId list, int column, std::string window) {
  return add(std::move(window), [=](WindowId w) { input::HeaderClicked(w, list, column); });
}
HeadlessBackend& HeadlessBackend::typeText(ControlId entry, std::string text, std::string window) {
  return add(std::move(window), [entry, text = std::move(text)](WindowId w) { input::TextEdited(w, entry, text); });
}
HeadlessBackend& HeadlessBackend::acceptEntry(ControlId entry, std::string window) {
  return add(std::move(window), [entry](WindowId w) { input::EntryAccepted(w, entry); });
}
HeadlessBackend& HeadlessBackend::chooseTab(ControlId sheet, int tab, std::string window) {
  return add(std::move(window), [=](WindowId w) { input::TabChosen(w, sheet, tab); });
}
HeadlessBackend& HeadlessBackend::resize(int width, int height, std::string window) {
  return add(std::move(window), [=](WindowId w) { input::Resized(w, width, height); });
}
HeadlessBackend& HeadlessBackend::closeBox(std::string window) {
  return add(std::move(window), [](WindowId w) { input::CloseBox(w); });
}
HeadlessBackend& HeadlessBackend::focus(ControlId control, std::string window) {
  return add(std::move(window), [control](WindowId w) { input::FocusMoved(w, control); });
}
HeadlessBackend& HeadlessBackend::activate(bool active, std::string window) {
  return add(std::move(window), [active](WindowId w) { input::Activated(w, active); });
}
// Runs the action as a step, in its turn and on the thread that waits. The window name still
// decides when it is due, though the action is not told the window. The lock is not held, so the
// action may call this backend.
HeadlessBackend& HeadlessBackend::run(std::function<void()> action, std::string window) {
  return add(std::move(window), [action = std::move(action)](WindowId) { action(); });
}

// A step leaves the queue before it is delivered, so one that is running is not counted.
std::size_t HeadlessBackend::pendingSteps() const {
  std::lock_guard lock(mutex_);
  return steps_.size();
}

// Counts from the next wait; a wait in progress keeps the old limit until something notifies it.
void HeadlessBackend::setStallTimeout(std::chrono::milliseconds timeout) {
  std::lock_guard lock(mutex_);
  stallTimeout_ = timeout;
}

// Answers the window that this thread may deliver `step` to now, or 0 when the step must stay
// queued. It reads windows_ without locking, so the caller holds mutex_.
WindowId HeadlessBackend::stepWindow(const Step& step, int thread, WindowId loopWindow) const {
  auto named = [&](const WindowView& view) { return view.title == step.window || view.label == step.window; };
  if (needsGuiThread()) {  // the GUI thread delivers all input, to whichever window it is for
    if (thread != 1) return 0;
    if (step.window.empty()) return loopWindow;
    // The GUI thread serves any shown window, not just the one its loop runs on; a name that
    // matches none leaves the step waiting for showWindow.
    for (const auto& [id, view] : windows_)
      if (named(view)) return id;
    return 0;
  }
  // Without a GUI thread, an unnamed step belongs to thread 1, whatever window its loop is on, and
  // a named step waits for the thread whose loop runs on that window.
  if (step.window.empty()) return thread == 1 ? loopWindow : 0;
  auto it = windows_.find(loopWindow);
  if (it != windows_.end()) return named(it->second) ? loopWindow : 0;
  WindowView view = DescribeWindow(loopWindow);  // a loop on a window that is not shown
  return view.id != 0 && named(view) ? loopWindow : 0;
}

// Returns after a wake-up or one delivered step, and the caller then looks at its queue again.
// Wake-ups go first, so events already queued are handled before the script goes on.
void HeadlessBackend::waitForEvent(int thread, WindowId loopWindow) {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (auto it = wakeups_.find(thread); it != wakeups_.end() && it->second > 0) {
      it->second = 0;
      return;
    }
    // Only the front step is looked at, which keeps the script's order across threads: a step for
    // one window holds back those behind it.
    if (WindowId target = steps_.empty() ? 0 : stepWindow(steps_.front(), thread, loopWindow)) {
      Step step = std::move(steps_.front());
      steps_.pop_front();
      // Delivered without the lock, because a step may come back into this backend, for example
      // through the action given to run, and its methods take mutex_.
      lock.unlock();
      changed_.notify_all();  // the next step may be another thread's
      step.deliver(target);
      return;
    }
    // Each notification starts the time again, so it measures a stretch without change.
    if (changed_.wait_for(lock, stallTimeout_) == std::cv_status::timeout) {
      // A wake-up or a step may have arrived just as the time ran out, so both are checked once
      // more before giving up. The exception leaves through StartEventLoop or EndEventLoop, which
      // remove their loop.
      if (auto it = wakeups_.find(thread); it != wakeups_.end() && it->second > 0) continue;
      if (!steps_.empty() && stepWindow(steps_.front(), thread, loopWindow) != 0) continue;
      throw HeadlessStall("headless backend: runtime thread " + std::to_string(thread) +
                          " waits for input, and the script has none for it (" + std::to_string(steps_.size()) +
                          " steps left)");
    }
  }
}

void HeadlessBackend::wake(int thread) {
  {
    std::lock_guard lock(mutex_);
    // Counted rather than just notified, so that a wake-up that comes before the thread waits is
    // not lost.
    ++wakeups_[thread];
  }
  changed_.notify_all();
}

// ---- Dialogs -------------------------------------------------------------------------------

void HeadlessBackend::answerMessageBox(int button) {
  std::lock_guard lock(mutex_);
  messageAnswers_.push_back(button);
}
void HeadlessBackend::answerPopup(int item) {
  std::lock_guard lock(mutex_);
  popupAnswers_.push_back(item);
}
void HeadlessBackend::answerFileChoice(std::string path) {
  std::lock_guard lock(mutex_);
  fileAnswers_.push_back(std::move(path));
}
std::vector<FileChoiceRequest> HeadlessBackend::fileChoices() const {
  std::lock_guard lock(mutex_);
  return fileChoices_;
}
FileDrop HeadlessBackend::fileDrop() const {
  std::lock_guard lock(mutex_);
  return fileDrop_;
}
void HeadlessBackend::setFileDrop(const FileDrop& drop) {
  std::lock_guard lock(mutex_);
  fileDrop_ = drop;
}
std::vector<MessageBoxRecord> HeadlessBackend::messageBoxes() const {
  std::lock_guard lock(mutex_);
  return messageBoxes_;
}
std::vector<PopupRecord> HeadlessBackend::popups() const {
  std::lock_guard lock(mutex_);
  return popups_;
}
std::vector<HaltRecord> HeadlessBackend::halts() const {
  std::lock_guard lock(mutex_);
  return halts_;
}
void HeadlessBackend::haltThrows(bool throws) {
  std::lock_guard lock(mutex_);
  haltThrows_ = throws;
}

int HeadlessBackend::messageBox(const MessageBoxRequest& request) {
  std::lock_guard lock(mutex_);
  // Without a queued answer the default button is taken and `scripted` stays false, so a test can
  // tell the two apart.
  MessageBoxRecord record{request, request.defaultButton, false};
  if (!messageAnswers_.empty()) {
    record.answer = messageAnswers_.front();
    record.scripted = true;
    messageAnswers_.pop_front();
  }
  messageBoxes_.push_back(record);
  return record.answer;
}

int HeadlessBackend::popup(const PopupRequest& request) {
  std::lock_guard lock(mutex_);
  PopupRecord record{request, 0, false};
  if (!popupAnswers_.empty()) {
    record.answer = popupAnswers_.front();
    record.scripted = true;
    popupAnswers_.pop_front();
  }
  popups_.push_back(record);
  return record.answer;
}

std::string HeadlessBackend::chooseFile(const FileChoiceRequest& request) {
  std::lock_guard lock(mutex_);
  fileChoices_.push_back(request);
  if (fileAnswers_.empty()) return {};
  std::string answer = std::move(fileAnswers_.front());
  fileAnswers_.pop_front();
  return answer;
}

// Records the call before throwing, so that halts() lists it even when the exception is caught.
// After haltThrows(false) it returns to its caller.
void HeadlessBackend::halt(int level, std::string_view text) {
  bool throws = false;
  {
    std::lock_guard lock(mutex_);
    halts_.push_back({level, std::string(text)});
    throws = haltThrows_;
  }
  if (throws) throw Halted(level, std::string(text));
}

// ---- Presentation records ---------------------------------------------------------------------

void HeadlessBackend::showWindow(const WindowView& window) {
  {
    std::lock_guard lock(mutex_);
    windows_[window.id] = window;
  }
  changed_.notify_all();  // a step naming this window may be deliverable now
}

// Takes the window's own values but keeps the stored controls, which change through controlChanged
// and controlDestroyed; a window that is not shown is ignored.
void HeadlessBackend::windowChanged(const WindowView& window) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(window.id);
  if (it == windows_.end()) return;
  std::vector<ControlView> controls = std::move(it->second.controls);
  it->second = window;
  it->second.controls = std::move(controls);
}

void HeadlessBackend::controlChanged(WindowId window, const ControlView& control) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(window);
  if (it == windows_.end()) return;
  auto& controls = it->second.controls;
  // Controls are kept in ascending id order, which this binary search relies on and the view given
  // to showWindow must already have: with 1, 3 and 7 stored, 3 is overwritten and 5 goes in before
  // 7.
  auto pos = std::lower_bound(controls.begin(), controls.end(), control.id,
                              [](const ControlView& c, ControlId id) { return c.id < id; });
  if (pos != controls.end() && pos->id == control.id) *pos = control;
  else controls.insert(pos, control);
}

void HeadlessBackend::controlDestroyed(WindowId window, ControlId control) {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(window);
  if (it == windows_.end()) return;
  std::erase_if(it->second.controls, [control](const ControlView& c) { return c.id == control; });
  // The control's rows go too, so that a later control of the same number does not show them.
  rows_.erase({window, control});
}

void HeadlessBackend::listRowsChanged(WindowId window, ControlId list, const ListRows& rows) {
  std::lock_guard lock(mutex_);
  rows_[{window, list}] = rows;
}

void HeadlessBackend::closeWindow(WindowId window) {
  std::lock_guard lock(mutex_);
  windows_.erase(window);
  // The window is the first half of the key pair, so this drops the rows of all its lists.
  std::erase_if(rows_, [window](const auto& entry) { return entry.first.first == window; });
}

void HeadlessBackend::setCursor(std::string_view cursor) {
  std::lock_guard lock(mutex_);
  cursor_ = std::string(cursor);
}

void HeadlessBackend::beep(int, int) {
  std::lock_guard lock(mutex_);
  ++beeps_;
}

std::vector<WindowView> HeadlessBackend::shownWindows() const {
  std::lock_guard lock(mutex_);
  std::vector<WindowView> result;
  for (const auto& [id, view] : windows_) result.push_back(view);
  return result;
}

WindowView HeadlessBackend::presented(WindowId window) const {
  std::lock_guard lock(mutex_);
  auto it = windows_.find(window);
  return it == windows_.end() ? WindowView{} : it->second;
}

ListRows HeadlessBackend::presentedRows(WindowId window, ControlId list) const {
  std::lock_guard lock(mutex_);
  auto it = rows_.find({window, list});
  return it == rows_.end() ? ListRows{} : it->second;
}

std::string HeadlessBackend::cursor() const {
  std::lock_guard lock(mutex_);
  return cursor_;
}

int HeadlessBackend::beeps() const {
  std::lock_guard lock(mutex_);
  return beeps_;
}

// ---- The desktop -----------------------------------------------------------------------------

namespace {
std::string SettingKey(std::string_view section, std::string_view name) {
  return std::string(section) + "/" + std::string(name);
}
}  // namespace

void HeadlessBackend::setClipboard(std::string_view text) {
  std::lock_guard lock(mutex_);
  clipboard_ = std::string(text);
}

std::string HeadlessBackend::clipboard() {
  std::lock_guard lock(mutex_);
  return clipboard_;
}

// With both coordinates kUnchanged only the size counts; with just one of them, its large negative
// value fails the test against 0. Subtracting the size from the screen avoids the overflow that x
// + width could have, and a window flush with the right or bottom edge still fits.
bool HeadlessBackend::fitsScreen(const FontSpec&, const Rect& rect) {
  if (rect.width > kScreenWidth || rect.height > kScreenHeight) return false;
  if (rect.x == kUnchanged && rect.y == kUnchanged) return true;
  return rect.x >= 0 && rect.y >= 0 && rect.x <= kScreenWidth - rect.width && rect.y <= kScreenHeight - rect.height;
}

std::string HeadlessBackend::readSetting(std::string_view section, std::string_view name) {
  std::lock_guard lock(mutex_);
  auto it = settings_.find(SettingKey(section, name));
  return it == settings_.end() ? std::string() : it->second;
}

void HeadlessBackend::writeSetting(std::string_view section, std::string_view name, std::string_view value) {
  std::lock_guard lock(mutex_);
  settings_[SettingKey(section, name)] = std::string(value);
}

void HeadlessBackend::forgetSettings(std::string_view section) {
  std::lock_guard lock(mutex_);
  // The slash ends the section name: "Main" gives "Main/", which removes "Main/x" and leaves
  // "Main2/x".
  const std::string prefix = SettingKey(section, "");
  std::erase_if(settings_, [&prefix](const auto& entry) { return entry.first.starts_with(prefix); });
}

std::map<std::string, std::string> HeadlessBackend::settings() const {
  std::lock_guard lock(mutex_);
  return settings_;
}

// ---- Metrics --------------------------------------------------------------------------------

int HeadlessBackend::textWidth(const FontSpec&, const FontSpec&, std::string_view text) {
  // Each byte counts the same width whatever the font, so layouts are repeatable: "abc" is three
  // times kCharWidth.
  return kCharWidth * static_cast<int>(text.size());
}
int HeadlessBackend::lineHeight(const FontSpec&, const FontSpec&) { return kLineHeight; }
int HeadlessBackend::rowHeight(const FontSpec&, const FontSpec&) { return kRowHeight; }

void HeadlessBackend::setListChrome(const ListChrome& chrome) {
  std::lock_guard lock(mutex_);
  chrome_ = chrome;
}

ListChrome HeadlessBackend::listChrome(const FontSpec&) {
  std::lock_guard lock(mutex_);
  return chrome_;
}

}  // namespace qor

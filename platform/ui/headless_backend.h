// The headless backend: presents nothing, measures text with fixed metrics, takes its
// input from a script and answers message boxes and popup menus from scripts.
//
// Metrics (for every font, so results never depend on the machine):
//   every character is 4 window units wide  (an average character of 4 pixels wide in a
//   font 8 pixels high, so one window unit is one pixel in both directions);
//   a line of text is 8 units high; a list row and a list header are 10 units high;
//   a list box's frame, scroll bars and cell margins take no room (setListChrome gives
//   them some, for the lists measured after it).
// So property 31748 of a text control with n characters reads 4 * n.
//
// Input script. Steps are kept in one list, in order, and given out one at a time: when
// a runtime thread waits for an event, the first step is delivered if it is meant for
// that thread's waiting loop (a step names its window by title or label; an empty name
// means the window of thread 1's running loop); otherwise the thread waits for the
// steps before it to be taken by their threads. So a script drives several threads in a
// fixed order. A step's control numbers are the runtime's. (A subclass that answers
// needsGuiThread() true, to stand in for a GUI backend, gets waitForEvent on thread 1
// only: thread 1 then delivers every step, to the shown window the step names.)
//
// When a thread waits, no step can be given to it and nothing wakes it within the stall
// timeout (default 5 s), waitForEvent throws HeadlessStall: a test whose script ends too
// early fails instead of hanging.
//
// Message boxes and popups take their answers from two scripts of their own, in order.
// A message box without a scripted answer is answered with its default button, a popup
// with 0 (dismissed). Every one shown is recorded. A file chooser answers the next
// scripted path (empty: cancelled), and is answered as cancelled without one.
//
// HALT is recorded and, unless haltThrows(false), throws qor::Halted (dialogs.h).
//
// The desktop (desktop.h): the clipboard and the user settings are kept in memory, empty
// at first; there is one screen of kScreenWidth by kScreenHeight window units (pixels)
// at (0, 0).
//
// Thread-safe: the script may be added to and the records read from any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/backend.h"

namespace qor {

struct HeadlessStall : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A message box as it was shown, with the answer given.
struct MessageBoxRecord {
  MessageBoxRequest request;
  int answer = 0;
  bool scripted = false;  // the answer came from the script (else the default button)
};

struct PopupRecord {
  PopupRequest request;
  int answer = 0;
  bool scripted = false;
};

struct HaltRecord {
  int level = 0;
  std::string text;
};

class HeadlessBackend : public Backend {
 public:
  static constexpr int kCharWidth = 4;
  static constexpr int kLineHeight = 8;
  static constexpr int kRowHeight = 10;
  static constexpr int kScreenWidth = 1920;
  static constexpr int kScreenHeight = 1080;

  HeadlessBackend();
  ~HeadlessBackend() override;

  // ---- Input script: each call appends one step ---------------------------------------
  // `window` names the target window by title or label; empty: thread 1's loop window.
  HeadlessBackend& pressButton(ControlId button, std::string window = {});
  HeadlessBackend& key(int keyCode, int keyChar = 0, ControlId control = 0, std::string window = {});
  HeadlessBackend& typeChar(char c, ControlId control = 0, std::string window = {});  // key with its character
  HeadlessBackend& listMouse(ControlId list, int row, int column, int mouseCode, std::string window = {});
  HeadlessBackend& clickRow(ControlId list, int row, int column = 1, std::string window = {});
  // A left click followed by a double click on the row (two steps).
  HeadlessBackend& doubleClickRow(ControlId list, int row, int column = 1, std::string window = {});
  // The right button released over the row (key::MouseRightUp; 31776 = row).
  HeadlessBackend& rightClickRow(ControlId list, int row, int column = 1, std::string window = {});
  HeadlessBackend& wheel(ControlId list, int rows, std::string window = {});  // rows, not notches
  HeadlessBackend& dragThumb(ControlId list, int position, std::string window = {});
  HeadlessBackend& dragDivider(ControlId list, int column, int width, std::string window = {});
  HeadlessBackend& doubleClickDivider(ControlId list, int column, std::string window = {});
  HeadlessBackend& clickHeader(ControlId list, int column, std::string window = {});
  HeadlessBackend& typeText(ControlId entry, std::string text, std::string window = {});
  HeadlessBackend& acceptEntry(ControlId entry, std::string window = {});
  HeadlessBackend& chooseTab(ControlId sheet, int tab, std::string window = {});
  HeadlessBackend& resize(int width, int height, std::string window = {});
  HeadlessBackend& closeBox(std::string window = {});
  HeadlessBackend& focus(ControlId control, std::string window = {});
  HeadlessBackend& activate(bool active, std::string window = {});
  // Runs `action` on the waiting thread when the step's turn comes (to look at state
  // between events, or to act as the person would in ways the steps above do not cover).
  HeadlessBackend& run(std::function<void()> action, std::string window = {});
  // Steps not yet delivered.
  std::size_t pendingSteps() const;
  // How long a thread waits for a step meant for it before HeadlessStall.
  void setStallTimeout(std::chrono::milliseconds timeout);

  // ---- Dialog scripts and records ------------------------------------------------------
  void answerMessageBox(int button);
  void answerPopup(int item);
  void answerFileChoice(std::string path);
  std::vector<FileChoiceRequest> fileChoices() const;
  // What a dropped file would open (the last OpenDroppedFilesWith).
  FileDrop fileDrop() const;
  std::vector<MessageBoxRecord> messageBoxes() const;
  std::vector<PopupRecord> popups() const;
  std::vector<HaltRecord> halts() const;
  void haltThrows(bool throws);

  // ---- What is presented (the snapshots handed over last) -------------------------------
  // Windows currently shown, by id.
  std::vector<WindowView> shownWindows() const;
  // The presented state of one window (empty id when it is not shown).
  WindowView presented(WindowId window) const;
  // The rows last handed over for a list.
  ListRows presentedRows(WindowId window, ControlId list) const;
  std::string cursor() const;
  int beeps() const;

  // ---- The desktop -----------------------------------------------------------------------
  // Every user setting, as "section/name" -> value.
  std::map<std::string, std::string> settings() const;

  // ---- Metrics ---------------------------------------------------------------------------
  // The room list boxes measured from now on give their frame, scroll bars and margins.
  void setListChrome(const ListChrome& chrome);

  // ---- Backend ---------------------------------------------------------------------------
  void waitForEvent(int thread, WindowId loopWindow) override;
  void wake(int thread) override;
  void showWindow(const WindowView& window) override;
  void windowChanged(const WindowView& window) override;
  void controlChanged(WindowId window, const ControlView& control) override;
  void controlDestroyed(WindowId window, ControlId control) override;
  void listRowsChanged(WindowId window, ControlId list, const ListRows& rows) override;
  void closeWindow(WindowId window) override;
  void setCursor(std::string_view cursor) override;
  void beep(int frequency, int duration) override;
  int messageBox(const MessageBoxRequest& request) override;
  int popup(const PopupRequest& request) override;
  std::string chooseFile(const FileChoiceRequest& request) override;
  void setFileDrop(const FileDrop& drop) override;
  void halt(int level, std::string_view text) override;
  void setClipboard(std::string_view text) override;
  std::string clipboard() override;
  bool fitsScreen(const FontSpec& windowFont, const Rect& rect) override;
  std::string readSetting(std::string_view section, std::string_view name) override;
  void writeSetting(std::string_view section, std::string_view name, std::string_view value) override;
  void forgetSettings(std::string_view section) override;
  int textWidth(const FontSpec& windowFont, const FontSpec& font, std::string_view text) override;
  int lineHeight(const FontSpec& windowFont, const FontSpec& font) override;
  int rowHeight(const FontSpec& windowFont, const FontSpec& font) override;
  ListChrome listChrome(const FontSpec& windowFont) override;

 private:
  struct Step {
    std::string window;
    std::function<void(WindowId)> deliver;  // given the resolved window
  };
  HeadlessBackend& add(std::string window, std::function<void(WindowId)> deliver);
  // The window a step goes to when `thread` waits on `loopWindow`; 0 when the step is
  // not for this thread. mutex_ held.
  WindowId stepWindow(const Step& step, int thread, WindowId loopWindow) const;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Step> steps_;
  std::map<int, int> wakeups_;  // pending wake() per thread
  std::chrono::milliseconds stallTimeout_{5000};
  std::deque<int> messageAnswers_;
  std::deque<int> popupAnswers_;
  std::deque<std::string> fileAnswers_;
  std::vector<FileChoiceRequest> fileChoices_;
  FileDrop fileDrop_;
  std::vector<MessageBoxRecord> messageBoxes_;
  std::vector<PopupRecord> popups_;
  std::vector<HaltRecord> halts_;
  bool haltThrows_ = true;
  std::map<WindowId, WindowView> windows_;
  std::map<std::pair<WindowId, ControlId>, ListRows> rows_;
  std::string cursor_;
  int beeps_ = 0;
  std::string clipboard_;
  ListChrome chrome_;
  std::map<std::string, std::string> settings_;
};

// Installs a fresh headless backend (after ResetWindowServices) and answers it; the
// reference stays valid until the next UseBackend.
HeadlessBackend& UseHeadlessBackend();

}  // namespace qor

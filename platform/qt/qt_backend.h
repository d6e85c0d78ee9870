// The Qt 6 Widgets backend: real windows and controls for the runtime's windows.
//
// Use it at start, on the process's main thread (which becomes runtime thread 1 and
// Qt's GUI thread):
//
//   qor::UseBackend(std::make_unique<qor::qt::QtBackend>());
//
// It makes a QApplication when none exists yet (and deletes it with itself); a program
// or test may make its own first. Closing the last window never quits Qt: the runtime
// decides when the program ends. Windows, controls, message boxes, popup menus, the file
// chooser, the help window and dropped files are described in qt_window.h, qt_list.h,
// qt_message_box.h, qt_popup_menu.h, qt_file_chooser.h, qt_help_window.h and qt_file_drop.h.
//
// Threads. Every Backend call is made on the GUI thread (needsGuiThread() is true):
// calls from other runtime threads arrive through invokeOnGuiThread, which queues them
// to the GUI thread in order (blocking the caller when asked to) and runs them whenever
// Qt processes events there: while thread 1 waits for an event, inside a message box or
// a popup menu, in YIELD. A call still queued when the backend is destroyed is dropped
// and its caller released. waitForEvent (thread 1 only) runs Qt's event loop until
// wake(1) is called, input has been reported, or half a second has passed; wake is
// callable from any thread.
//
// The desktop: the clipboard is the application's (QClipboard), the screens are Qt's
// (a window fits when its client area, at its place, lies within one screen's available
// area), and user
// settings are a QSettings INI file in the user's configuration folder,
// Quillet/quillet.ini (its folder can be changed with QSettings::setPath for the user
// scope, as tests do).
//
// Text metrics are those of the real fonts, in window units of the window's font
// (qt_fonts.h); lineHeight of the window font itself is 8 units.
//
// HALT closes every window and deletes what the backend made of Qt (on the GUI thread)
// and lets the runtime end the process; called on another thread it ends the process
// from the GUI thread itself. With setHaltThrows(true) (for tests) it throws qor::Halted
// instead, leaving the windows to the runtime.
//
// Destroy the backend before the process ends (CloseDown, or UseBackend(nullptr)): Qt
// must be torn down while it is whole. A backend still in use when exit handlers run
// leaves its Qt objects alone rather than touch Qt half torn down.
#pragma once

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/qt/qt_fonts.h"
#include "platform/qt/qt_list.h"
#include "platform/qt/qt_window.h"
#include "platform/ui/backend.h"

class QApplication;
class QEventLoop;

namespace qor::qt {

class QtBackend : public Backend {
 public:
  // `toolkitArguments` are Qt's own options from the program's command line
  // (ToolkitOptionWords, qt_backend_factory.h), given to the QApplication it makes.
  explicit QtBackend(const std::vector<std::string>& toolkitArguments = {});
  ~QtBackend() override;

  // ---- For the program and for tests (GUI thread) --------------------------------------
  // The widget presenting a window, nullptr when it is not shown.
  RuntimeWindow* window(WindowId window) const;
  // The widget presenting a control of a shown window (a tab: its page), nullptr when none.
  QWidget* controlWidget(WindowId window, ControlId control) const;
  // A list control of a shown window, nullptr when none (or not a list).
  ListControl* listControl(WindowId window, ControlId list) const;
  // With true, HALT throws qor::Halted instead of ending the process.
  void setHaltThrows(bool throws) { haltThrows_ = throws; }

  // ---- Backend -----------------------------------------------------------------------------
  bool needsGuiThread() const override { return true; }
  void invokeOnGuiThread(std::function<void()> call, bool wait) override;
  void waitForEvent(int thread, WindowId loopWindow) override;
  void wake(int thread) override;
  void yield(int thread) override;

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
  ListChrome listChrome(const FontSpec& windowFont) override;

 private:
  struct Task {
    std::function<void()> call;
    bool done = false;
    std::exception_ptr failure;  // what the call threw, rethrown to a waiting caller
  };

  bool onGuiThread() const;
  void runQueued();
  void releaseQueued();
  void closeAllWindows();
  // Releases every Qt object the backend made (windows, the invoker, its QApplication).
  void shutDown();
  QWidget* ownerWidget(WindowId owner) const;

  std::unique_ptr<QApplication> ownApplication_;
  std::unique_ptr<QObject> invoker_;  // lives on the GUI thread; queued calls run in its slots
  std::unique_ptr<FontCache> fonts_ = std::make_unique<FontCache>();
  std::map<WindowId, std::unique_ptr<RuntimeWindow>> windows_;

  std::mutex queueMutex_;
  std::condition_variable queueDone_;
  std::deque<std::shared_ptr<Task>> queued_;
  bool stopped_ = false;

  std::atomic<bool> wakePending_{false};
  QEventLoop* waiting_ = nullptr;  // the loop of waitForEvent while it runs
  std::string cursor_;
  bool haltThrows_ = false;
};

}  // namespace qor::qt

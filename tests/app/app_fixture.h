// The whole program in-process, on Qt's offscreen platform: the runtime's start-up with
// the program's descriptor, the real ProgramMain (and so the real BrowseDataFile) over a
// Data.kvd generated in a temporary working directory, and a script of steps that act
// on the real widgets as a person would while the window runs. The person's settings
// (QSettings of the user scope) live in a temporary folder of the case's own.
//
// A script step runs on the GUI thread whenever Qt processes events (the runtime waits
// for input between events); a step answers true when it is done, false to be asked
// again 10 ms later. A step that is not done within 5 s fails the test and the window is
// closed, so a broken case ends instead of hanging. The last step closes the window.
#pragma once

#include <gtest/gtest.h>

#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/qt_backend.h"
#include "platform/qt/qt_list.h"
#include "platform/ui/backend.h"
#include "tests/support/temp_folder.h"

namespace quillet::testing {

// A record of the data file as the list shows its first two columns.
struct Person {
  std::string lastName;
  std::string firstName;
  friend bool operator==(const Person&, const Person&) = default;
};
void PrintTo(const Person& person, std::ostream* os);

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

 public:
  // Data.kvd in the working directory: `count` generated people (kvd generate, seed 11),
  // or an empty file for 0. `byLastName` then holds every record in key order.
  void MakeDataFile(int count);

  // --- The script -------------------------------------------------------------------
  using Step = std::function<bool()>;
  void Then(std::string name, Step step);
  // A step that may run before the browse window is shown (on a window that comes first,
  // such as the file chooser).
  void First(std::string name, Step step);
  // A step that acts once.
  void Do(std::string name, std::function<void()> action);
  // Runs ProgramMain with the script (then forgotten); answers when the program's window
  // has closed.
  void RunProgram();

  // --- What the steps look at (GUI thread, while the window runs) --------------------
  qor::qt::QtBackend& backend() const { return *backend_; }
  // The browse window's runtime number (0 when it is not shown), also while a window
  // opened over it is the runtime's target.
  qor::WindowId BrowseWindow() const;
  // The shown top-level window (a window of the program, a message box) titled `title`;
  // null when none.
  QWidget* ShownWindow(const QString& title) const;
  // The widget of `window` that has (or will get) its focus; null for none.
  QWidget* FocusedIn(QWidget* window) const;
  // The runtime's target window when its label is `label`, else 0.
  qor::WindowId TargetLabelled(const std::string& label) const;
  qor::qt::ListControl* List() const;
  QWidget* Widget(qor::ControlId control) const;
  // The widget of control `control` of window `window`.
  QWidget* WidgetOf(qor::WindowId window, qor::ControlId control) const;
  // The rows the list shows (its model), as people (columns 1 and 2), and the row
  // selected (1-based).
  std::vector<Person> ShownRows() const;
  int ShownSelection() const;
  // Every record of Data.kvd now, in last-name order, read as another program would.
  std::vector<Person> StoredPeople() const;
  // The records of `byLastName` from `first` (0-based), `count` of them.
  std::vector<Person> Expected(std::size_t first, std::size_t count) const;
  // The list's visible rows (property 31886).
  int PageRows() const;
  // The person's configuration folder of this case (QSettings' user scope).
  std::filesystem::path ConfigFolder() const { return config_.path(); }
  // The browse window opens as wide as its columns need unless a size is kept: each case
  // starts with the designed size kept (the cases measure in its window units); a case
  // about the opening size forgets it first.
  void KeepTheDesignedSize();
  void OpenAtItsOwnSize();
  // The status line: the window's text control (0 when it has none), and its text (UTF-8).
  qor::ControlId StatusLine() const;
  std::string StatusText() const;

  // --- Acting as the person -----------------------------------------------------------
  void PressKey(QWidget* widget, int qtKey, const QString& text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  void Click(QWidget* widget, QPoint at);
  void DoubleClick(QWidget* widget, QPoint at);
  // Clicks the middle of the browse window's control `control`.
  void ClickCentre(qor::ControlId control);
  // A step that clicks the window's "Close" button.
  void CloseWithButton();
  // Press at `from`, move to `to`, release there.
  void Drag(QWidget* widget, QPoint from, QPoint to);
  // The point on the list header's divider at the right of `column` (1-based).
  QPoint Divider(int column) const;

  std::vector<Person> byLastName;

 private:
  void Tick();
  void Abandon(const std::string& why);

  struct NamedStep {
    std::string name;
    Step step;
    bool beforeWindow = false;
  };
  qor::qt::QtBackend* backend_ = nullptr;
  mutable qor::WindowId browseWindow_ = 0;  // the browse window, once it was the target
  qor::testing::TempFolder folder_;         // the working directory while a case runs
  qor::testing::TempFolder config_;         // the person's configuration folder (QSettings)
  std::filesystem::path previousDirectory_;
  std::vector<NamedStep> steps_;
  std::size_t next_ = 0;
  std::chrono::steady_clock::time_point stepStarted_;
  std::unique_ptr<QObject> scope_;
  bool abandoned_ = false;
};

}  // namespace quillet::testing

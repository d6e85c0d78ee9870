/*
 * Runs the whole program inside a test and drives it with a script. A test queues steps, then
 * RunProgram blocks in ProgramMain while a timer on the same thread calls Tick, which tries the
 * current step until it answers true and then moves to the next. Steps act on the real widgets
 * through synthetic mouse and key events and read back what the list, its model and the runtime's
 * properties show. SetUp must have installed the backend and started the runtime before any of
 * this works.
 */
#include "tests/app/app_fixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSettings>
#include <sstream>

#include "app/module_routines.h"
#include "app/program_main.h"
#include "platform/core/text.h"
#include "platform/ui/input.h"
#include "platform/ui/properties.h"
#include "platform/ui/startup.h"
#include "platform/ui/window_resource.h"
#include "platform/ui/windows.h"
#include "resources/window_resources.h"
#include "tests/support/qt_application.h"
#include "tools/kvd/commands.h"
#include "tools/kvd/data_file_access.h"

namespace quillet::testing {

namespace {

using namespace std::chrono_literals;
// Counted from stepStarted_, which is renewed when a step finishes, so the wait for the browse
// window uses up the first step's time.
constexpr auto kStepTimeout = 5s;
constexpr int kTickMs = 10;
constexpr const char* kWindowLabel = "QUICKWINDOW";

// Initialised before main for the effect of Install; the variable itself is not read, hence
// maybe_unused.
[[maybe_unused]] ::testing::Environment* const kQtEnvironment =
    qor::testing::QtApplicationEnvironment::Install("app_tests");

std::string Trimmed(std::string_view text) { return std::string(qor::TrimRight(text)); }

// The button is always the left one, while `buttons` says what is held after the event: LeftButton
// for a press or a drag, NoButton for a release. sendEvent delivers directly, so the widget has
// handled the event on return.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
  QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

}  // namespace

// Found by GoogleTest through argument-dependent lookup, so a failed comparison of rows prints
// names instead of bytes.
void PrintTo(const Person& person, std::ostream* os) { *os << person.lastName << ", " << person.firstName; }

void ProgramTest::SetUp() {
  previousDirectory_ = std::filesystem::current_path();
  std::filesystem::current_path(folder_.path());
  // Must come before KeepTheDesignedSize and the start of the program, or both would use the
  // settings of the person running the tests.
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(config_.path().string()));
  KeepTheDesignedSize();

  scope_ = std::make_unique<QObject>();
  qor::ResetWindowServices();
  auto backend = std::make_unique<qor::qt::QtBackend>();
  // The pointer is taken before ownership moves to the runtime; backend_ does not own the backend.
  backend_ = backend.get();
  backend_->setHaltThrows(true);
  qor::UseBackend(std::move(backend));
  qor::sysinit(ProgramStartupDescriptor());
}

// Stores a window place as the text x,y,width,height, here 20,20,358,188 from the browse resource,
// so that tests of rows and pages start from a known size.
void ProgramTest::KeepTheDesignedSize() {
  const qor::Rect designed = BrowseWindowResource().rect;
  QSettings(QSettings::IniFormat, QSettings::UserScope, "Quillet", "quillet")
      .setValue("browse-window/window", QString("20,20,%1,%2").arg(designed.width).arg(designed.height));
}

// Removing the group drops the place that SetUp stored. It takes effect only if called before
// RunProgram.
void ProgramTest::OpenAtItsOwnSize() {
  QSettings(QSettings::IniFormat, QSettings::UserScope, "Quillet", "quillet").remove("browse-window");
}

void ProgramTest::TearDown() {
  // Destroys the timers first, so that no tick can reach the backend while the runtime closes
  // down.
  scope_.reset();
  qor::CloseDown();
  backend_ = nullptr;
  std::filesystem::current_path(previousDirectory_);
}

// A count of 0 makes the file with RunCreate, any higher count with RunGenerate, whose last
// argument is fixed. The names are then read back from the file, so byLastName holds the order
// really stored. ASSERT_EQ leaves only this function, not the calling test.
void ProgramTest::MakeDataFile(int count) {
  std::ostringstream out, err;
  kvd::Console console{out, err};
  const std::string path = folder_.file("Data.kvd");
  const int result = count > 0 ? kvd::RunGenerate({path, static_cast<std::uint64_t>(count), 11}, console)
                               : kvd::RunCreate({path, false}, console);
  ASSERT_EQ(result, kvd::kSuccess) << err.str();
  byLastName = StoredPeople();
}

std::vector<Person> ProgramTest::StoredPeople() const {
  std::vector<Person> people;
  kvd::DataFileAccess access(folder_.file("Data.kvd"));
  EXPECT_EQ(access.openForReading(), "");
  EXPECT_EQ(access.startReadingByLastName(), "");
  std::string error;
  // next() answers false both at the end and on an error, so the loop alone cannot tell them
  // apart; the check of `error` after it does.
  while (access.next(error)) {
    const DataRecord& r = access.record();
    // The fields are fixed-width and need no terminator, so the whole array is taken and its
    // padding trimmed. The text becomes UTF-8 to compare equal with what ShownRows reads from Qt.
    people.push_back(
        {qor::Cp1252ToUtf8(Trimmed({r.LNAME, sizeof r.LNAME})), qor::Cp1252ToUtf8(Trimmed({r.FNAME, sizeof r.FNAME}))});
  }
  EXPECT_EQ(error, "");
  access.close();
  return people;
}

void ProgramTest::Then(std::string name, Step step) { steps_.push_back({std::move(name), std::move(step)}); }

// The step may run before the browse window is shown. It still takes its place at the end of the
// queue, so it has to be queued before any Then step that waits for the window.
void ProgramTest::First(std::string name, Step step) { steps_.push_back({std::move(name), std::move(step), true}); }

// For an action that needs no waiting: it runs once and the step is finished.
void ProgramTest::Do(std::string name, std::function<void()> action) {
  Then(std::move(name), [action = std::move(action)] {
    action();
    return true;
  });
}

// Returns when the program ends. The script is cleared afterwards, so a test can queue new steps
// and run the program again on the same data file.
void ProgramTest::RunProgram() {
  next_ = 0;
  browseWindow_ = 0;
  abandoned_ = false;
  stepStarted_ = std::chrono::steady_clock::now();
  auto* timer = new QTimer(scope_.get());
  QObject::connect(timer, &QTimer::timeout, [this] { Tick(); });
  timer->start(kTickMs);
  ProgramMain();
  timer->stop();
  EXPECT_EQ(next_, steps_.size()) << "the window closed before the script ended";
  steps_.clear();
}

void ProgramTest::Tick() {
  if (abandoned_) return;
  // After the last step the program gets the same 5 s to close by itself before the run is given
  // up.
  if (next_ >= steps_.size()) {
    if (std::chrono::steady_clock::now() - stepStarted_ > kStepTimeout)
      Abandon("the script ended, the window stays open");
    return;
  }
  if (BrowseWindow() == 0 && !steps_[next_].beforeWindow) {
    if (std::chrono::steady_clock::now() - stepStarted_ > kStepTimeout) Abandon("the browse window is not shown");
    return;
  }
  NamedStep& current = steps_[next_];
  // A step that answers false is called again at a later tick, so it must bear repeating: it
  // should check for its condition first and act only once that holds.
  if (current.step()) {
    ++next_;
    stepStarted_ = std::chrono::steady_clock::now();
  } else if (std::chrono::steady_clock::now() - stepStarted_ > kStepTimeout) {
    Abandon("step \"" + current.name + "\" did not finish");
  }
}

void ProgramTest::Abandon(const std::string& why) {
  // Set first, so that later ticks do nothing while the windows close and ProgramMain returns.
  abandoned_ = true;
  ADD_FAILURE() << why;
  // A window opened over the browse window runs a loop of its own: it is closed first.
  if (const qor::Window target = qor::TARGET(); target && target.number != BrowseWindow()) {
    qor::input::CloseBox(target.number);
  }
  if (const qor::WindowId window = BrowseWindow(); window != 0) {
    qor::input::CloseBox(window);
  }
}

// Answers 0 unless the target has the label and the backend has a widget for it, so a window that
// is open but not yet made on screen counts as absent.
qor::WindowId ProgramTest::TargetLabelled(const std::string& label) const {
  const qor::Window target = qor::TARGET();
  if (!target || qor::WindowLabel(target) != label || backend_->window(target.number) == nullptr) return 0;
  return target.number;
}

// Remembers the window's number, because another window may be the target while the browse window
// stays open below it. The number is dropped once the window is closed or its widget is gone.
qor::WindowId ProgramTest::BrowseWindow() const {
  if (const qor::WindowId target = TargetLabelled(kWindowLabel); target != 0) browseWindow_ = target;
  if (browseWindow_ != 0 && (!qor::IsWindowOpen({browseWindow_}) || backend_->window(browseWindow_) == nullptr)) {
    browseWindow_ = 0;
  }
  return browseWindow_;
}

QWidget* ProgramTest::ShownWindow(const QString& title) const {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->isVisible() && widget->windowTitle() == title) return widget;
  return nullptr;
}

QWidget* ProgramTest::FocusedIn(QWidget* window) const { return window ? window->focusWidget() : nullptr; }

qor::qt::ListControl* ProgramTest::List() const { return backend_->listControl(BrowseWindow(), browse_window::List); }

QWidget* ProgramTest::Widget(qor::ControlId control) const { return WidgetOf(BrowseWindow(), control); }

QWidget* ProgramTest::WidgetOf(qor::WindowId window, qor::ControlId control) const {
  return backend_->controlWidget(window, control);
}

// Reads the model's first two columns as last and first name, and holds only the rows loaded in
// the list, not the whole file. Without a list the result is empty.
std::vector<Person> ProgramTest::ShownRows() const {
  std::vector<Person> rows;
  const qor::qt::ListControl* list = List();
  if (list == nullptr) return rows;
  const QAbstractItemModel* model = list->model();
  for (int row = 0; row < model->rowCount(); ++row) {
    rows.push_back({model->data(model->index(row, 0)).toString().toStdString(),
                    model->data(model->index(row, 1)).toString().toStdString()});
  }
  return rows;
}

int ProgramTest::ShownSelection() const {
  const qor::qt::ListControl* list = List();
  return list ? list->selection() : 0;
}

// `first` counts from 0 and the range is cut at the end of the file: with 50 people, Expected(45,
// 10) gives 5 rows.
std::vector<Person> ProgramTest::Expected(std::size_t first, std::size_t count) const {
  std::vector<Person> rows;
  for (std::size_t n = first; n < first + count && n < byLastName.size(); ++n) rows.push_back(byLastName[n]);
  return rows;
}

int ProgramTest::PageRows() const {
  return static_cast<int>(qor::GetPropV(qor::prop::VisibleRows, browse_window::List, 0, BrowseWindow()));
}

// Walks the window's controls from the first and takes the first of type Text. The browse resource
// declares none, so this finds the line added at run time, or 0 when there is none. Another Text
// control placed before it would be taken instead.
qor::ControlId ProgramTest::StatusLine() const {
  const qor::WindowId window = BrowseWindow();
  for (auto c = static_cast<qor::ControlId>(qor::GetPropV(qor::prop::NextControl, 0, 0, window)); c != 0;
       c = static_cast<qor::ControlId>(qor::GetPropV(qor::prop::NextControl, 0, c, window)))
    if (qor::GetPropV(qor::prop::Type, c, 0, window) == qor::ctl::Text) return c;
  return 0;
}

std::string ProgramTest::StatusText() const {
  const qor::ControlId status = StatusLine();
  return status == 0 ? std::string() : qor::Cp1252ToUtf8(qor::GetPropS(qor::prop::Text, status, 0, BrowseWindow()));
}

void ProgramTest::PressKey(QWidget* widget, int qtKey, const QString& text, Qt::KeyboardModifiers modifiers) {
  QKeyEvent press(QEvent::KeyPress, qtKey, modifiers, text);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers, text);
  QApplication::sendEvent(widget, &release);
}

void ProgramTest::Click(QWidget* widget, QPoint at) {
  SendMouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton);
  SendMouse(widget, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

// Sends the sequence Qt itself delivers, in which the second press arrives as a double-click
// event.
void ProgramTest::DoubleClick(QWidget* widget, QPoint at) {
  Click(widget, at);
  SendMouse(widget, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
  SendMouse(widget, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

void ProgramTest::ClickCentre(qor::ControlId control) {
  QWidget* widget = Widget(control);
  Click(widget, widget->rect().center());
}

void ProgramTest::CloseWithButton() {
  Do("Close", [this] { ClickCentre(browse_window::Close); });
}

// One move covers the whole distance, with no points between.
void ProgramTest::Drag(QWidget* widget, QPoint from, QPoint to) {
  SendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton);
  SendMouse(widget, QEvent::MouseMove, to, Qt::LeftButton);
  SendMouse(widget, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// Columns count from 1, header sections from 0. A section at 100 that is 80 wide gives x 179, its
// last pixel, where the header takes hold of the divider.
QPoint ProgramTest::Divider(int column) const {
  QHeaderView* header = List()->header();
  const int section = column - 1;
  return {header->sectionViewportPosition(section) + header->sectionSize(section) - 1, header->height() / 2};
}

}  // namespace quillet::testing

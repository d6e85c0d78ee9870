#include "platform/qt/qt_backend.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QEventLoop>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/qt/qt_file_chooser.h"
#include "platform/qt/qt_file_drop.h"
#include "platform/qt/qt_icons.h"
#include "platform/qt/qt_message_box.h"
#include "platform/qt/qt_popup_menu.h"
#include "platform/qt/qt_text.h"
#include "platform/ui/dialogs.h"

namespace qor::qt {

namespace {

// The QApplication's command line: it must outlive the application, which keeps argc by
// reference and may read argv at any time.
int gArgc = 0;
std::vector<std::string> gArguments;
std::vector<char*> gArgv;

// How long waitForEvent lets Qt run before it lets the runtime look at its queue again,
// even without a wake: a lost wake-up costs this much, never a hang.
constexpr int kWaitSliceMs = 500;

// Set by an exit handler registered after Qt was started: from then on, Qt's own statics
// are being torn down and no Qt object may be deleted.
std::atomic<bool> gProcessEnding{false};
void NoteProcessEnding() { gProcessEnding = true; }

}  // namespace

QtBackend::QtBackend(const std::vector<std::string>& toolkitArguments) {
  if (!QCoreApplication::instance()) {
    gArguments = {"quillet"};
    gArguments.insert(gArguments.end(), toolkitArguments.begin(), toolkitArguments.end());
    gArgv.clear();
    for (std::string& argument : gArguments) gArgv.push_back(argument.data());
    gArgv.push_back(nullptr);
    gArgc = static_cast<int>(gArguments.size());
    ownApplication_ = std::make_unique<QApplication>(gArgc, gArgv.data());
  }
  // The runtime decides when the program ends, not the last window closing.
  QApplication::setQuitOnLastWindowClosed(false);
  invoker_ = std::make_unique<QObject>();
  static const bool noted = std::atexit(NoteProcessEnding) == 0;
  (void)noted;
}

QtBackend::~QtBackend() {
  // Both tests are needed: during exit the application object may still exist. After a HALT that
  // deleted the backend's own application, instance() is null as well, and the steps below then
  // find only empty members.
  if (QCoreApplication::instance() && !gProcessEnding) {
    shutDown();
    return;
  }
  // The process is ending with the backend still in use (std::exit without CloseDown),
  // or the program's QApplication ended first: nothing of Qt may be touched now. What is
  // left is kept, reachable and untouched, until the process is gone.
  releaseQueued();
  struct Abandoned {
    std::map<WindowId, std::unique_ptr<RuntimeWindow>> windows;
    std::unique_ptr<QObject> invoker;
    std::unique_ptr<FontCache> fonts;
    std::unique_ptr<QApplication> application;
  };
  // Allocated and never deleted, so no destructor of these Qt objects runs at exit. The null tests
  // below keep an empty member from replacing, and thereby deleting, what an earlier backend left
  // here.
  static Abandoned* const kept = new Abandoned;
  for (auto& [id, window] : windows_) kept->windows[id] = std::move(window);
  if (invoker_) kept->invoker = std::move(invoker_);
  if (fonts_) kept->fonts = std::move(fonts_);
  if (ownApplication_) kept->application = std::move(ownApplication_);
}

// The order matters. Waiting callers are released first, as their calls will no longer run;
// windows go before the font cache they were given, and the application goes last because widgets
// must not outlive it. A second call, as when the destructor follows HALT, finds nothing left to
// delete.
void QtBackend::shutDown() {
  releaseQueued();
  closeAllWindows();
  if (!cursor_.empty()) QApplication::restoreOverrideCursor();
  cursor_.clear();
  std::unique_ptr<QObject> invoker;
  {
    std::lock_guard lock(queueMutex_);  // wake() may be looking at it from another thread
    invoker = std::move(invoker_);
  }
  // Deleting the receiver also discards the calls still posted to it, so no lambda holding `this`
  // runs later.
  invoker.reset();
  fonts_.reset();
  ownApplication_.reset();
}

// ---- Threads ------------------------------------------------------------------------------

bool QtBackend::onGuiThread() const {
  // With no application the answer is false on every thread, so after its own application is gone
  // invokeOnGuiThread() drops calls instead of running them.
  const QCoreApplication* application = QCoreApplication::instance();
  return application && QThread::currentThread() == application->thread();
}

// On the GUI thread the call runs at once, ahead of those already queued, and its exceptions go
// straight to the caller. Elsewhere the queue and the waiting caller share the Task, so it lives
// until both are done with it.
void QtBackend::invokeOnGuiThread(std::function<void()> call, bool wait) {
  if (onGuiThread()) {
    call();
    return;
  }
  auto task = std::make_shared<Task>();
  task->call = std::move(call);
  {
    std::lock_guard lock(queueMutex_);
    if (stopped_ || !invoker_) return;
    queued_.push_back(task);
    QMetaObject::invokeMethod(
        invoker_.get(), [this] { runQueued(); }, Qt::QueuedConnection);
  }
  if (!wait) return;
  std::unique_lock lock(queueMutex_);
  // releaseQueued() sets done too, without a failure, so a dropped call returns here just like a
  // completed one.
  queueDone_.wait(lock, [&task] { return task->done; });
  if (task->failure) std::rethrow_exception(task->failure);
}

// Drains the whole queue for one posted event. If three calls were queued before the first event
// arrives, that event runs all three and the other two events find the queue empty.
void QtBackend::runQueued() {
  for (;;) {
    std::shared_ptr<Task> task;
    {
      std::lock_guard lock(queueMutex_);
      if (queued_.empty()) return;
      task = queued_.front();
      // Removed before it runs, and run without the lock: the call may open a message box whose
      // event loop enters runQueued() again, which must take the next task and not this one.
      queued_.pop_front();
    }
    std::exception_ptr failure;
    try {
      task->call();
    } catch (...) {
      failure = std::current_exception();  // never through Qt's event delivery
    }
    {
      std::lock_guard lock(queueMutex_);
      task->failure = failure;
      task->done = true;
    }
    // Callers waiting for different tasks share this condition, so all are woken and each checks
    // its own task.
    queueDone_.notify_all();
  }
}

void QtBackend::releaseQueued() {
  std::lock_guard lock(queueMutex_);
  // Set under the same lock that guards adding, so no task can enter the queue after it is cleared
  // and leave its caller waiting.
  stopped_ = true;
  for (const std::shared_ptr<Task>& task : queued_) task->done = true;
  queued_.clear();
  queueDone_.notify_all();
}

void QtBackend::waitForEvent(int thread, WindowId) {
  if (thread != 1 || !onGuiThread()) {
    // Not how the runtime uses this backend; do not spin.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return;
  }
  // Reads and clears the flag in one step. A wake that came before the wait is answered with one
  // pass over the events instead of a sleep.
  if (wakePending_.exchange(false)) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return;
  }
  QEventLoop loop;
  // An event handled inside exec() may lead to another wait. Keeping the outer loop here lets
  // wake() quit the innermost one and restores the outer one afterwards.
  QEventLoop* outer = waiting_;
  waiting_ = &loop;
  // The loop is the timer's context object, so a timer still running when the loop is destroyed
  // never fires.
  QTimer::singleShot(kWaitSliceMs, &loop, &QEventLoop::quit);
  // Checked again because quit() has no effect on a loop that has not started: a wake since the
  // first check would otherwise cost a full slice.
  if (!wakePending_.exchange(false)) loop.exec();
  waiting_ = outer;
}

void QtBackend::wake(int thread) {
  if (thread != 1) return;  // other runtime threads wait on the runtime's own condition
  // Set before any attempt to quit, so a waitForEvent() about to enter its loop sees it.
  wakePending_.store(true);
  if (onGuiThread()) {
    if (waiting_) waiting_->quit();
    return;
  }
  std::lock_guard lock(queueMutex_);
  if (invoker_)
    QMetaObject::invokeMethod(
        invoker_.get(),
        [this] {
          // waiting_ has no lock because only the GUI thread touches it. Other threads therefore
          // post this step, which quits whichever loop is waiting when it runs.
          if (waiting_) waiting_->quit();
        },
        Qt::QueuedConnection);
}

void QtBackend::yield(int thread) {
  if (thread == 1 && onGuiThread()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// ---- Presentation ---------------------------------------------------------------------------

QWidget* QtBackend::ownerWidget(WindowId owner) const {
  RuntimeWindow* found = window(owner);
  return found && found->isVisible() ? found : nullptr;
}

void QtBackend::showWindow(const WindowView& view) {
  if (!fonts_) return;
  // Showing an id again reuses its widget; a new one is made only for an empty slot.
  std::unique_ptr<RuntimeWindow>& slot = windows_[view.id];
  if (!slot) slot = std::make_unique<RuntimeWindow>(view, *fonts_);
  slot->showFirst(view, ownerWidget(view.owner));
}

void QtBackend::windowChanged(const WindowView& view) {
  if (RuntimeWindow* found = window(view.id)) found->present(view);
}

void QtBackend::controlChanged(WindowId id, const ControlView& control) {
  if (RuntimeWindow* found = window(id)) found->presentControl(control);
}

void QtBackend::controlDestroyed(WindowId id, ControlId control) {
  if (RuntimeWindow* found = window(id)) found->removeControl(control);
}

void QtBackend::listRowsChanged(WindowId id, ControlId list, const ListRows& rows) {
  if (RuntimeWindow* found = window(id)) found->presentRows(list, rows);
}

void QtBackend::closeWindow(WindowId id) {
  auto at = windows_.find(id);
  if (at == windows_.end()) return;
  // Taken out of the map before it is hidden, so code that runs during hide() finds no window
  // under this id. The widget is deleted when `closing` goes out of scope.
  std::unique_ptr<RuntimeWindow> closing = std::move(at->second);
  windows_.erase(at);
  closing->allowClose();
  closing->hide();
}

void QtBackend::closeAllWindows() {
  std::map<WindowId, std::unique_ptr<RuntimeWindow>> closing;
  // The loop walks a private map, so a closeWindow() reached from hide() cannot disturb it.
  closing.swap(windows_);
  for (auto& [id, window] : closing) {
    window->allowClose();
    window->hide();
  }
}

void QtBackend::setCursor(std::string_view cursor) {
  if (cursor == cursor_) return;
  // Qt stacks override cursors. Popping the old one before pushing the new keeps at most one entry
  // from this backend on the stack.
  if (!cursor_.empty()) QApplication::restoreOverrideCursor();
  cursor_ = std::string(cursor);
  if (!cursor_.empty()) QApplication::setOverrideCursor(QCursor(CursorShape(cursor_)));
}

void QtBackend::beep(int, int) { QApplication::beep(); }

// ---- Dialogs ------------------------------------------------------------------------------

int QtBackend::messageBox(const MessageBoxRequest& request) {
  return ShowMessageBox(request, ownerWidget(request.owner));
}

std::string QtBackend::chooseFile(const FileChoiceRequest& request) {
  return ShowFileChooser(request, ownerWidget(request.owner));
}

void QtBackend::setFileDrop(const FileDrop& drop) { SetFileDrop(drop); }

int QtBackend::popup(const PopupRequest& request) {
  QPoint position = QCursor::pos();
  RuntimeWindow* owner = window(request.owner);
  // Zero means "not given", for each axis on its own: x = 10 with y = 0 takes x from the owner's
  // window units and y from the mouse pointer.
  if (owner && (request.x != 0 || request.y != 0)) {
    const WindowUnits& units = owner->units();
    const QPoint given = owner->mapToGlobal(QPoint(units.toPixelsX(request.x), units.toPixelsY(request.y)));
    if (request.x != 0) position.setX(given.x());
    if (request.y != 0) position.setY(given.y());
  }
  return ShowPopupMenu(request.entries, position, owner && owner->isVisible() ? owner : nullptr);
}

void QtBackend::halt(int level, std::string_view text) {
  if (haltThrows_) throw Halted(level, std::string(text));
  if (onGuiThread()) {
    shutDown();
    return;  // the runtime ends the process, its exit handlers run
  }
  // Qt is torn down where it lives, and the process ends from there.
  invokeOnGuiThread(
      [this, level] {
        // The calling thread stays blocked meanwhile: its task has already left the queue, so
        // releaseQueued() does not release it.
        shutDown();
        std::fflush(nullptr);
        std::exit(level);
      },
      true);
}

// ---- The desktop ----------------------------------------------------------------------------

namespace {

// The person's settings: Quillet/quillet.ini in the user's configuration folder.
std::unique_ptr<QSettings> UserSettings() {
  // Made anew for each access; its destructor writes out changes not yet saved.
  return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quillet"),
                                     QStringLiteral("quillet"));
}

// QSettings reads the slash as a group separator, which lets forgetSettings() remove a section
// with all its names.
QString SettingKey(std::string_view section, std::string_view name) {
  return ToQString(section) + QLatin1Char('/') + ToQString(name);
}

}  // namespace

void QtBackend::setClipboard(std::string_view text) {
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(ToQString(text));
}

std::string QtBackend::clipboard() {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  return clipboard ? FromQString(clipboard->text()) : std::string();
}

bool QtBackend::fitsScreen(const FontSpec& windowFont, const Rect& rect) {
  if (!fonts_) return false;
  const WindowUnits units = fonts_->units(windowFont);
  // A rect from the settings file may hold any number: one that lies beyond every screen
  // is refused before it is turned into pixels, so no sum or product below can overflow.
  QRect desktop;
  for (const QScreen* screen : QGuiApplication::screens()) desktop |= screen->availableGeometry();
  const int reachX = units.toUnitsXCeil(std::max(std::abs(desktop.left()), std::abs(desktop.right()) + 1));
  const int reachY = units.toUnitsYCeil(std::max(std::abs(desktop.top()), std::abs(desktop.bottom()) + 1));
  const auto within = [](int value, int reach) { return value >= -reach && value <= reach; };
  const bool centred = rect.x == kUnchanged && rect.y == kUnchanged;
  if (!within(rect.width, reachX) || !within(rect.height, reachY) ||
      (!centred && (!within(rect.x, reachX) || !within(rect.y, reachY))))
    return false;
  const QSize size(units.toPixelsX(rect.width), units.toPixelsY(rect.height));
  const QPoint place(centred ? 0 : units.toPixelsX(rect.x), centred ? 0 : units.toPixelsY(rect.y));
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect area = screen->availableGeometry();
    if (centred ? area.width() >= size.width() && area.height() >= size.height() : area.contains(QRect(place, size)))
      return true;
  }
  return false;
}

std::string QtBackend::readSetting(std::string_view section, std::string_view name) {
  // A missing setting reads as an empty text, the same as one stored empty.
  return FromQString(UserSettings()->value(SettingKey(section, name)).toString());
}

void QtBackend::writeSetting(std::string_view section, std::string_view name, std::string_view value) {
  UserSettings()->setValue(SettingKey(section, name), ToQString(value));
}

void QtBackend::forgetSettings(std::string_view section) { UserSettings()->remove(ToQString(section)); }

// ---- Text metrics -----------------------------------------------------------------------------

int QtBackend::textWidth(const FontSpec& windowFont, const FontSpec& font, std::string_view text) {
  if (!fonts_) return 0;  // shut down by HALT
  const int pixels = fonts_->metrics(font).horizontalAdvance(ToQString(text));
  // Measured in one font but expressed in units of the window's font, rounded up so the text is
  // not cut.
  return fonts_->units(windowFont).toUnitsXCeil(pixels);
}

ListChrome QtBackend::listChrome(const FontSpec& windowFont) {
  if (!fonts_) return {};
  const WindowUnits units = fonts_->units(windowFont);
  // Never shown; it exists only to be asked for its frame and style.
  const ListControl probe;  // the widget a list is, in the application's style
  const int frame = probe.frameWidth();
  const QStyle* style = probe.style();
  const int scrollBar = style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &probe);
  // Qt's item views keep this much between a cell's text and its edge.
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &probe) + 1;
  return {units.toUnitsXCeil(frame), units.toUnitsYCeil(frame), units.toUnitsXCeil(scrollBar),
          units.toUnitsYCeil(scrollBar), units.toUnitsXCeil(margin)};
}

int QtBackend::lineHeight(const FontSpec& windowFont, const FontSpec& font) {
  if (!fonts_) return 0;
  // A font 20 pixels high in a window whose font is 16 high gives 10 units.
  return fonts_->units(windowFont).toUnitsYCeil(fonts_->metrics(font).height());
}

// ---- For the program and tests ------------------------------------------------------------------

RuntimeWindow* QtBackend::window(WindowId id) const {
  // The pointer is borrowed and ends with closeWindow(). A lookup with find() adds no empty slot
  // for an unknown id.
  auto at = windows_.find(id);
  return at == windows_.end() ? nullptr : at->second.get();
}

QWidget* QtBackend::controlWidget(WindowId id, ControlId control) const {
  RuntimeWindow* found = window(id);
  return found ? found->controlWidget(control) : nullptr;
}

ListControl* QtBackend::listControl(WindowId id, ControlId list) const {
  RuntimeWindow* found = window(id);
  return found ? found->listControl(list) : nullptr;
}

}  // namespace qor::qt

/*
 * Turns the runtime's view of a window into Qt widgets and reports back what the person does with
 * them. Views come in through showFirst, present, presentControl and presentRows, which update the
 * controls_ map and the widgets while presenting_ is set. Input goes the other way, from widget
 * signals, the event filter and the window's own events to the input:: functions, and several of
 * those paths stay silent while presenting_ is set. Sizes and places are kept in runtime units and
 * converted by units_. Two PersonsChange records, resized_ and moved_, stop a late presentation
 * from undoing a change the person has just made.
 */
#include "platform/qt/qt_window.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QWindow>
#include <algorithm>

#include "platform/qt/qt_entry_validator.h"
#include "platform/qt/qt_file_drop.h"
#include "platform/qt/qt_help_window.h"
#include "platform/qt/qt_icons.h"
#include "platform/qt/qt_keys.h"
#include "platform/qt/qt_text.h"
#include "platform/ui/events.h"
#include "platform/ui/input.h"
#include "platform/ui/tab_sheets.h"
#include "platform/ui/window_resource.h"

namespace qor::qt {

namespace {

// Scoped "the runtime is changing the widgets": nests.
class Presenting {
 public:
  explicit Presenting(bool& flag) : flag_(flag), before_(flag) { flag_ = true; }
  // Restores the earlier value instead of clearing the flag, so when presentControl runs inside
  // showFirst the flag stays set until showFirst itself ends.
  ~Presenting() { flag_ = before_; }
  Presenting(const Presenting&) = delete;
  Presenting& operator=(const Presenting&) = delete;

 private:
  bool& flag_;
  bool before_;
};

// Tells the person's focus moves (mouse, Tab, access key) from the others. The OtherFocusReason
// that applyFocus uses is not among them, so focus set for the runtime is not sent back to it.
bool ByThePerson(Qt::FocusReason reason) {
  return reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
         reason == Qt::ShortcutFocusReason;
}

void ApplyColor(QWidget& widget, const FontSpec& font) {
  const std::optional<QColor> color = FontColor(font);
  QPalette palette = widget.palette();
  if (color) {
    // Setting a role without naming a colour group sets it for the active, inactive and disabled
    // states alike, so a coloured control keeps its colour when disabled.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
      palette.setColor(role, *color);
    widget.setPalette(palette);
  } else if (widget.testAttribute(Qt::WA_SetPalette)) {
    // A control that had a colour and now has none goes back to the inherited palette. The
    // attribute test skips widgets that have no palette of their own.
    widget.setPalette(QPalette());
  }
}

}  // namespace

namespace {

// A runtime window is a window to assistive technology (a plain QWidget would be a
// "client" area).
QAccessibleInterface* AccessibleRuntimeWindow(const QString& className, QObject* object) {
  // Qt asks the factory about objects of other classes too; a null answer lets it go on to its
  // other factories.
  if (className != QLatin1String(RuntimeWindow::staticMetaObject.className()) || !object || !object->isWidgetType())
    return nullptr;
  return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
}

}  // namespace

// Without a system menu the window's decorations are named one by one, title and minimise button
// only, which leaves out the close button. units_ starts from the view's font, so controls
// presented before the first present() already have units to be placed with.
RuntimeWindow::RuntimeWindow(const WindowView& view, FontCache& fonts)
    : QWidget(nullptr, view.systemMenu
                           ? Qt::Window
                           : Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint),
      fonts_(fonts),
      view_(view),
      units_(fonts.units(view.font)) {
  // The static's initialiser runs once in the process, so the factory is installed once however
  // many windows are made.
  static const bool accessible = (QAccessible::installFactory(&AccessibleRuntimeWindow), true);
  (void)accessible;
  setObjectName(QStringLiteral("window-%1").arg(view.id));
  setAttribute(Qt::WA_DeleteOnClose, false);
  // The window itself takes no focus, so a click on its empty area does not take the focus from a
  // control.
  setFocusPolicy(Qt::NoFocus);
  setAcceptDrops(true);
}

// ---- Presentation ---------------------------------------------------------------------------

void RuntimeWindow::placeTabsLastInFocusChain() {
  // Tab goes through the controls as they are read, row by row from the top, left to
  // right in a row; a sheet's tabs come after them all.
  struct Stop {
    Rect at;
    QWidget* widget;
  };
  std::vector<Stop> stops;
  std::vector<QWidget*> tabs;
  for (const auto& [id, control] : controls_) {
    if (!control.widget) continue;
    if (control.view.type == ctl::Sheet) {
      // The sheet hands its focus to its tab bar: only the bar takes a place in the chain.
      // (Qt gives the sheet's policy to its proxy as well: the bar's own is set after it.)
      control.widget->setFocusPolicy(Qt::NoFocus);
      QTabBar* bar = static_cast<QTabWidget*>(control.widget)->tabBar();
      bar->setFocusPolicy(Qt::TabFocus);
      tabs.push_back(bar);
      continue;
    }
    // A widget with a focus proxy hands its focus on, so the proxy is what must stand in the
    // chain.
    QWidget* target = control.widget->focusProxy() != nullptr ? control.widget->focusProxy() : control.widget;
    // Widgets that Tab cannot reach, such as plain labels, stay out of the chain.
    if ((target->focusPolicy() & Qt::TabFocus) != 0) stops.push_back({control.view.rect, target});
  }
  // Rows are told apart by exact y: controls at (x 50, y 10), (x 5, y 10) and (x 0, y 11) come out
  // as x 5, x 50, x 0. The stable sort leaves controls at the same place in the order of
  // controls_.
  std::stable_sort(stops.begin(), stops.end(),
                   [](const Stop& a, const Stop& b) { return a.at.y != b.at.y ? a.at.y < b.at.y : a.at.x < b.at.x; });
  std::vector<QWidget*> chain;
  chain.reserve(stops.size() + tabs.size());
  for (const Stop& stop : stops) chain.push_back(stop.widget);
  chain.insert(chain.end(), tabs.begin(), tabs.end());
  // Each call puts one widget right after its predecessor, so the pairs must be linked from front
  // to back.
  for (std::size_t n = 1; n < chain.size(); ++n) QWidget::setTabOrder(chain[n - 1], chain[n]);
}

// Brings the window up, for the first time or again: controls first, then the window's own
// properties, then focus order, visibility and column editors, and only then placing and showing.
// presenting_ is set throughout, so the moves and sizes made here are not reported by the event
// handlers; those the runtime must learn of are reported explicitly near the end.
void RuntimeWindow::showFirst(const WindowView& view, QWidget* owner) {
  Presenting presenting(presenting_);
  std::vector<ControlId> gone;  // shown again: controls the runtime no longer has
  for (const auto& [id, control] : controls_) {
    const auto same = [id = id](const ControlView& c) { return c.id == id; };
    if (std::none_of(view.controls.begin(), view.controls.end(), same)) gone.push_back(id);
  }
  // Removal is a pass of its own because removeControl erases from controls_, which the loop above
  // is still walking.
  for (ControlId id : gone) removeControl(id);
  for (const ControlView& control : view.controls) presentControl(control);
  WindowView own = view;
  own.controls.clear();
  present(own);
  for (const auto& [id, control] : controls_)
    if (control.view.type == ctl::Sheet) syncTabs(id);
  placeTabsLastInFocusChain();
  applyVisibility();
  for (const auto& [id, control] : controls_)
    if (control.view.type == ctl::List) placeEditors(id);
  bool widened = false;
  if (view.rect.x == kUnchanged && view.rect.y == kUnchanged) {
    // No place kept from earlier: the window opens centred, as wide as its columns need.
    const QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    if (view.resizable && !view.maximized && !view.iconized && screen) widened = widenToFitColumns(screen);
    // Centres on the owner's frame, else on the screen's free area; with neither, the rectangle is
    // invalid and the window is not moved. An owner frame of 1000 x 600 at 0,0 has its centre at
    // 499,299, so a window of 400 x 200 goes to 299,199.
    const QRect area = owner ? owner->frameGeometry() : screen ? screen->availableGeometry() : QRect();
    if (area.isValid()) move(area.center() - QPoint(width() / 2, height() / 2));
  }
  if (owner) {
    // windowHandle() is null until the native window exists, so both windows are created here,
    // before showing, to tie this one to its owner.
    createWinId();
    owner->createWinId();
    if (windowHandle() && owner->windowHandle()) windowHandle()->setTransientParent(owner->windowHandle());
  }
  if (view.iconized) showMinimized();
  else if (view.maximized) showMaximized();
  else show();
  shown_ = true;
  if (view.rect.x == kUnchanged || view.rect.y == kUnchanged) {
    // The runtime left the place to the desktop: it learns where the window came to lie.
    view_.rect.x = units_.toUnitsX(x());
    view_.rect.y = units_.toUnitsY(y());
    input::Moved(view_.id, view_.rect.x, view_.rect.y);
  }
  if (widened) {
    // Reported as if the person had widened it: a presentation still under way keeps it.
    const int a = units_.toUnitsX(width()), b = units_.toUnitsY(height());
    resized_.report(a, b, runtimeRect_.width, runtimeRect_.height);
    view_.rect.width = a;
    view_.rect.height = b;
    input::Resized(view_.id, a, b);
  }
  applyFocus();
}

// Widens the window by the largest column overflow among its lists that are not hidden, up to the
// screen's free width less the frame, and answers whether it grew. With a width of 600, an
// overflow of 250 and a frame of 16, a screen of 1920 gives 850, while one of 800 gives 784.
// Taking the maximum with width() keeps a window already wider than the screen from shrinking.
bool RuntimeWindow::widenToFitColumns(const QScreen* screen) {
  int overflow = 0;
  for (const auto& [id, control] : controls_)
    if (control.view.type == ctl::List && !control.widget->isHidden())
      overflow = std::max(overflow, static_cast<const ListControl*>(control.widget)->columnsOverflow());
  const int widest = std::max(width(), screen->availableGeometry().width() - (frameGeometry().width() - width()));
  const int fitted = std::min(width() + overflow, widest);
  if (fitted <= width()) return false;
  resize(fitted, height());
  return true;
}

// Applies the window's own properties; the controls come through presentControl, so view_ keeps
// none. The old units and the old maximized and iconized flags are compared before view_ and
// units_ are overwritten, as the later steps depend on what changed.
void RuntimeWindow::present(const WindowView& view) {
  Presenting presenting(presenting_);
  const WindowUnits units = fonts_.units(view.font);
  const bool unitsChanged = !(units == units_);
  const Rect rect = view.rect;
  runtimeRect_ = rect;
  // Only a change the runtime makes applies: the person may have maximized the window.
  const bool stateChanged = view.maximized != view_.maximized || view.iconized != view_.iconized;
  view_ = view;
  view_.controls.clear();
  units_ = units;
  setWindowTitle(ToQString(view.title));
  setFont(fonts_.font(view.font));
  // Comes before the resize below, because Qt holds a resize within the minimum and maximum in
  // force at that moment.
  applyLimits();
  // accepts() also settles a pending change of the person's, so it is asked before the sizes are
  // compared. The comparison is made in units: a pixel size that already converts to the wanted
  // units is left alone, unless the units themselves changed.
  if (rect.width > 0 && rect.height > 0 && resized_.accepts(rect.width, rect.height) &&
      (units_.toUnitsX(width()) != rect.width || units_.toUnitsY(height()) != rect.height || unitsChanged))
    resize(units_.toPixelsX(rect.width), units_.toPixelsY(rect.height));
  if (rect.x != kUnchanged && rect.y != kUnchanged && moved_.accepts(rect.x, rect.y) &&
      (units_.toUnitsX(x()) != rect.x || units_.toUnitsY(y()) != rect.y))
    move(units_.toPixelsX(rect.x), units_.toPixelsY(rect.y));
  // Iconized wins over maximized, and the window's real state is checked too, so nothing is done
  // when the person has already brought it there.
  if (shown_ && stateChanged) {
    if (view.iconized && !isMinimized()) showMinimized();
    else if (!view.iconized && view.maximized && !isMaximized()) showMaximized();
    else if (!view.iconized && !view.maximized && (isMinimized() || isMaximized())) showNormal();
  }
  if (unitsChanged) applyAllGeometry();
  if (shown_) applyFocus();
}

// A fixed window gets its size from here, as minimum and maximum at once. For a resizable one, a
// limit of zero or less means none: the minimum falls back to 0 and the maximum to Qt's largest
// size, which also lifts a fixed size set earlier.
void RuntimeWindow::applyLimits() {
  if (!view_.resizable) {
    setFixedSize(units_.toPixelsX(view_.rect.width), units_.toPixelsY(view_.rect.height));
    return;
  }
  setMinimumSize(view_.minWidth > 0 ? units_.toPixelsX(view_.minWidth) : 0,
                 view_.minHeight > 0 ? units_.toPixelsY(view_.minHeight) : 0);
  setMaximumSize(view_.maxWidth > 0 ? units_.toPixelsX(view_.maxWidth) : QWIDGETSIZE_MAX,
                 view_.maxHeight > 0 ? units_.toPixelsY(view_.maxHeight) : QWIDGETSIZE_MAX);
}

// Moves the focus to the control named by view_.focus, or does nothing when that is unknown,
// disabled or takes no focus. Since this runs on every present() once the window is shown, the
// early return for a target that already has the focus matters: without it each presentation would
// select the whole text of the entry being typed in.
void RuntimeWindow::applyFocus() {
  const Control* control = find(view_.focus);
  if (!control || !control->widget) return;
  QWidget* target = control->widget->focusProxy() ? control->widget->focusProxy() : control->widget;
  if (control->view.type == ctl::Sheet) target = static_cast<QTabWidget*>(control->widget)->tabBar();
  if (target->focusPolicy() == Qt::NoFocus || !target->isEnabled()) return;
  // A widget given the focus while hidden is the window's focus widget without having the
  // focus: it gets it once it is shown.
  if (focusWidget() == target && (target->hasFocus() || !isActiveWindow() || !target->isVisible())) return;
  target->setFocus(Qt::OtherFocusReason);
  // An entry the runtime focuses has its text wholly selected: typing replaces it.
  if (auto* entry = qobject_cast<QLineEdit*>(target)) entry->selectAll();
}

// Creates or updates one control, then repairs what depends on it: the tabs of its sheet, the
// visibility of the controls and the editors lying in list cells. The earlier view is copied
// first, because it is needed for comparison after control.view is replaced.
void RuntimeWindow::presentControl(const ControlView& view) {
  Presenting presenting(presenting_);
  auto [at, inserted] = controls_.try_emplace(view.id);
  Control& control = at->second;
  const ControlView before = control.view;
  if (!inserted && before.type != view.type) {
    // A widget cannot change its class, so the control is removed and presented anew. The removal
    // erases the map entry, so control and at must not be used after it.
    removeControl(view.id);
    presentControl(view);
    return;
  }
  control.view = view;
  if (inserted) create(control);
  apply(control);
  // A text refused is shown selected, ready to be typed over.
  if (view.type == ctl::Entry && view.refused && !before.refused)
    if (auto* entry = qobject_cast<QLineEdit*>(control.widget)) entry->selectAll();
  if (view.type == ctl::Tab) {
    // A tab that moved to another sheet is first taken off the old one, then added to the new one.
    if (!inserted && before.parent != view.parent) syncTabs(before.parent);
    syncTabs(view.parent);
  } else if (view.type == ctl::Sheet) {
    syncTabs(view.id);
  }
  applyVisibility();
  if (view.type == ctl::List) placeEditors(view.id);
  // apply() has just put this control at its own rectangle; if it is the column editor of a list,
  // it must go back over its cell.
  for (const auto& [id, other] : controls_)
    if (other.view.type == ctl::List && std::find(other.view.columnEditors.begin(), other.view.columnEditors.end(),
                                                  view.id) != other.view.columnEditors.end())
      placeEditors(id);
  // A control that has the runtime's focus may have become visible or enabled just now.
  if (shown_ && view.id == view_.focus) applyFocus();
}

void RuntimeWindow::create(Control& control) {
  const ControlId id = control.view.id;
  switch (control.view.type) {
    case ctl::Text: {
      auto* label = new QLabel(this);
      // Text with angle brackets or tags in it is shown as it stands.
      label->setTextFormat(Qt::PlainText);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      control.widget = label;
      break;
    }
    case ctl::Entry: control.widget = new QLineEdit(this); break;
    case ctl::Button: {
      auto* button = new QPushButton(this);
      button->setAutoDefault(false);
      control.widget = button;
      break;
    }
    case ctl::List: control.widget = new ListControl(this); break;
    case ctl::Sheet: {
      auto* sheet = new QTabWidget(this);
      sheet->setFocusPolicy(Qt::TabFocus);
      control.widget = sheet;
      break;
    }
    case ctl::Tab: return;  // a page of its sheet, made by syncTabs
    default: control.widget = new QWidget(this); break;
  }
  // The property is what controlOf reads to get from a widget to its control.
  control.widget->setObjectName(QStringLiteral("control-%1").arg(id));
  control.widget->setProperty(kControlProperty, id);
  if (control.view.type == ctl::Sheet) control.widget->lower();  // a background: every other control is drawn above it
  else control.widget->raise();
  connectInput(control);
}

// Sends the widget's events through eventFilter. The id is set here as well, since the watched
// widget may be an inner one, such as a list's table or a sheet's tab bar.
void RuntimeWindow::watch(QWidget* widget, ControlId control) {
  widget->setProperty(kControlProperty, control);
  widget->installEventFilter(this);
}

// The handlers capture ids by value and not the Control, whose map entry may be erased; code that
// needs the control looks it up again.
void RuntimeWindow::connectInput(Control& control) {
  const ControlId id = control.view.id;
  const WindowId window = view_.id;
  switch (control.view.type) {
    case ctl::Entry: {
      auto* entry = static_cast<QLineEdit*>(control.widget);
      watch(entry, id);
      entry->setValidator(new EntryValidator(entry, [this, window, id](const std::string& message) {
        if (!presenting_) input::TextRefused(window, id, message);
      }));
      // textEdited is emitted for typing but not for setText, so a text the runtime presents does
      // not come back as an edit.
      connect(entry, &QLineEdit::textEdited, this,
              [window, id](const QString& text) { input::TextEdited(window, id, FromQString(text)); });
      break;
    }
    case ctl::Button: {
      auto* button = static_cast<QPushButton*>(control.widget);
      watch(button, id);
      connect(button, &QPushButton::clicked, this, [window, id] { input::ButtonPressed(window, id); });
      break;
    }
    case ctl::List: {
      auto* list = static_cast<ListControl*>(control.widget);
      watch(list->table(), id);
      connect(list, &ListControl::mouse, this,
              [window, id](int row, int column, int code) { input::ListMouse(window, id, row, column, code); });
      connect(list, &ListControl::wheelTurned, this, [window, id](int rows) { input::Wheel(window, id, rows); });
      // Ctrl with the wheel is Ctrl++ or Ctrl+- once a notch, as the program answers them.
      connect(list, &ListControl::zoomed, this, [window, id](int steps) {
        // One key is sent for each step: steps of 3 give Ctrl++ three times, steps of -2 give
        // Ctrl+- twice.
        for (int n = 0; n < std::abs(steps); ++n)
          input::Key(window, id, key::Ctrl + VirtualKey(steps > 0 ? Qt::Key_Plus : Qt::Key_Minus, false), 0);
      });
      connect(list, &ListControl::scrollStep, this, [window, id](int steps) { input::Wheel(window, id, steps); });
      connect(list, &ListControl::scrollPage, this,
              [window, id](bool down) { input::Key(window, id, down ? key::PgDn : key::PgUp, 0); });
      connect(list, &ListControl::thumbDragged, this,
              [window, id](int position) { input::ThumbDragged(window, id, position); });
      connect(list, &ListControl::dividerDragged, this,
              [window, id](int column, int width) { input::DividerDragged(window, id, column, width); });
      connect(list, &ListControl::dividerDoubleClicked, this,
              [window, id](int column) { input::DividerDoubleClicked(window, id, column); });
      connect(list, &ListControl::headerClicked, this,
              [window, id](int column) { input::HeaderClicked(window, id, column); });
      connect(list, &ListControl::columnsScrolled, this, [this, id] { placeEditors(id); });
      break;
    }
    case ctl::Sheet: {
      auto* sheet = static_cast<QTabWidget*>(control.widget);
      watch(sheet->tabBar(), id);
      // currentChanged also fires when syncTabs adds, removes or selects pages, hence the
      // presenting_ test. The index is -1 when no page is left; the runtime counts tabs from 1.
      connect(sheet, &QTabWidget::currentChanged, this, [this, window, id](int index) {
        if (!presenting_ && index >= 0) input::TabChosen(window, id, index + 1);
      });
      break;
    }
    default: break;
  }
}

// Brings an existing widget in line with its view. It ends by setting the control's own rectangle,
// so a caller must run placeEditors afterwards for controls that edit list columns.
void RuntimeWindow::apply(Control& control) {
  const ControlView& view = control.view;
  if (view.type == ctl::Tab || !control.widget) return;
  QWidget& widget = *control.widget;
  widget.setFont(fonts_.font(view.font));
  ApplyColor(widget, view.font);
  widget.setEnabled(!view.disabled);
  widget.setToolTip(ToQString(view.toolTip));
  switch (view.type) {
    case ctl::Text: static_cast<QLabel&>(widget).setText(ToQString(view.text)); break;
    case ctl::Entry: {
      auto& entry = static_cast<QLineEdit&>(widget);
      auto* validator = qobject_cast<EntryValidator*>(const_cast<QValidator*>(entry.validator()));
      if (validator != nullptr) validator->setLimit(view.maxLength);
      // Setting the text moves the cursor and drops the undo history, so it is done only on a
      // difference. Comparing the converted text keeps a character that became '?' on its way to
      // the runtime from causing a rewrite by itself.
      if (FromQString(entry.text()) != view.text) {
        entry.setText(ToQString(view.text));
        if (entry.hasFocus()) entry.selectAll();
      }
      // Runs after the text is set, so the validator gets the text the entry now holds.
      if (validator != nullptr) validator->setAccepted(entry.text());
      break;
    }
    case ctl::Button: {
      auto& button = static_cast<QPushButton&>(widget);
      button.setText(ToQString(view.text));
      button.setIcon(view.icon.empty() ? QIcon() : FindIcon(view.icon));
      button.setDefault(view.isDefault);
      break;
    }
    case ctl::List: {
      auto& list = static_cast<ListControl&>(widget);
      list.setStatusTip(ToQString(view.status));
      list.present(view, units_);
      break;
    }
    default: break;
  }
  applyGeometry(control);
}

void RuntimeWindow::applyGeometry(Control& control) {
  if (control.view.type == ctl::Tab || !control.widget) return;
  control.widget->setGeometry(units_.toPixels(control.view.rect));
}

void RuntimeWindow::applyAllGeometry() {
  // Calls apply() and not just applyGeometry(), because a list also lays out its content with the
  // units. The editors follow in a second pass, when every list has its new place.
  for (auto& [id, control] : controls_) apply(control);
  for (const auto& [id, control] : controls_)
    if (control.view.type == ctl::List) placeEditors(id);
}

const RuntimeWindow::Control* RuntimeWindow::find(ControlId control) const {
  auto at = controls_.find(control);
  return at == controls_.end() ? nullptr : &at->second;
}

RuntimeWindow::Control* RuntimeWindow::find(ControlId control) {
  auto at = controls_.find(control);
  return at == controls_.end() ? nullptr : &at->second;
}

// Controls are children of the window and not of the tab pages, so Qt does not hide them when
// another page is chosen; their visibility is set here, for all of them at once, because one
// control's change can affect others. Tabs are left to syncTabs.
void RuntimeWindow::applyVisibility() {
  const auto view = [](const Control& control) -> const ControlView& { return control.view; };
  for (auto& [id, control] : controls_)
    if (control.view.type != ctl::Tab && control.widget)
      control.widget->setVisible(ShownWhereItLies(controls_, control, view));
}

// Makes the sheet's pages match the tab controls that name it as parent, in the order of
// controls_. Pages are rebuilt only when their number or order differs; captions, tips and states
// are refreshed every time. Does nothing when the sheet is not there yet: presenting the sheet
// later picks up the tabs that came before it.
void RuntimeWindow::syncTabs(ControlId sheetId) {
  Control* sheet = find(sheetId);
  if (!sheet || sheet->view.type != ctl::Sheet || !sheet->widget) return;
  Presenting presenting(presenting_);
  auto* tabs = static_cast<QTabWidget*>(sheet->widget);
  std::vector<Control*> mine;
  for (auto& [id, control] : controls_)
    if (control.view.type == ctl::Tab && control.view.parent == sheetId) mine.push_back(&control);
  bool same = tabs->count() == static_cast<int>(mine.size());
  for (std::size_t i = 0; same && i < mine.size(); ++i)
    same = mine[i]->widget != nullptr && tabs->widget(static_cast<int>(i)) == mine[i]->widget;
  if (!same) {
    while (tabs->count() > 0) tabs->removeTab(0);
    for (Control* tab : mine) {
      if (!tab->widget) {
        // The page stays an empty widget that only carries the tab; removeTab does not delete it,
        // so a rebuild uses it again.
        tab->widget = new QWidget;
        tab->widget->setObjectName(QStringLiteral("control-%1").arg(tab->view.id));
        tab->widget->setProperty(kControlProperty, tab->view.id);
      }
      tabs->addTab(tab->widget, QString());
    }
  }
  for (std::size_t i = 0; i < mine.size(); ++i) {
    const int index = static_cast<int>(i);
    const ControlView& tab = mine[i]->view;
    tabs->setTabText(index, ToQString(tab.text));
    tabs->setTabToolTip(index, ToQString(tab.toolTip));
    tabs->setTabEnabled(index, !tab.disabled);
    tabs->setTabVisible(index, !tab.hidden);
  }
  // The selection counts from 1: with three tabs, 2 selects index 1, while 0 or 4 leaves the
  // current page as it is.
  const int selected = sheet->view.selection;
  if (selected >= 1 && selected <= tabs->count() && tabs->currentIndex() != selected - 1)
    tabs->setCurrentIndex(selected - 1);
}

// Lays each column editor over its column's cell in the selected row; entry i of columnEditors
// belongs to column i + 1. It has to run again whenever the cells may have moved: new rows,
// sideways scrolling, changed units or a newly presented control.
void RuntimeWindow::placeEditors(ControlId listId) {
  const Control* list = find(listId);
  if (!list || list->view.type != ctl::List || !list->widget) return;
  const auto* table = static_cast<const ListControl*>(list->widget);
  for (std::size_t i = 0; i < list->view.columnEditors.size(); ++i) {
    Control* editor = find(list->view.columnEditors[i]);
    if (!editor || !editor->widget || editor == list) continue;
    const QRect cell = table->cellRect(table->selection(), static_cast<int>(i) + 1);
    if (cell.isValid()) {
      // Editors are children of the window, so the cell is mapped from the list to window
      // coordinates; raising keeps the editor above the list.
      editor->widget->setGeometry(QRect(table->mapTo(this, cell.topLeft()), cell.size()));
      editor->widget->raise();
    } else {
      // With no valid cell, the editor goes back to the rectangle of its own view.
      applyGeometry(*editor);
    }
  }
}

void RuntimeWindow::removeControl(ControlId id) {
  Presenting presenting(presenting_);
  auto at = controls_.find(id);
  if (at == controls_.end()) return;
  // The entry leaves the map before its widget is deleted, so events caused by the deletion no
  // longer find the control.
  Control control = std::move(at->second);
  controls_.erase(at);
  if (control.view.type == ctl::Tab) {
    if (Control* sheet = find(control.view.parent); sheet && sheet->view.type == ctl::Sheet && sheet->widget) {
      auto* tabs = static_cast<QTabWidget*>(sheet->widget);
      if (int index = tabs->indexOf(control.widget); index >= 0) tabs->removeTab(index);
    }
    delete control.widget;
  } else {
    // Deleting the sheet's widget deletes its pages as well; clearing the pointers keeps the tabs
    // from using or deleting them again. syncTabs makes new pages when a sheet with this id
    // returns.
    if (control.view.type == ctl::Sheet)
      for (auto& [other, tab] : controls_)
        if (tab.view.type == ctl::Tab && tab.view.parent == id) tab.widget = nullptr;  // pages go with the sheet
    delete control.widget;
  }
  applyVisibility();
}

void RuntimeWindow::presentRows(ControlId listId, const ListRows& rows) {
  Presenting presenting(presenting_);
  Control* list = find(listId);
  if (!list || list->view.type != ctl::List || !list->widget) return;
  static_cast<ListControl*>(list->widget)->presentRows(rows);
  placeEditors(listId);
}

QWidget* RuntimeWindow::controlWidget(ControlId control) const {
  const Control* found = find(control);
  return found ? found->widget : nullptr;
}

ListControl* RuntimeWindow::listControl(ControlId control) const {
  const Control* found = find(control);
  return found && found->view.type == ctl::List ? static_cast<ListControl*>(found->widget) : nullptr;
}

// Climbs from an inner widget to the nearest one that carries a control id. Answers 0 when the
// window is reached first, the same id keyPressEvent uses for the window itself.
ControlId RuntimeWindow::controlOf(const QObject* object) const {
  for (; object && object != this; object = object->parent()) {
    const QVariant id = object->property(kControlProperty);
    if (id.isValid()) return id.toInt();
  }
  return 0;
}

// ---- Input ------------------------------------------------------------------------------------

void RuntimeWindow::PersonsChange::report(int a, int b, int runtimeA, int runtimeB) {
  // While a change is pending, the runtime's values from its start are kept. If a width of 400 is
  // dragged to 410 and then 420, the old width stays 400 and only the newest value and the time
  // move on.
  if (!pending) {
    oldFirst = runtimeA;
    oldSecond = runtimeB;
  }
  pending = true;
  since.start();
  first = a;
  second = b;
}

// Decides whether a size or place presented by the runtime may be applied. With 400 x 300 dragged
// to 420 x 300, a presentation of 420 x 300 confirms the change, and 400 x 300 within 1000 ms of
// the last report is taken as outdated and refused. Any other value, or the old one after that
// time, is the runtime's own decision and applies. Accepting ends the pending state.
bool RuntimeWindow::PersonsChange::accepts(int a, int b) {
  if (!pending) return true;
  if (a == first && b == second) {  // taken
    pending = false;
    return true;
  }
  if (a == oldFirst && b == oldSecond && since.elapsed() < 1000) return false;  // not taken yet
  pending = false;  // the runtime decided otherwise (a limit, its own move)
  return true;
}

// A key counts when either the control or the window lists it. Code 0, a key with only a
// character, never does.
bool RuntimeWindow::alerted(const Control* control, int code) const {
  if (code == 0) return false;
  const auto has = [code](const std::vector<int>& alerts) {
    return std::find(alerts.begin(), alerts.end(), code) != alerts.end();
  };
  return (control && has(control->view.alerts)) || has(view_.alerts);
}

// Presses the first default button in the order of controls_ that is visible and enabled, and
// answers false when there is none, so that the key can be used otherwise.
bool RuntimeWindow::pressDefaultButton() {
  for (const auto& [id, control] : controls_) {
    if (control.view.type != ctl::Button || !control.view.isDefault || !control.widget) continue;
    if (!control.widget->isVisible() || !control.widget->isEnabled()) continue;
    input::ButtonPressed(view_.id, id);
    return true;
  }
  return false;
}

// Reports a key and decides who acts on it: true ends it here, false lets the widget have it, as
// an entry needs for typing. The order matters: help on F1 is not reported at all, and an alerted
// key is reported but has no further effect, even if it is Tab or Enter.
bool RuntimeWindow::handleKey(ControlId id, QKeyEvent* event) {
  const RuntimeKey pressed = TranslateKey(*event);
  if (pressed.code == 0 && pressed.character == 0) return false;
  const Control* control = find(id);
  if (pressed.code == key::F1 && !view_.help.empty() && !alerted(control, pressed.code)) {
    showHelp();
    return true;
  }
  // Every key is the runtime's last key; the runtime decides which ones give events.
  input::Key(view_.id, id, pressed.code, pressed.character);
  if (alerted(control, pressed.code)) return true;
  // Only Ctrl and Alt are tested besides the low byte, so Tab or Enter with any other modifier bit
  // still counts as plain.
  const int base = pressed.code & 0xFF;
  const bool plain = (pressed.code & (key::Ctrl | key::Alt)) == 0;
  if (base == key::Tab && plain) return false;  // the focus moves on
  if (base == key::Enter && plain) {
    if (control && control->view.type == ctl::Entry) {
      input::EntryAccepted(view_.id, id);
      return true;
    }
    if (control && control->view.type == ctl::Button) {
      input::ButtonPressed(view_.id, id);
      return true;
    }
    // Reached when Enter is pressed outside an entry or a button, for example in a list; without a
    // usable default button the key goes on to the list rule below.
    if (pressDefaultButton()) return true;
  }
  if (control && control->view.type == ctl::List) {  // a list takes every key itself
    // Left and Right scroll its columns sideways, as the person sees them.
    if ((base == key::Left || base == key::Right) && plain)
      if (ListControl* list = listControl(id)) list->scrollSideways(base == key::Right);
    return true;
  }
  return false;
}

bool RuntimeWindow::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress: {
      auto* keyEvent = static_cast<QKeyEvent*>(event);
      // Noted before the key is handled: if the widget ignores it, Qt passes it to the window,
      // where keyPressEvent must recognise it.
      reportedKey_ = {keyEvent, keyEvent->timestamp(), keyEvent->key()};
      return handleKey(controlOf(watched), keyEvent);
    }
    case QEvent::ShortcutOverride: {
      // An alerted key reaches the runtime even when it is some widget's shortcut.
      const RuntimeKey pressed = TranslateKey(*static_cast<QKeyEvent*>(event));
      if (pressed.code != 0 && alerted(find(controlOf(watched)), pressed.code)) {
        // Accepting the override makes Qt deliver the key as an ordinary key press instead of
        // triggering the shortcut.
        event->accept();
        return true;
      }
      return false;
    }
    case QEvent::FocusIn: {
      const ControlId id = controlOf(watched);
      // Qt moves the focus on by itself when the runtime hides the focused widget: that
      // is no move of the person's.
      if (id != 0 && !presenting_ && ByThePerson(static_cast<QFocusEvent*>(event)->reason()))
        input::FocusMoved(view_.id, id);
      return false;
    }
    default: return false;
  }
}

void RuntimeWindow::showHelp() {
  if (!helpWindow_) {
    helpWindow_ = new HelpWindow(this, windowTitle(), view_.help);
    helpWindow_->show();
  }
  helpWindow_->raise();
  helpWindow_->activateWindow();
}

void RuntimeWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (!DroppableFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

// Qt asks again as the pointer moves over the window, so the same test is made as on entering.
void RuntimeWindow::dragMoveEvent(QDragMoveEvent* event) {
  if (!DroppableFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void RuntimeWindow::dropEvent(QDropEvent* event) {
  const QStringList files = DroppableFiles(event->mimeData());
  if (files.isEmpty()) return;
  event->acceptProposedAction();
  OpenDroppedFiles(files);
}

void RuntimeWindow::keyPressEvent(QKeyEvent* event) {
  // A key that a control's widget let through comes here too: it was reported already.
  const ReportedKey reported = reportedKey_;
  reportedKey_ = {};
  // The address alone would not do, since a later event can lie at the same one; timestamp and key
  // must match too. A key already reported gets only Qt's default handling, any other is handled
  // as the window's own, with control id 0.
  if (reported.event == event && reported.timestamp == event->timestamp() && reported.key == event->key()) {
    QWidget::keyPressEvent(event);
    return;
  }
  if (!handleKey(0, event)) QWidget::keyPressEvent(event);
}

void RuntimeWindow::closeEvent(QCloseEvent* event) {
  if (closing_) {
    event->accept();
    return;
  }
  // The close box only sends a request: the window stays open, and a close goes through only once
  // closing_ is set.
  event->ignore();
  input::CloseBox(view_.id);
}

// Shared by moves and resizes; the member pointers choose which pair of Rect fields is compared
// and updated.
void RuntimeWindow::reportPersonsChange(PersonsChange& change, std::int32_t Rect::*first, std::int32_t Rect::*second,
                                        int pixelsX, int pixelsY, void (*report)(WindowId, int, int)) {
  if (!shown_ || presenting_) return;
  const int a = units_.toUnitsX(pixelsX), b = units_.toUnitsY(pixelsY);
  // Compared in units, so a drag too small to change the unit values is not reported, nor is a
  // late event for a place the runtime itself set, as view_ already holds it.
  if (a == view_.rect.*first && b == view_.rect.*second) return;
  // The values to fall back on come from runtimeRect_, what the runtime last presented, and not
  // from view_, which already follows the person's changes.
  change.report(a, b, runtimeRect_.*first, runtimeRect_.*second);
  view_.rect.*first = a;
  view_.rect.*second = b;
  report(view_.id, a, b);
}

void RuntimeWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  reportPersonsChange(resized_, &Rect::width, &Rect::height, width(), height(), input::Resized);
}

void RuntimeWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  reportPersonsChange(moved_, &Rect::x, &Rect::y, x(), y(), input::Moved);
}

void RuntimeWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && shown_) input::Activated(view_.id, isActiveWindow());
}

}  // namespace qor::qt

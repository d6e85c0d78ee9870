// A runtime window on Qt: a top-level widget holding one widget per control.
//
// It shows the state the runtime hands over (WindowView, ControlView, ListRows) and
// reports what the person does through input.h, in window units of the window's font:
//   the close box                  -> input::CloseBox (the window stays until the runtime closes it)
//   a size or position the person gives that differs from the runtime's -> Resized / Moved
//   (also the place a window comes to lie when the runtime left it to the desktop)
//   the window activated or not    -> Activated
//   a key on a control or the window -> Key with the runtime's code and character; an
//                                    alerted key (on the control or the window) and any
//                                    key on a list is taken from Qt, others still act
//                                    (typing in an entry, Tab moving the focus); Left and
//                                    Right on a list scroll its columns sideways too
//   Enter                          -> on an entry EntryAccepted, on a button ButtonPressed,
//                                    elsewhere the default button when there is one
//   a button clicked               -> ButtonPressed;  an entry edited -> TextEdited
//   F1 (not alerted), when the window has help -> opens its help window (qt_help_window.h)
//   a file dropped                 -> opened by a new process, as qt_file_drop.h says
//   a tab chosen                   -> TabChosen;  the focus moved by the person -> FocusMoved
//   a list's mouse, wheel, scroll bar and dividers -> ListMouse, Wheel, Key(PgUp/PgDn) for
//                                    the track beside the thumb, Wheel(+-1) for the arrows,
//                                    ThumbDragged, DividerDragged, DividerDoubleClicked
//
// Controls: text 2 a QLabel, entry 8 a QLineEdit, button 9 a QPushButton, list 14 a
// ListControl, tab sheet 37 a QTabWidget whose pages are its tabs 38. Sheets are drawn
// below every other control; a control on a tab is shown only while its tab is the
// sheet's selected one. Other control types get an empty widget at their rectangle.
//
// GUI thread only.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>
#include <map>

#include "platform/qt/qt_fonts.h"
#include "platform/qt/qt_list.h"
#include "platform/ui/backend.h"

namespace qor::qt {

class RuntimeWindow : public QWidget {
  Q_OBJECT

 public:
  // The dynamic property that names the control a widget presents.
  static constexpr const char* kControlProperty = "qorControl";

  RuntimeWindow(const WindowView& view, FontCache& fonts);

  WindowId id() const { return view_.id; }
  const WindowUnits& units() const { return units_; }
  const WindowView& view() const { return view_; }

  // Shows the whole state for the first time (or again): the window and every control
  // (controls not in `view` are removed); `owner` is kept below it.
  void showFirst(const WindowView& view, QWidget* owner);
  // Orders the focus chain: Tab reaches the controls in reading order (rows from the top,
  // left to right), a sheet's tabs last: they head the page the controls stand on, yet
  // the person works in the controls first.
  void placeTabsLastInFocusChain();
  // The window's own state (view.controls is ignored).
  void present(const WindowView& view);
  // A control's state; a control not seen before is created.
  void presentControl(const ControlView& view);
  void removeControl(ControlId control);
  void presentRows(ControlId list, const ListRows& rows);
  // Lets the next close through: the runtime closes the window.
  void allowClose() { closing_ = true; }

  // The help window F1 opened, while it is open; nullptr else.
  QWidget* helpWindow() const { return helpWindow_; }

  // The widget presenting `control` (a tab: its page), nullptr when none.
  QWidget* controlWidget(ControlId control) const;
  ListControl* listControl(ControlId control) const;
  // The control `object` belongs to (it or one of its parents presents it), 0 when none.
  ControlId controlOf(const QObject* object) const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  struct Control {
    ControlView view;
    QWidget* widget = nullptr;  // owned by this window (a tab's page by its sheet)
  };

  void create(Control& control);
  void connectInput(Control& control);
  void watch(QWidget* widget, ControlId control);
  void apply(Control& control);
  void applyGeometry(Control& control);
  void applyAllGeometry();
  void applyVisibility();
  void syncTabs(ControlId sheet);
  void placeEditors(ControlId list);
  void applyLimits();
  void applyFocus();
  // A window the desktop places, at its designed size: widened (never beyond the width of
  // `screen`) so that its lists' columns fit. Answers whether it was widened.
  bool widenToFitColumns(const QScreen* screen);
  const Control* find(ControlId control) const;
  Control* find(ControlId control);
  bool handleKey(ControlId control, QKeyEvent* event);
  bool pressDefaultButton();
  void showHelp();
  bool alerted(const Control* control, int code) const;

  // A size or position the person gave and reported, until the runtime has taken it:
  // meanwhile a presentation made before the runtime took it must not undo it. Such a
  // stale presentation comes within moments; after a second the runtime's value holds
  // whatever it is (it may set the old size back on purpose).
  struct PersonsChange {
    bool pending = false;
    QElapsedTimer since;
    int first = 0, second = 0;        // what was reported (width/height or x/y)
    int oldFirst = 0, oldSecond = 0;  // the runtime's value before
    void report(int a, int b, int runtimeA, int runtimeB);
    // Whether the runtime's value (a, b) is to be applied.
    bool accepts(int a, int b);
  };
  // The person gave the window the size or position (`pixelsX`, `pixelsY`): when it
  // differs from the presented one, keeps it in `view_.rect` (fields `first`, `second`),
  // notes it in `change` and reports it with `report` (input::Resized or input::Moved).
  void reportPersonsChange(PersonsChange& change, std::int32_t Rect::*first, std::int32_t Rect::*second, int pixelsX,
                           int pixelsY, void (*report)(WindowId, int, int));

  struct ReportedKey {  // the key press a control's filter saw last
    const QKeyEvent* event = nullptr;
    quint64 timestamp = 0;
    int key = 0;
  };

  FontCache& fonts_;
  WindowView view_;
  WindowUnits units_;
  std::map<ControlId, Control> controls_;
  bool presenting_ = false;  // changes made for the runtime, not by the person
  bool closing_ = false;
  bool shown_ = false;
  ReportedKey reportedKey_;
  Rect runtimeRect_;  // the rectangle as the runtime last gave it
  PersonsChange resized_, moved_;
  QPointer<QWidget> helpWindow_;
};

}  // namespace qor::qt

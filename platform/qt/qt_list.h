// The list box control (type 14) on Qt: a table view over the rows the runtime hands
// over, with the columns of the list's format, and the runtime's own scroll bar.
//
// The table never scrolls its rows itself: the runtime's queue holds the rows in view,
// and the scroll bar beside the table (shown when the list has one) is the runtime's
// thumb, positions 0 to 100. The table takes no keys or clicks itself either: they are
// reported through the signals below and the runtime answers with new rows, a new
// selection and a new thumb. Sideways it is an ordinary table: when the runtime says the
// columns are wider than the list, the table's own horizontal scroll bar (and a sideways
// wheel) reaches them, the header scrolling with the rows.
//
// A cell's text keeps the list's cell margin free at the edge opposite its alignment, so
// that it never touches the column's divider; so does a header's. A list without rows
// shows its empty text (when it has one) in the middle of where the rows would be.
//
// Column widths, row height and indents are in window units, shown in pixels of the
// window's units. A divider the person drags is reported when the mouse is released, as
// the column's new width in window units; a double-click on a divider is reported as
// such (the table does not fit the column itself).
//
// For assistive technology the table is named by the list's status text and described by
// its columns (QAccessible).
//
// GUI thread only.
#pragma once

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <map>

#include "platform/qt/qt_fonts.h"
#include "platform/qt/qt_list_model.h"

namespace qor::qt {

// Header sections drawn with the header's alignment and indent.
class ListHeader : public QHeaderView {
  Q_OBJECT
 public:
  explicit ListHeader(QWidget* parent = nullptr);

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

// Cells drawn with the column's alignment and indent, clipped at the column's edge, with
// the column's divider, in the column's text colour when it has one (also on the
// selected row: a greyed column stays grey there).
class ListCellDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// A table view that never scrolls on its own.
class ListTable : public QTableView {
  Q_OBJECT
 public:
  using QTableView::QTableView;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
};

class ListControl : public QFrame {
  Q_OBJECT

 public:
  explicit ListControl(QWidget* parent = nullptr);

  // Shows the list's state: font, columns, row height, scroll bars and thumb, selection.
  void present(const ControlView& view, const WindowUnits& units);
  // Shows new rows and their selection.
  void presentRows(const ListRows& rows);

  // Scrolls the columns sideways by a step (towards the last column when `right`);
  // nothing while they all fit.
  void scrollSideways(bool right);

  // The rectangle of a cell (1-based row and column) in this widget's coordinates; an
  // empty rectangle when the cell is not shown.
  QRect cellRect(int row, int column) const;
  // How many pixels the columns are wider than the rows' area (0 when they all fit):
  // from the frame's and scroll bar's own sizes, so it holds before the list is shown.
  int columnsOverflow() const;

  ListTable* table() const { return table_; }
  ListHeader* header() const { return header_; }
  QScrollBar* scrollBar() const { return scrollBar_; }
  ListModel* model() const { return model_; }
  // The selected row as last presented (1-based, 0 none).
  int selection() const { return selection_; }

 signals:
  // A mouse code (1 left click, 5 double click, 130 right button released) at a row
  // (1-based, 0 below the rows) and a column (1-based, 0 none).
  void mouse(int row, int column, int code);
  // The wheel turned by `rows` (positive: up): each notch is as many rows as the
  // desktop's wheel setting says (QStyleHints::wheelScrollLines, 3 by default).
  void wheelTurned(int rows);
  // The wheel turned with Ctrl held, by `steps` notches (positive: up, the font larger).
  // Shift with the wheel scrolls the columns sideways instead of the rows.
  void zoomed(int steps);
  // The scroll bar: an arrow clicked (-1 down one row, +1 up), the track clicked beside
  // the thumb (true: below it), the thumb dragged to `position`: each new position while
  // the button is held, and the one where it is released when that is new.
  void scrollStep(int steps);
  void scrollPage(bool down);
  void thumbDragged(int position);
  // A divider dragged to give `column` (1-based) `width` window units; a divider
  // double-clicked.
  void dividerDragged(int column, int width);
  void dividerDoubleClicked(int column);
  // The header of `column` (1-based) clicked (only while the list shows its order).
  void headerClicked(int column);
  // The columns were scrolled sideways: cells are elsewhere on the screen now.
  void columnsScrolled();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void applyColumns();
  // The table's accessible name (the list's status text) and description (its columns).
  void applyAccessibleText();
  void applySelection();
  void applyEmptyText();
  void scrollBarAction(int action);
  void reportThumb(int position);
  void headerReleased();
  // The sort indicator and the headers' clicks as the runtime's view says.
  void applySortIndicator();
  std::pair<int, int> cellAt(QPoint viewportPosition) const;

  ListTable* table_ = nullptr;
  ListHeader* header_ = nullptr;
  QScrollBar* scrollBar_ = nullptr;
  ListModel* model_ = nullptr;
  QLabel* emptyText_ = nullptr;  // over the rows' viewport, shown while there are none
  ControlView view_;
  WindowUnits units_{1, 1};
  int selection_ = 0;
  int wheelRemainder_ = 0;              // a part of a row the wheel has turned, in 120ths
  int zoomRemainder_ = 0;               // a part of a notch turned with Ctrl held, in 120ths
  int thumbReported_ = -1;              // the thumb position reported last in this drag
  bool applying_ = false;               // sizes set by the runtime, not by the person
  bool headerPressed_ = false;          // the person may be dragging a divider
  std::map<int, int> draggedSections_;  // section -> pixel width, while dragging
};

}  // namespace qor::qt

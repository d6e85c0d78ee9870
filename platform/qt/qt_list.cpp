/*
 * Shows a runtime list as a Qt table whose state belongs to the runtime. present and presentRows
 * push columns, rows, selection and thumb into the widgets; what the person does is caught by the
 * event filter and the signal handlers and emitted as signals, mostly without changing the
 * widgets. Rows and columns count from 1 in the signals and from 0 in Qt. Dragging a divider is
 * the exception: Qt resizes the section itself, the new sizes are collected, and they are reported
 * when the button is released.
 */
#include "platform/qt/qt_list.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>

#include "platform/qt/qt_text.h"

namespace qor::qt {

namespace {

// The text rectangle of a cell or header section: `rect` moved in from its aligned edge
// by `indent` pixels (for centred text, moved by `indent`) and from the other edge (both
// edges when centred) by `margin` pixels.
QRect Indented(QRect rect, Qt::Alignment alignment, int indent, int margin) {
  // A left-aligned cell 100 pixels wide at 0, with indent 4 and margin 2, becomes 4 to 97, as
  // QRect::right() is left + width - 1. Centred text loses the margin on both sides and is then
  // shifted, so the indent does not narrow it.
  if (alignment & Qt::AlignRight) {
    rect.setRight(rect.right() - indent);
    rect.setLeft(rect.left() + margin);
  } else if (alignment & Qt::AlignHCenter) {
    rect.adjust(margin, 0, -margin, 0);
    rect.translate(indent, 0);
  } else {
    rect.setLeft(rect.left() + indent);
    rect.setRight(rect.right() - margin);
  }
  return rect;
}

Qt::Alignment AlignmentOf(const QVariant& value) {
  // A column that gives no alignment is shown left-aligned and vertically centred.
  return value.isValid() ? value.value<Qt::Alignment>() : Qt::AlignLeft | Qt::AlignVCenter;
}

}  // namespace

// ---- ListHeader ---------------------------------------------------------------------------

ListHeader::ListHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

// Paints in three layers, because Qt's own section painting knows neither indent nor margin: the
// section without its text, the label in its indented rectangle, then the sort arrow.
void ListHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  if (!rect.isValid()) return;
  QStyleOptionHeader option;
  initStyleOptionForIndex(&option, logicalIndex);
  option.rect = rect;
  const QString text = option.text;
  const Qt::Alignment alignment = AlignmentOf(model()->headerData(logicalIndex, orientation(), Qt::TextAlignmentRole));
  const int indent = model()->headerData(logicalIndex, orientation(), ListModel::kIndentRole).toInt();
  const int margin = model()->headerData(logicalIndex, orientation(), ListModel::kMarginRole).toInt();
  option.text.clear();
  painter->save();
  style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
  QStyleOptionHeader label = option;
  label.rect = Indented(rect, alignment, indent, margin);
  label.text = text;
  label.textAlignment = alignment;
  // Keeps a label that is too long, or pushed out by its indent, from running into the next
  // section.
  painter->setClipRect(rect);
  style()->drawControl(QStyle::CE_HeaderLabel, &label, painter, this);
  // Set on the section that applySortIndicator marked; the style says where its arrow goes.
  if (option.sortIndicator != QStyleOptionHeader::None) {
    QStyleOptionHeader arrow = option;
    arrow.rect = style()->subElementRect(QStyle::SE_HeaderArrow, &option, this);
    style()->drawPrimitive(QStyle::PE_IndicatorHeaderArrow, &arrow, painter, this);
  }
  painter->restore();
}

// ---- ListCellDelegate ---------------------------------------------------------------------

void ListCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // Works on a copy with the text taken out: the style draws background and selection, and the
  // text is drawn by hand afterwards so that indent, margin and column colour apply.
  QStyleOptionViewItem cell = option;
  initStyleOption(&cell, index);
  const QString text = cell.text;
  cell.text.clear();
  // Without this the style would frame one cell as current, while the runtime knows just a
  // selected row.
  cell.state &= ~QStyle::State_HasFocus;
  const QWidget* widget = cell.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

  painter->save();
  painter->setClipRect(cell.rect);
  painter->setFont(cell.font);
  const bool selected = cell.state & QStyle::State_Selected;
  const QPalette::ColorGroup group = (cell.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
  const QVariant runtimeColor = index.data(ListModel::kTextColorRole);
  const std::optional<QColor> columnColor =
      runtimeColor.isValid() ? RuntimeColor(runtimeColor.toInt(), cell.palette) : std::nullopt;
  // A column's own colour wins even in the selected row; without one the palette picks the normal
  // or the highlighted text colour.
  painter->setPen(columnColor ? *columnColor
                              : cell.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
  const Qt::Alignment alignment = AlignmentOf(index.data(Qt::TextAlignmentRole));
  const int indent = index.data(ListModel::kIndentRole).toInt();
  const int margin = index.data(ListModel::kMarginRole).toInt();
  painter->drawText(Indented(cell.rect, alignment, indent, margin), static_cast<int>(alignment | Qt::TextSingleLine),
                    text);
  // The divider takes the last pixel column inside the cell, so it needs no width of its own.
  if (index.data(ListModel::kDividerRole).toBool()) {
    painter->setPen(cell.palette.color(group, QPalette::Mid));
    painter->drawLine(cell.rect.topRight(), cell.rect.bottomRight());
  }
  painter->restore();
}

// ---- ListTable ----------------------------------------------------------------------------

void ListTable::scrollTo(const QModelIndex&, ScrollHint) {}

// ---- ListControl --------------------------------------------------------------------------

int ListControl::columnsOverflow() const {
  // isHidden tells whether the bar was hidden on purpose, so the result is also right before the
  // window is on the screen, when isVisible would still be false.
  const int scrollBar = scrollBar_->isHidden() ? 0 : scrollBar_->sizeHint().width();
  const QMargins margins = layout()->contentsMargins();
  const int rows = contentsRect().width() - margins.left() - margins.right() - scrollBar;
  return std::max(0, header_->length() - rows);
}

// Builds the table, its header, the separate vertical scroll bar and the label for an empty list,
// then connects them. Qt's own reactions (editing, sorting by click, automatic scrolling, column
// fitting) are turned off here, since the runtime decides on them.
ListControl::ListControl(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(frameWidth(), frameWidth(), frameWidth(), frameWidth());
  layout->setSpacing(0);

  model_ = new ListModel(this);
  table_ = new ListTable(this);
  header_ = new ListHeader(table_);
  // Installing the header connects its double-click to the table's own column fitting, so the
  // disconnect that follows must come after this call.
  table_->setHorizontalHeader(header_);
  // The runtime fits a column on a divider double-click (or not): the table must not.
  QObject::disconnect(header_, &QHeaderView::sectionHandleDoubleClicked, table_, nullptr);
  // This also makes the selection model that applySelection works on.
  table_->setModel(model_);
  table_->setItemDelegate(new ListCellDelegate(table_));
  table_->setFrameShape(QFrame::NoFrame);
  table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // the runtime says when (present)
  table_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  // The table's own vertical bar stays off; scrollBar_ beside it stands for the place in the
  // runtime's list.
  table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Together with the empty scrollTo this keeps the table from scrolling by itself when a row is
  // selected.
  table_->setAutoScroll(false);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setShowGrid(false);
  table_->setWordWrap(false);
  table_->setTextElideMode(Qt::ElideNone);
  table_->setCornerButtonEnabled(false);
  // Tab leaves the list for the next control instead of walking through the cells.
  table_->setTabKeyNavigation(false);
  table_->setFocusPolicy(Qt::StrongFocus);
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // The style's minimum would otherwise overrule small row heights; present may ask for rows as
  // low as 1 pixel.
  table_->verticalHeader()->setMinimumSectionSize(1);
  header_->setSectionsClickable(false);
  header_->setSectionsMovable(false);
  header_->setHighlightSections(false);
  header_->setStretchLastSection(false);
  // Lets a column have width 0, which applyColumns can set.
  header_->setMinimumSectionSize(0);
  header_->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // The highlight of the selected row stays when the list loses the focus, as the
  // runtime's lists show it.
  QPalette palette = table_->palette();
  palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
  palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   palette.color(QPalette::Active, QPalette::HighlightedText));
  table_->setPalette(palette);
  setFocusProxy(table_);
  layout->addWidget(table_, 1);

  scrollBar_ = new QScrollBar(Qt::Vertical, this);
  // The scale is 0 to 100 whatever the number of rows, so the thumb positions received and
  // reported are places on that scale, not row numbers.
  scrollBar_->setRange(0, 100);
  scrollBar_->setPageStep(10);
  scrollBar_->setSingleStep(1);
  scrollBar_->setContextMenuPolicy(Qt::NoContextMenu);
  scrollBar_->setFocusPolicy(Qt::NoFocus);
  scrollBar_->hide();
  layout->addWidget(scrollBar_);

  connect(scrollBar_, &QScrollBar::actionTriggered, this, &ListControl::scrollBarAction);
  // The thumb is reported while it is dragged, each new position once, and where it is
  // released; grabbed and let go without a move it reports nothing.
  connect(scrollBar_, &QScrollBar::sliderPressed, this, [this] { thumbReported_ = scrollBar_->sliderPosition(); });
  connect(scrollBar_, &QScrollBar::sliderMoved, this, &ListControl::reportThumb);
  connect(scrollBar_, &QScrollBar::sliderReleased, this, [this] { reportThumb(scrollBar_->sliderPosition()); });
  // resizeSection emits this signal too; applying_ keeps the runtime's own widths from being taken
  // for a drag. During a drag the last size of a section replaces the earlier ones.
  connect(header_, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
    if (!applying_) draggedSections_[section] = size;
  });
  connect(header_, &QHeaderView::sectionHandleDoubleClicked, this,
          [this](int section) { emit dividerDoubleClicked(section + 1); });
  connect(header_, &QHeaderView::sectionClicked, this, [this](int section) {
    applySortIndicator();  // Qt moved it to the section clicked; the runtime says where it stays
    emit headerClicked(section + 1);
  });
  connect(table_->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { emit columnsScrolled(); });
  // In a Qt scroll area mouse and wheel events arrive at the viewport, so the filters go there and
  // not on the table or header itself.
  table_->viewport()->installEventFilter(this);
  header_->viewport()->installEventFilter(this);

  emptyText_ = new QLabel(table_->viewport());
  emptyText_->setAlignment(Qt::AlignCenter);
  // Clicks on the label fall through to the viewport, so a click in an empty list is still
  // reported.
  emptyText_->setAttribute(Qt::WA_TransparentForMouseEvents);
  emptyText_->setForegroundRole(QPalette::PlaceholderText);
  emptyText_->hide();
}

// Called after the view and after the rows are set, because either can change whether the text is
// due.
void ListControl::applyEmptyText() {
  // Runs at every presentation of rows, so a list with rows does no more than keep it hidden.
  const bool shown = !view_.emptyText.empty() && model_->rowCount() == 0;
  if (shown) {
    emptyText_->setText(ToQString(view_.emptyText));
    emptyText_->setGeometry(table_->viewport()->rect());
  }
  emptyText_->setVisible(shown);
}

void ListControl::applyAccessibleText() {
  // What a screen reader says of the list: its status text (what the list is for), else
  // that it is a list of records; and which columns it shows.
  const QString name = view_.status.empty() ? QStringLiteral("Records") : ToQString(view_.status);
  QStringList headers;
  for (const ListColumn& column : view_.columns)
    if (!column.header.empty()) headers << ToQString(column.header);
  const QString description =
      headers.isEmpty() ? QString()
                        : QStringLiteral("One record a row, in columns: ") + headers.join(QStringLiteral(", "));
  // Setting a name notifies assistive programs, so an unchanged one is not set again at each
  // presentation.
  if (table_->accessibleName() != name) table_->setAccessibleName(name);
  if (table_->accessibleDescription() != description) table_->setAccessibleDescription(description);
}

void ListControl::present(const ControlView& view, const WindowUnits& units) {
  // The sizes are compared first because std::equal reads as many old columns as there are new
  // ones. The comparisons must come before view_ and units_ are overwritten below.
  const bool columnsChanged = view.columns.size() != view_.columns.size() ||
                              !std::equal(view.columns.begin(), view.columns.end(), view_.columns.begin(),
                                          [](const ListColumn& a, const ListColumn& b) {
                                            // A field added to ListColumn that the model shows
                                            // must be added here too, or a change of that field
                                            // alone does not reach setColumns.
                                            return a.width == b.width && a.align == b.align && a.indent == b.indent &&
                                                   a.headerAlign == b.headerAlign && a.headerIndent == b.headerIndent &&
                                                   a.header == b.header && a.rightDivider == b.rightDivider &&
                                                   a.resizable == b.resizable && a.textColor == b.textColor;
                                          });
  const bool unitsChanged = !(units == units_);
  const bool marginChanged = view.cellMargin != view_.cellMargin;
  view_ = view;
  units_ = units;
  if (columnsChanged || unitsChanged || marginChanged || model_->columnCount() != static_cast<int>(view.columns.size()))
    model_->setColumns(view.columns, units, view.cellMargin);
  table_->setHorizontalScrollBarPolicy(view.hscroll ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  // At least one pixel, so that a row height of 0 does not collapse the rows.
  const int rowPixels = std::max(1, units.toPixelsY(view.rowHeight));
  table_->verticalHeader()->setDefaultSectionSize(rowPixels);
  const bool anyHeader =
      std::any_of(view.columns.begin(), view.columns.end(), [](const ListColumn& c) { return !c.header.empty(); });
  header_->setVisible(anyHeader);
  header_->setFixedHeight(rowPixels);
  applySortIndicator();
  // While a button is held on the header the widths are left alone, or a presentation in the
  // middle of a drag would pull the divider back. headerReleased catches up.
  if (!headerPressed_) applyColumns();
  applyAccessibleText();
  scrollBar_->setVisible(view.vscroll);
  // A thumb held by the person is not moved from under the hand.
  if (!scrollBar_->isSliderDown()) scrollBar_->setValue(std::clamp(view.thumb, 0, 100));
  selection_ = view.selection;
  // Must come after setColumns, as no row is selected while the model has no columns.
  applySelection();
  applyEmptyText();
}

void ListControl::applySortIndicator() {
  // The order the rows are in, shown on its column's header; the headers then take clicks.
  const bool sorted = view_.sortColumn != 0 && std::abs(view_.sortColumn) <= static_cast<int>(view_.columns.size());
  header_->setSectionsClickable(sorted);
  header_->setSortIndicatorShown(sorted);
  // The number counts from 1 and its sign is the direction: -3 marks section 2 as descending. With
  // 0, or a number beyond the columns, there is no arrow and the headers take no clicks.
  if (sorted)
    header_->setSortIndicator(std::abs(view_.sortColumn) - 1,
                              view_.sortColumn > 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// The rows go in first, because the selection and the empty text both depend on the model's new
// row count.
void ListControl::presentRows(const ListRows& rows) {
  model_->setRows(rows);
  selection_ = rows.selection;
  if (!headerPressed_) applyColumns();
  applySelection();
  applyEmptyText();
}

void ListControl::applyColumns() {
  applying_ = true;
  int left = 0;
  for (std::size_t i = 0; i < view_.columns.size(); ++i) {
    const ListColumn& column = view_.columns[i];
    const int section = static_cast<int>(i);
    // The edges are rounded, not the widths, so errors do not add up: with characters 7 pixels
    // wide, three columns of 5 units end at 26 pixels (26.25), where three widths rounded singly
    // to 9 would end at 27.
    const int width = units_.toPixelsX(left + column.width) - units_.toPixelsX(left);
    left += column.width;
    if (section >= header_->count()) break;
    header_->setSectionResizeMode(section, column.resizable ? QHeaderView::Interactive : QHeaderView::Fixed);
    if (header_->sectionSize(section) != width) header_->resizeSection(section, std::max(0, width));
  }
  applying_ = false;
  // The runtime's widths are now in force, so sizes collected earlier must not be reported later.
  draggedSections_.clear();
}

void ListControl::applySelection() {
  QItemSelectionModel* selection = table_->selectionModel();
  if (!selection) return;
  // selection_ counts from 1; 0 or a row beyond those shown clears the highlight.
  if (selection_ >= 1 && selection_ <= model_->rowCount() && model_->columnCount() > 0) {
    const QModelIndex row = model_->index(selection_ - 1, 0);
    selection->select(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  } else {
    selection->clearSelection();
  }
}

void ListControl::scrollSideways(bool right) {
  // With the bar off, the runtime has not allowed sideways scrolling for this list.
  if (table_->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff) return;
  table_->horizontalScrollBar()->triggerAction(right ? QAbstractSlider::SliderSingleStepAdd
                                                     : QAbstractSlider::SliderSingleStepSub);
}

// Gives the cell's rectangle in this control's coordinates, or an empty one when the cell does not
// exist or is scrolled out of sight.
QRect ListControl::cellRect(int row, int column) const {
  if (row < 1 || row > model_->rowCount() || column < 1 || column > model_->columnCount()) return {};
  const QRect inViewport = table_->visualRect(model_->index(row - 1, column - 1));
  if (!inViewport.isValid()) return {};
  const QRect shown = inViewport.intersected(table_->viewport()->rect());
  if (shown.isEmpty()) return {};
  // A cell partly in view is given at its full size; the intersection above served just to test
  // visibility.
  return {table_->viewport()->mapTo(this, inViewport.topLeft()), inViewport.size()};
}

// Takes viewport coordinates. Qt answers -1 where there is no row or column, which becomes 0: a
// click below the last row gives row 0 with its column.
std::pair<int, int> ListControl::cellAt(QPoint position) const {
  const int row = table_->rowAt(position.y());
  const int column = table_->columnAt(position.x());
  return {row < 0 ? 0 : row + 1, column < 0 ? 0 : column + 1};
}

// QAbstractSlider emits its action after moving the slider position but before taking it as the
// value, so putting the position back at the end cancels Qt's own move.
void ListControl::scrollBarAction(int action) {
  switch (action) {
    // Steps are signed with up as positive, the same way as wheelTurned.
    case QAbstractSlider::SliderSingleStepAdd: emit scrollStep(-1); break;
    case QAbstractSlider::SliderSingleStepSub: emit scrollStep(1); break;
    case QAbstractSlider::SliderPageStepAdd: emit scrollPage(true); break;
    case QAbstractSlider::SliderPageStepSub: emit scrollPage(false); break;
    default: return;  // the thumb itself: reported when released
  }
  // The thumb stays where the runtime put it until the runtime moves it.
  scrollBar_->setSliderPosition(std::clamp(view_.thumb, 0, 100));
}

void ListControl::reportThumb(int position) {
  // When the thumb is dragged from 10 over 11 to 12 and let go there, 11 and 12 are reported; the
  // release repeats 12 and stops here.
  if (position == thumbReported_) return;
  thumbReported_ = position;
  emit thumbDragged(position);
}

void ListControl::headerReleased() {
  // Cleared before the signals below, so that a presentation they bring about can set the widths
  // again.
  headerPressed_ = false;
  std::map<int, int> dragged;
  // The sizes are moved to a local map because a handler of dividerDragged may call present, and
  // applyColumns would then clear draggedSections_ in the middle of the loop.
  dragged.swap(draggedSections_);
  if (dragged.empty()) applyColumns();  // catch up with what the runtime sent meanwhile
  for (const auto& [section, pixels] : dragged) {
    // The runtime may have presented fewer columns while the divider was being dragged.
    if (section < 0 || section >= static_cast<int>(view_.columns.size())) continue;
    emit dividerDragged(section + 1, std::max(0, units_.toUnitsX(pixels)));
  }
}

// Answering true consumes an event and false passes it on. Header events are passed on, since Qt
// does the dragging there; mouse and wheel events over the rows are consumed, so the selection
// changes when the runtime says so and not at the click.
bool ListControl::eventFilter(QObject* watched, QEvent* event) {
  if (watched == header_->viewport()) {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
      headerPressed_ = true;
    } else if (event->type() == QEvent::MouseButtonRelease) {
      headerReleased();  // the drag's last move has resized the section already
    }
    return false;
  }
  if (watched != table_->viewport()) return false;
  switch (event->type()) {
    // The label is in no layout, so it has to follow the viewport's size by hand.
    case QEvent::Resize: emptyText_->setGeometry(table_->viewport()->rect()); return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      auto* mouseEvent = static_cast<QMouseEvent*>(event);
      if (table_->focusPolicy() != Qt::NoFocus && isEnabled()) table_->setFocus(Qt::MouseFocusReason);
      if (mouseEvent->button() == Qt::LeftButton) {
        const auto [row, column] = cellAt(mouseEvent->position().toPoint());
        emit mouse(row, column, event->type() == QEvent::MouseButtonDblClick ? 5 : 1);
      }
      return true;
    }
    // The right button is reported on release, the left one on press.
    case QEvent::MouseButtonRelease: {
      auto* mouseEvent = static_cast<QMouseEvent*>(event);
      if (mouseEvent->button() == Qt::RightButton) {
        const auto [row, column] = cellAt(mouseEvent->position().toPoint());
        emit mouse(row, column, 130);
      }
      return true;
    }
    case QEvent::MouseMove:
    // Consumed so that moving with a button held does not drag Qt's selection along.
    case QEvent::ContextMenu: return true;
    case QEvent::Wheel: {
      auto* wheel = static_cast<QWheelEvent*>(event);
      const QPoint delta = wheel->angleDelta();
      if (wheel->modifiers().testFlag(Qt::ControlModifier)) {  // Ctrl: the font grows or shrinks
        zoomRemainder_ += delta.y();
        // Division truncates toward zero, so both directions work alike: three turns of 50 make
        // 150, which gives one step and keeps 30; -150 gives -1 and keeps -30.
        const int steps = zoomRemainder_ / 120;
        zoomRemainder_ -= steps * 120;
        if (steps != 0) emit zoomed(steps);
        return true;
      }
      // An event that already has a sideways part is not turned a second time.
      const bool shifted = wheel->modifiers().testFlag(Qt::ShiftModifier) && delta.x() == 0;
      if (shifted || std::abs(delta.x()) > std::abs(delta.y())) {  // sideways: the columns, as the person sees them
        // Without a horizontal bar the turn is still consumed, so a sideways movement does not
        // scroll the rows.
        if (table_->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) {
          // Shift turns the wheel sideways, as in every desktop program.
          QWheelEvent sideways(wheel->position(), wheel->globalPosition(), wheel->pixelDelta().transposed(),
                               shifted ? delta.transposed() : delta, wheel->buttons(),
                               wheel->modifiers() & ~Qt::ShiftModifier, wheel->phase(), wheel->inverted());
          // Shift is taken off the turned copy because a Qt slider scrolls by pages when a wheel
          // event carries it.
          QApplication::sendEvent(table_->horizontalScrollBar(), shifted ? &sideways : wheel);
        }
        return true;
      }
      // A notch is 120; fine-grained wheels and touchpads send parts of one, kept until
      // they add up to a row.
      const int lines = std::max(1, QGuiApplication::styleHints()->wheelScrollLines());
      // At 3 lines a notch, a full notch adds 360 and gives 3 rows. A touchpad's 30 adds 90 and
      // gives none yet; the next 30 makes 180, which gives one row and keeps 60.
      wheelRemainder_ += delta.y() * lines;
      const int rows = wheelRemainder_ / 120;
      wheelRemainder_ -= rows * 120;
      if (rows != 0) emit wheelTurned(rows);
      return true;
    }
    default: return false;
  }
}

}  // namespace qor::qt

/*
 * Holds a list box's columns and rows and answers a Qt view's questions about them by item role.
 * setColumns and setRows replace the stored state as a whole and then announce it: a full model
 * reset when the count of columns or rows changes, a refresh signal otherwise. Cell text is
 * converted once in setRows, so data() hands out finished strings while the view paints. Lengths
 * stay in window units and become pixels through units_ when asked for. The selection is stored
 * beside the rows without a signal of its own.
 */
#include "platform/qt/qt_list_model.h"

#include "platform/core/text.h"
#include "platform/qt/qt_text.h"

namespace qor::qt {

ListModel::ListModel(QObject* parent) : QAbstractTableModel(parent) {}

Qt::Alignment ListModel::Alignment(char align) {
  switch (align) {
    case 'R':
    case 'D': return Qt::AlignRight | Qt::AlignVCenter;
    case 'C': return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

void ListModel::setColumns(const std::vector<ListColumn>& columns, const WindowUnits& units, int cellMargin) {
  // The counts are compared before columns_ is overwritten, and beginResetModel has to run while
  // the model still has its old shape.
  const bool reshaped = columns.size() != columns_.size();
  if (reshaped) beginResetModel();
  columns_ = columns;
  units_ = units;
  cellMargin_ = cellMargin;
  if (reshaped) {
    endResetModel();
    return;
  }
  if (!columns_.empty()) {
    emit headerDataChanged(Qt::Horizontal, 0, static_cast<int>(columns_.size()) - 1);
    // Without rows there is no valid index(0, 0) to name, so the cells' signal is left out.
    if (!cells_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
  }
}

void ListModel::setRows(const ListRows& rows) {
  std::vector<std::vector<QString>> cells;
  cells.reserve(rows.cells.size());
  for (const std::vector<std::string>& row : rows.cells) {
    std::vector<QString> converted;
    converted.reserve(row.size());
    for (const std::string& cell : row) converted.push_back(ToQString(TrimRight(cell)));
    cells.push_back(std::move(converted));
  }
  // Just the row count decides. A row of 3 cells under 5 columns needs no reset, as data() answers
  // empty text for columns 3 and 4.
  const bool sameShape = cells.size() == cells_.size();
  if (!sameShape) beginResetModel();
  cells_ = std::move(cells);
  selection_ = rows.selection;
  if (!sameShape) {
    endResetModel();
  } else if (!cells_.empty() && !columns_.empty()) {
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
  }
}

int ListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(cells_.size());
}

int ListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
  const ListColumn& column = columns_[static_cast<std::size_t>(index.column())];
  switch (role) {
    case Qt::DisplayRole: {
      const std::vector<QString>& row = cells_[static_cast<std::size_t>(index.row())];
      const auto at = static_cast<std::size_t>(index.column());
      return at < row.size() ? row[at] : QString();
    }
    case Qt::TextAlignmentRole: return QVariant::fromValue(Alignment(column.align));
    case kIndentRole: return units_.toPixelsX(column.indent);
    case kDividerRole: return column.rightDivider;
    // -1 means the column has no colour of its own; the invalid QVariant tells that apart from a
    // real colour value.
    case kTextColorRole: return column.textColor == -1 ? QVariant() : QVariant(column.textColor);
    case kMarginRole: return units_.toPixelsX(cellMargin_);
    default: return {};
  }
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
  const ListColumn& column = columns_[static_cast<std::size_t>(section)];
  switch (role) {
    case Qt::DisplayRole: return ToQString(column.header);
    case Qt::TextAlignmentRole: return QVariant::fromValue(Alignment(column.headerAlign));
    case kIndentRole: return units_.toPixelsX(column.headerIndent);
    case kDividerRole: return column.rightDivider;
    case kMarginRole: return units_.toPixelsX(cellMargin_);
    default: return {};
  }
}

Qt::ItemFlags ListModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace qor::qt

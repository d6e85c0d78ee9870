// The table model behind a runtime list box: the rows the runtime handed over, in the
// columns of the list's format.
//
// Roles: DisplayRole the cell's text without trailing blanks (the picture's padding),
// TextAlignmentRole the column's alignment (L left, R and D right, C centred),
// kIndentRole the column's indent in pixels (the offset from the aligned edge),
// kDividerRole whether the column has a divider on its right, kTextColorRole the
// column's runtime text colour (property 32296; invalid for the list's own), kMarginRole
// the pixels kept free at the edge opposite the alignment (both edges when centred), so
// that no text touches a divider. Header data: the header text, the header's alignment
// and indent (C: the offset from the centre), and the same margin.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <vector>

#include "platform/qt/qt_fonts.h"
#include "platform/ui/backend.h"

namespace qor::qt {

class ListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr int kIndentRole = Qt::UserRole + 1;
  static constexpr int kDividerRole = Qt::UserRole + 2;
  static constexpr int kTextColorRole = Qt::UserRole + 3;  // the column's runtime text colour; none for the list's own
  static constexpr int kMarginRole = Qt::UserRole + 4;

  explicit ListModel(QObject* parent = nullptr);

  // The columns, the units their indents are in and the cells' margin (window units).
  // Resets the model when the number of columns changes; otherwise only headers and cells
  // are refreshed.
  void setColumns(const std::vector<ListColumn>& columns, const WindowUnits& units, int cellMargin = 0);
  // The rows; cells beyond the columns are ignored, missing cells are empty.
  void setRows(const ListRows& rows);

  const std::vector<ListColumn>& columns() const { return columns_; }
  int selection() const { return selection_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // The Qt alignment of a runtime alignment letter.
  static Qt::Alignment Alignment(char align);

 private:
  std::vector<ListColumn> columns_;
  WindowUnits units_{1, 1};
  int cellMargin_ = 0;  // window units
  std::vector<std::vector<QString>> cells_;
  int selection_ = 0;
};

}  // namespace qor::qt

/*
 * Fills a two-column table with the help lines and puts a Close button under it. A line without an
 * action becomes a bold heading across both columns. The column widths are measured after the rows
 * are in, and the window's starting size is worked out from them.
 */
#include "platform/qt/qt_help_window.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/qt/qt_text.h"

namespace qor::qt {

HelpWindow::HelpWindow(QWidget* owner, const QString& ownerTitle, const std::vector<HelpLine>& lines) : QDialog(owner) {
  setWindowTitle(QStringLiteral("Keys and mouse: ") + ownerTitle);
  // Closing deletes the window, so a pointer kept to it elsewhere dangles unless it notices the
  // deletion, as a QPointer does.
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);

  auto* table = new QTableWidget(static_cast<int>(lines.size()), 2, this);
  table->setObjectName(QString::fromUtf8(kTableName));
  table->setHorizontalHeaderLabels({tr("Keys and mouse"), tr("What they do")});
  table->verticalHeader()->hide();
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionMode(QAbstractItemView::NoSelection);
  table->setShowGrid(false);
  for (int row = 0; row < static_cast<int>(lines.size()); ++row) {
    const HelpLine& line = lines[static_cast<std::size_t>(row)];
    auto* keys = new QTableWidgetItem(ToQString(line.keys));
    if (line.action.empty()) {  // a heading over the part's rows
      QFont bold = keys->font();
      bold.setBold(true);
      keys->setFont(bold);
      table->setItem(row, 0, keys);
      table->setSpan(row, 0, 1, 2);
      continue;
    }
    table->setItem(row, 0, keys);
    table->setItem(row, 1, new QTableWidgetItem(ToQString(line.action)));
  }
  table->resizeColumnsToContents();
  table->horizontalHeader()->setStretchLastSection(true);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // The Close button has the reject role, so it ends in the same reject() as Esc.
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table);
  layout->addWidget(buttons);
  const int width = table->columnWidth(0) + table->columnWidth(1) + 4 * table->frameWidth() + 24;
  // At least 420 wide and at most 560 high. Ten rows of 30 pixels give 30 * 12 + 60 = 420 in
  // height; a longer table scrolls.
  resize(std::max(width, 420), std::min(table->rowHeight(0) * (table->rowCount() + 2) + 60, 560));
}

}  // namespace qor::qt

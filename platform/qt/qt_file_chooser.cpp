/*
 * Sets up Qt's file dialog from the request, adds a row of recent files to its grid, and runs it.
 * Both ways of choosing end in the same accepted result; a recent file is told apart by the local
 * string that its handler fills before closing the dialog.
 */
#include "platform/qt/qt_file_chooser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>

#include "platform/qt/qt_text.h"

namespace qor::qt {

std::string ShowFileChooser(const FileChoiceRequest& request, QWidget* owner) {
  const FileChoice& choice = request.choice;
  QFileDialog dialog(owner, ToQString(choice.title));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  const QString pattern = QStringLiteral("*") + QString::fromUtf8(choice.extension);
  dialog.setNameFilter(ToQString(choice.filterName) + QStringLiteral(" (") + pattern + QStringLiteral(")"));
  const QString folder = QString::fromUtf8(choice.folder);
  dialog.setDirectory(!folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath());

  std::string chosen;
  QStringList recent;
  for (const std::string& path : choice.recent) {
    const QString file = QString::fromUtf8(path);
    // Files deleted or moved since they were opened are not offered.
    if (QFileInfo(file).isFile()) recent << file;
  }
  // Qt's own dialog lays itself out on a grid: the recent files go in a row below it.
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()); grid && !recent.isEmpty()) {
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QString::fromUtf8(kRecentFilesList));
    list->addItems(recent);
    // Room for at most four rows; a longer list scrolls.
    list->setMaximumHeight(list->sizeHintForRow(0) * static_cast<int>(std::min<qsizetype>(recent.size(), 4)) +
                           2 * list->frameWidth() + 4);
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(QObject::tr("Recent files:"), &dialog), row, 0);
    // Spans the columns right of the label, in the row number taken before the label was added,
    // since adding it makes the grid longer.
    grid->addWidget(list, row, 1, 1, grid->columnCount() - 1);
    QObject::connect(list, &QListWidget::itemActivated, &dialog, [&](QListWidgetItem* item) {
      chosen = item->text().toStdString();
      // QFileDialog makes done() protected while QDialog has it public; the call is virtual, so
      // the dialog's own version still runs.
      static_cast<QDialog&>(dialog).done(QDialog::Accepted);
    });
  }
  if (dialog.exec() != QDialog::Accepted) return {};
  // A recent file wins over whatever is selected in the dialog's main view.
  if (!chosen.empty()) return chosen;
  const QStringList files = dialog.selectedFiles();
  return files.isEmpty() ? std::string() : files.front().toStdString();
}

}  // namespace qor::qt

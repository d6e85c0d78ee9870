/*
 * Keeps one program-wide drop setting and applies it twice: first to pick the acceptable files out
 * of a drag, then to start a process for each file given. An empty command means drops are
 * refused, and both steps check it.
 */
#include "platform/qt/qt_file_drop.h"

#include <QCoreApplication>
#include <QDir>
#include <QMimeData>
#include <QProcess>
#include <QUrl>

namespace qor::qt {

namespace {

FileDrop& Drop() {
  static FileDrop drop;
  return drop;
}

}  // namespace

void SetFileDrop(const FileDrop& drop) { Drop() = drop; }

QStringList DroppableFiles(const QMimeData* data) {
  QStringList files;
  const FileDrop& drop = Drop();
  if (data == nullptr || drop.command.empty() || !data->hasUrls()) return files;
  const QString extension = QString::fromUtf8(drop.extension);
  for (const QUrl& url : data->urls()) {
    // toLocalFile is empty for a URL that is not a local file, so a dragged web link is passed
    // over.
    const QString file = url.toLocalFile();
    if (!file.isEmpty() && file.endsWith(extension, Qt::CaseInsensitive)) files << file;
  }
  return files;
}

int OpenDroppedFiles(const QStringList& files) {
  const FileDrop& drop = Drop();
  if (drop.command.empty()) return 0;
  QString program = QString::fromUtf8(drop.command.front());
  // An empty program name stands for this very program, started again with the remaining words and
  // the file as last argument.
  if (program.isEmpty()) program = QCoreApplication::applicationFilePath();
  QStringList arguments;
  for (std::size_t i = 1; i < drop.command.size(); ++i) arguments << QString::fromUtf8(drop.command[i]);
  int started = 0;
  for (const QString& file : files) {
    // The file is one argument of its own: nothing of its name is read by a shell.
    if (QProcess::startDetached(program, arguments + QStringList{file}, QDir::currentPath())) ++started;
  }
  return started;
}

}  // namespace qor::qt

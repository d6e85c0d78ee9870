// The file chooser a test waits for: Qt's own file dialog (platform/qt/qt_file_chooser.h)
// shown as a window of its own, or null while there is none. GUI thread only.
#pragma once

#include <QApplication>
#include <QFileDialog>

namespace qor::testing {

inline QFileDialog* ShownFileChooser() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) return dialog;
  return nullptr;
}

}  // namespace qor::testing

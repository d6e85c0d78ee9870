// The file chooser on Qt: Qt's own file dialog (not the desktop's native one, so that it
// looks and behaves the same everywhere), offering the files of one extension, starting in
// the folder asked for, with a list of the recently opened files below it: choosing one
// there (a double click, or Enter) opens it at once.
//
// GUI thread only.
#pragma once

#include <string>

#include "platform/ui/backend.h"

class QWidget;

namespace qor::qt {

// The object name of the list of recent files inside the dialog.
inline constexpr const char* kRecentFilesList = "recentFiles";

// Runs the chooser modally over `owner` (nullptr: none); answers the chosen path (UTF-8),
// empty when cancelled.
std::string ShowFileChooser(const FileChoiceRequest& request, QWidget* owner);

}  // namespace qor::qt

// Files dropped on the program's windows (desktop.h, FileDrop): which drags a window
// takes, and the new process that opens each file dropped.
//
// GUI thread only.
#pragma once

#include <QStringList>

#include "platform/ui/desktop.h"

class QMimeData;

namespace qor::qt {

// What a drop opens from now on.
void SetFileDrop(const FileDrop& drop);
// The local files of `data` that a drop opens (those with the drop's extension); empty
// when the drag offers none, or drops are refused.
QStringList DroppableFiles(const QMimeData* data);
// Starts one new process for each of `files`, as the drop's command says; answers how many
// started.
int OpenDroppedFiles(const QStringList& files);

}  // namespace qor::qt

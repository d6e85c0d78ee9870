// Message boxes on Qt.
//
// A request becomes a QMessageBox with the request's caption, its text as plain text
// (never read as rich text: it may carry data), the icon of its 4-byte code (the
// StandardIcon exclamation: a warning; asterisk: information; hand: critical; question;
// a named icon as the box's picture; none when empty), one button per runtime
// button code and the default button the request names. It has no minimise or maximise
// button; Ctrl+C copies its text to the clipboard; asked over a list with a selected row
// it is placed off that row, so that it never covers the row a question is about.
#pragma once

#include <QMessageBox>
#include <memory>

#include "platform/ui/backend.h"

namespace qor::qt {

// The Qt button of a runtime button code (dialogs.h button::), NoButton for others.
QMessageBox::StandardButton QtButton(int runtimeButton);
// The runtime code of a Qt button, 0 when it is none of the runtime's.
int RuntimeButton(QMessageBox::StandardButton button);

// Builds the box for `request`, not yet shown, owned by the caller.
std::unique_ptr<QMessageBox> MakeMessageBox(const MessageBoxRequest& request, QWidget* parent);

// Shows the box modally and answers the runtime code of the button pressed; closing
// the box without a button (Esc) answers Cancel when offered, else No when offered,
// else the default button.
int ShowMessageBox(const MessageBoxRequest& request, QWidget* parent);

}  // namespace qor::qt

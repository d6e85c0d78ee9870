// Popup (context) menus on Qt, built from the parsed menu text (popup.h).
#pragma once

#include <QMenu>
#include <QPoint>
#include <vector>

#include "platform/ui/popup.h"

namespace qor::qt {

// Adds `entries` to `menu`: a separator for "-", a submenu for an entry with entries of
// its own, every other entry an action with its caption ("&" marks the access key), its
// icon, enabled or not, checkable and checked as given. An action that can be chosen
// carries its entry's number as its data (QAction::data).
void FillMenu(QMenu& menu, const std::vector<MenuEntry>& entries);

// Shows `entries` as a context menu at `globalPosition` and answers the number of the
// chosen entry, 0 when the menu is dismissed or has nothing to choose. Enter with no entry
// highlighted chooses the first entry that can be chosen.
int ShowPopupMenu(const std::vector<MenuEntry>& entries, QPoint globalPosition, QWidget* parent);

}  // namespace qor::qt

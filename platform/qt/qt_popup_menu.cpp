/*
 * Builds a QMenu tree from parsed entries and runs it as a context menu. FillMenu calls itself for
 * submenus and stores entry numbers in the actions; ShowPopupMenu then listens to the actions of
 * the whole tree and returns the stored number.
 */
#include "platform/qt/qt_popup_menu.h"

#include <QAction>
#include <QPointer>

#include "platform/qt/qt_icons.h"
#include "platform/qt/qt_text.h"

namespace qor::qt {

void FillMenu(QMenu& menu, const std::vector<MenuEntry>& entries) {
  for (const MenuEntry& entry : entries) {
    if (entry.separator) {
      menu.addSeparator();
      continue;
    }
    const QIcon icon = entry.icon.empty() ? QIcon() : FindIcon(entry.icon);
    if (!entry.submenu.empty()) {
      QMenu* submenu = menu.addMenu(icon, ToQString(entry.caption));
      submenu->menuAction()->setEnabled(!entry.disabled);
      FillMenu(*submenu, entry.submenu);
      continue;
    }
    QAction* action = menu.addAction(icon, ToQString(entry.caption));
    action->setEnabled(!entry.disabled);
    // Qt ignores setChecked on an action that is not checkable, so a checked entry is made
    // checkable first.
    action->setCheckable(entry.checkable || entry.checked);
    action->setChecked(entry.checked);
    if (entry.number > 0) action->setData(entry.number);
  }
}

int ShowPopupMenu(const std::vector<MenuEntry>& entries, QPoint globalPosition, QWidget* parent) {
  QMenu menu(parent);
  FillMenu(menu, entries);
  if (menu.isEmpty()) return 0;
  // The answer comes from the action's own signal, so a submenu's entries are answered
  // the same way, however the menu was closed.
  int chosen = 0;
  // The search is recursive and has to follow FillMenu, because submenus and their actions are
  // descendants of this menu.
  const QList<QAction*> actions = menu.findChildren<QAction*>();
  for (QAction* action : actions)
    QObject::connect(action, &QAction::triggered, &menu, [action, &chosen] {
      // An action without a number has empty data, which reads as 0, the same as nothing chosen.
      if (chosen == 0) chosen = action->data().toInt();
    });
  menu.exec(globalPosition);
  return chosen;
}

}  // namespace qor::qt

#include "platform/qt/qt_popup_menu.h"

#include <QAction>
#include <QKeyEvent>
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

namespace {

// Enter on a menu with no item highlighted (opened by the mouse, the mouse off it)
// chooses its first item, as it does on a menu opened from the keyboard.
class EnterChoosesFirst : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* menu = qobject_cast<QMenu*>(watched);
    if (menu == nullptr || event->type() != QEvent::KeyPress || menu->activeAction() != nullptr) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    for (QAction* action : menu->actions()) {
      if (!action->isSeparator() && action->isEnabled() && action->isVisible()) {
        menu->setActiveAction(action);
        break;
      }
    }
    return false;  // the menu itself chooses the item now highlighted
  }
};

}  // namespace

int ShowPopupMenu(const std::vector<MenuEntry>& entries, QPoint globalPosition, QWidget* parent) {
  QMenu menu(parent);
  FillMenu(menu, entries);
  if (menu.isEmpty()) return 0;
  EnterChoosesFirst enter;
  menu.installEventFilter(&enter);
  // The answer comes from the action's own signal, so a submenu's entries are answered
  // the same way, however the menu was closed.
  int chosen = 0;
  const QList<QAction*> actions = menu.findChildren<QAction*>();
  for (QAction* action : actions)
    QObject::connect(action, &QAction::triggered, &menu, [action, &chosen] {
      if (chosen == 0) chosen = action->data().toInt();
    });
  menu.exec(globalPosition);
  return chosen;
}

}  // namespace qor::qt

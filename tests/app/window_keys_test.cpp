// The keys a desktop user tries in the browse window, on the real widgets: Ctrl+End and
// Ctrl+Home go to the last and first record, Esc closes the window like "Close", the
// list has the focus again after "Autofit all", Ctrl+C or the popup menu's "Copy" put the
// selected row on the clipboard, and Shift+F10 and the Menu key open the popup menu.
#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStringList>
#include <QTabWidget>
#include <QtTest/QTest>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/program_variables.h"
#include "resources/window_resources.h"
#include "tests/app/app_fixture.h"

namespace quillet::testing {
namespace {

constexpr int kRecords = 300;

// The helpers reach through List(), which is null until the window is shown, so they belong inside
// steps that run after WaitForFirstPage.
class WindowKeysTest : public ProgramTest {
 public:
  QWidget* Table() const { return List()->table(); }
  // Waits until the rows shown fill the page exactly. The data file must therefore hold at least
  // one page of records; with fewer the condition would not come true.
  void WaitForFirstPage() {
    Then("the first page is shown",
         [this] { return PageRows() > 0 && static_cast<int>(ShownRows().size()) == PageRows(); });
  }
  // The cells of the selected row as the list shows them, separated by tabs.
  QString SelectedRowText() const {
    const QAbstractItemModel* model = List()->model();
    QStringList cells;
    // ShownSelection counts rows from 1 and the model from 0, hence the minus one. Trimming
    // removes the blanks around a cell's text.
    for (int column = 0; column < model->columnCount(); ++column)
      cells << model->data(model->index(ShownSelection() - 1, column)).toString().trimmed();
    return cells.join('\t');
  }
};

TEST_F(WindowKeysTest, CtrlEndAndCtrlHomeGoToTheLastAndTheFirstRecord) {
  MakeDataFile(kRecords);
  std::vector<Person> atEnd, atHome;
  int endSelection = 0, homeSelection = 0;
  WaitForFirstPage();
  Do("Ctrl+End", [&] { PressKey(Table(), Qt::Key_End, {}, Qt::ControlModifier); });
  // The rows and the selection are saved at every check, so after the run they hold the state in
  // which the condition came true.
  Then("the last page", [&] {
    atEnd = ShownRows();
    endSelection = ShownSelection();
    return !atEnd.empty() && atEnd.back() == byLastName.back();
  });
  Do("Ctrl+Home", [&] { PressKey(Table(), Qt::Key_Home, {}, Qt::ControlModifier); });
  Then("the first page", [&] {
    atHome = ShownRows();
    homeSelection = ShownSelection();
    return !atHome.empty() && atHome.front() == byLastName.front();
  });
  CloseWithButton();
  RunProgram();

  // With 300 records and, say, 20 rows on the page, these must be records 280 to 299 counted from
  // 0, and the selection must be row 20, the last one shown.
  EXPECT_EQ(atEnd, Expected(byLastName.size() - atEnd.size(), atEnd.size()));
  EXPECT_EQ(endSelection, static_cast<int>(atEnd.size()));
  EXPECT_EQ(atHome, Expected(0, atHome.size()));
  EXPECT_EQ(homeSelection, 1);
}

TEST_F(WindowKeysTest, EscClosesTheWindowAsCloseDoes) {
  MakeDataFile(50);
  // Set to the other answer first, so that Cancelled at the end must come from this run. No click
  // on "Close" is lined up: Esc alone has to end RunProgram.
  LastResponse = ResponseCode::Completed;
  WaitForFirstPage();
  Do("Esc on the list", [&] { PressKey(Table(), Qt::Key_Escape); });
  RunProgram();
  EXPECT_EQ(LastResponse, ResponseCode::Cancelled);
}

TEST_F(WindowKeysTest, AfterAutofitAllTheListHasTheFocusAndEndWorksAtOnce) {
  MakeDataFile(kRecords);
  bool listFocused = false;
  WaitForFirstPage();
  Do("Autofit all", [&] {
    // The click gives the button the focus, as a click of the person's does.
    QWidget* button = Widget(browse_window::AutofitAll);
    button->window()->activateWindow();
    button->setFocus(Qt::MouseFocusReason);
    ClickCentre(browse_window::AutofitAll);
  });
  // The next step sends its key to whatever widget has the focus, so the test waits here until
  // that is the list.
  Then("the list has the focus", [&] {
    listFocused = QApplication::focusWidget() == Table();
    return listFocused;
  });
  // Where the focus is, the key goes: End must reach the list.
  Do("End", [&] {
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &end);
  });
  Then("the last record is selected", [&] { return !ShownRows().empty() && ShownRows().back() == byLastName.back(); });
  CloseWithButton();
  RunProgram();
  EXPECT_TRUE(listFocused);
}

TEST_F(WindowKeysTest, CtrlCAndThePopupMenusCopyPutTheSelectedRowOnTheClipboard) {
  MakeDataFile(kRecords);
  QString expectedByKey, copiedByKey, expectedByMenu, copiedByMenu;
  QStringList menuItems;
  WaitForFirstPage();
  Do("select row 3 and press Ctrl+C", [&] {
    // Emptied first, so that any text found later was put there by this copy.
    QApplication::clipboard()->clear();
    PressKey(Table(), Qt::Key_Down);
    PressKey(Table(), Qt::Key_Down);
  });
  Then("row 3 selected", [&] { return ShownSelection() == 3; });
  Do("Ctrl+C", [&] {
    expectedByKey = SelectedRowText();
    // The event carries the control character \x03 as its text, as a real keyboard's Ctrl+C does.
    PressKey(Table(), Qt::Key_C, QStringLiteral("\x03"), Qt::ControlModifier);
  });
  Then("the row is on the clipboard", [&] {
    copiedByKey = QApplication::clipboard()->text();
    return !copiedByKey.isEmpty();
  });
  Do("right-click row 5", [&] {
    // Rows and columns of cellRect count from 1, so this is the fifth row shown, byLastName[4].
    // The rectangle is in the list's coordinates and is mapped to the table's for the event.
    const QPoint at = Table()->mapFrom(List(), List()->cellRect(5, 1).center());
    // The popup menu is opened by the release of the right button; that button is no longer down
    // by then, so the state of the buttons is given as none.
    QMouseEvent release(QEvent::MouseButtonRelease, at, Table()->mapToGlobal(at), Qt::RightButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(List()->table()->viewport(), &release);
  });
  Then("choose Copy on the popup menu", [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // No menu yet: false makes the step try again later.
    if (menu == nullptr) return false;
    // Read only now, because the right-click has moved the selection from row 3 to row 5.
    expectedByMenu = SelectedRowText();
    for (QAction* action : menu->actions()) {
      menuItems << action->text();
      if (action->text().startsWith("&Copy")) menu->setActiveAction(action);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(menu, &enter);
    return true;
  });
  Then("the right-clicked row is on the clipboard", [&] {
    copiedByMenu = QApplication::clipboard()->text();
    // The clipboard still holds row 3 from the key, so the wait is for a different text, not
    // merely for some text.
    return copiedByMenu != copiedByKey;
  });
  CloseWithButton();
  RunProgram();

  EXPECT_EQ(copiedByKey, expectedByKey);
  EXPECT_EQ(copiedByKey.count('\t'), 8) << "nine cells, separated by tabs";
  const std::string third = byLastName[2].lastName + "\t" + byLastName[2].firstName + "\t";
  EXPECT_TRUE(copiedByKey.startsWith(QString::fromStdString(third))) << copiedByKey.toStdString();
  // The program runs without an edit option here, so Copy is the only item.
  EXPECT_EQ(menuItems, QStringList({"&Copy\tCtrl+C"}));
  EXPECT_EQ(copiedByMenu, expectedByMenu);
  EXPECT_TRUE(copiedByMenu.startsWith(QString::fromStdString(byLastName[4].lastName + "\t")));
}

// Shift+F10 and the Menu key open the popup menu under the selected row (with Copy, and
// with --edit Insert, Change and Delete too); Enter then chooses its first item.
TEST_F(WindowKeysTest, ShiftF10AndTheMenuKeyOpenThePopupMenuUnderTheSelectedRow) {
  struct Case {
    const char* name;
    EditMode edit;
    int key;
    Qt::KeyboardModifiers modifiers;
    QStringList items;
  };
  const Case cases[] = {
      {"Shift+F10", EditMode::None, Qt::Key_F10, Qt::ShiftModifier, {"&Copy\tCtrl+C"}},
      {"the Menu key, --edit",
       EditMode::InPlace,
       Qt::Key_Menu,
       Qt::NoModifier,
       {"&Insert", "&Change", "&Delete", "&Copy\tCtrl+C"}},
  };
  MakeDataFile(kRecords);
  // Each case is a whole run of the program with its own options, from the first page to the
  // closing of the window.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseProgramOptions(ProgramOptions{.edit = c.edit});
    QStringList items;
    QRect row, menuAt;
    QString copied, expected;
    QApplication::clipboard()->clear();
    WaitForFirstPage();
    Do("Down twice, then the key", [&] {
      PressKey(Table(), Qt::Key_Down);
      PressKey(Table(), Qt::Key_Down);
    });
    Then("row 3 selected", [&] { return ShownSelection() == 3; });
    Do("the key", [&] { PressKey(Table(), c.key, {}, c.modifiers); });
    Then("the menu is shown", [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr || !menu->isVisible()) return false;
      for (QAction* action : menu->actions())
        if (!action->isSeparator()) items << action->text();
      const QRect cell = List()->cellRect(3, 1);
      row = QRect(List()->mapToGlobal(cell.topLeft()), cell.size());
      // The positions and the items have to be read while the menu is open; choosing an item or
      // closing the menu ends it.
      menuAt = menu->geometry();
      expected = SelectedRowText();
      // Enter chooses the first item: Copy without --edit; with it the menu is closed.
      if (c.edit == EditMode::None) {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(menu, &enter);
      } else {
        // With editing on, the first item is Insert, and Enter would start a new record.
        menu->close();
      }
      return true;
    });
    Then("Enter chose Copy", [&] {
      copied = QApplication::clipboard()->text();
      // In the edit case nothing is copied, so the step passes at once instead of waiting for the
      // clipboard.
      return c.edit != EditMode::None || !copied.isEmpty();
    });
    CloseWithButton();
    RunProgram();
    EXPECT_EQ(items, c.items);
    // QRect's bottom is its last pixel line, top + height - 1. For a row at 100 with height 20
    // that is 119, so the menu's top may lie from 118 to 141: at the row's lower edge or about one
    // row below.
    EXPECT_GE(menuAt.top(), row.bottom() - 1) << "the menu is not under the selected row";
    EXPECT_LE(menuAt.top(), row.bottom() + row.height() + 2) << "the menu is not under the selected row";
    if (c.edit == EditMode::None) {
      EXPECT_EQ(copied, expected);
    }
  }
  UseProgramOptions({});
}

// Tab goes from the list to the buttons an option adds, "Autofit all", "Close" and the
// sheet's tabs, and round again; every button has an access key.
TEST_F(WindowKeysTest, TabGoesFromTheListThroughTheButtonsToTheTabsAndEveryButtonHasAnAccessKey) {
  namespace bw = browse_window;
  // Both options are needed for all the buttons to be there: editing brings Insert, Change and
  // Delete, the query option brings Query.
  UseProgramOptions(ProgramOptions{.edit = EditMode::InPlace, .query = true});
  MakeDataFile(20);
  std::vector<int> order;
  QStringList texts;
  // The list does double duty: it is where a focused widget is looked up, and its order is the Tab
  // order expected below.
  const std::vector<int> controls = {bw::List,  bw::Insert,     bw::Change, bw::Delete,
                                     bw::Query, bw::AutofitAll, bw::Close,  bw::Sheet};
  WaitForFirstPage();
  Do("Tab round the window", [&] {
    QWidget* window = backend().window(BrowseWindow());
    const auto idOf = [&](QWidget* focused) {
      for (int id : controls) {
        QWidget* widget = Widget(id);
        // On the sheet it is the tab bar that takes the focus. The whole tab widget would also
        // count as the ancestor of anything on its pages.
        if (id == bw::Sheet) widget = static_cast<QTabWidget*>(widget)->tabBar();
        if (widget != nullptr && (widget == focused || widget->isAncestorOf(focused))) return id;
      }
      // A widget that belongs to none of the controls is entered as 0, which makes the comparison
      // of the order fail.
      return 0;
    };
    // One round more than there are controls: 9 readings for 8 controls, the last of which must be
    // the list again.
    for (std::size_t n = 0; n <= controls.size(); ++n) {
      order.push_back(idOf(window->focusWidget()));
      QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
    }
    for (int id : controls)
      if (auto* button = qobject_cast<QAbstractButton*>(Widget(id))) texts << button->text();
  });
  CloseWithButton();
  RunProgram();
  UseProgramOptions({});
  std::vector<int> expected = controls;
  expected.push_back(bw::List);
  EXPECT_EQ(order, expected);
  for (const QString& text : texts) EXPECT_TRUE(text.contains('&')) << text.toStdString() << " has no access key";
  // The list and the sheet are not buttons, so 6 of the 8 controls remain. The number guards the
  // check above, which would pass if no button were found.
  EXPECT_EQ(texts.size(), 6);
}

}  // namespace
}  // namespace quillet::testing

// Message boxes and popup menus on Qt, answered with real Qt input.
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <functional>
#include <string>

#include "platform/qt/qt_text.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/popup.h"
#include "tests/platform/qt/qt_fixture.h"

namespace qor::testing {
namespace {

// Answers the runtime's message boxes and popup menus with real keys and clicks, and checks both
// what was shown and the number given back. MessageBox and POPUP block until answered, so a case
// first registers its answer with WhenShown, which looks for the widget from inside Qt's event
// loop. The answer stores what it saw in locals, checked once the blocking call has returned.
// Message boxes run mainly from a table of cases; most of the popup cases share one menu text.
class QtDialogTest : public QtTest {
 protected:
  // Calls `act` with the widget `find` answers, as soon as there is one (it is looked
  // for every 10 ms while Qt runs, for at most 5 s).
  template <typename T>
  void WhenShown(std::function<T*()> find, std::function<void(T*)> act) {
    auto poll = std::make_shared<std::function<void()>>();
    polls_.push_back(poll);  // kept until the case ends; the poll refers to itself weakly
    *poll = [this, find, act, tries = 0, self = std::weak_ptr<std::function<void()>>(poll)]() mutable {
      if (T* widget = find()) {
        act(widget);
        return;
      }
      if (++tries < 500) {
        // The timer belongs to scope_ and is dropped with it. polls_ is declared later and so
        // destroyed first; a step that came after that would find lock() empty and do nothing.
        QTimer::singleShot(10, scope(), [self] {
          if (auto step = self.lock()) (*step)();
        });
        return;
      }
      // Never shown as expected: close what is open, so that the case fails, not hangs.
      ADD_FAILURE() << "the dialog did not appear";
      // A popup can lie over a modal box, so it is closed first; the blocking call can then
      // return.
      if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    };
    Later([self = std::weak_ptr<std::function<void()>>(poll)] {
      if (auto step = self.lock()) (*step)();
    });
  }
  QObject* scope() { return &scope_; }

 private:
  QObject scope_;
  std::vector<std::shared_ptr<std::function<void()>>> polls_;
};

// A widget of another type casts to null, which WhenShown takes as not there yet, so it goes on
// looking.
QMessageBox* ActiveMessageBox() { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }
QMenu* ActiveMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

// Up to defaultButton the fields after the name are what MessageBox is given, `answer` is the
// input, and the rest is what must be shown and returned. shownText stands apart from `text`
// because the two are encoded differently.
struct BoxCase {
  const char* name;
  std::string text, caption;
  std::string_view icon;
  int buttons, defaultButton;
  std::function<void(QMessageBox*)> answer;
  QMessageBox::Icon shownIcon;
  QMessageBox::StandardButtons shownButtons;
  QMessageBox::StandardButton shownDefault;
  QString shownText;
  int expected;
};

class QtMessageBoxTest : public QtDialogTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(QtMessageBoxTest, ShowsIconCaptionButtonsAndDefaultAndAnswersTheButtonPressed) {
  const BoxCase& c = GetParam();
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QString caption, text;
  QMessageBox::StandardButtons buttons;
  // No case expects NoButton, so a box that was not seen fails the check of the default button.
  QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
  WhenShown<QMessageBox>(ActiveMessageBox, [&](QMessageBox* box) {
    icon = box->icon();
    caption = box->windowTitle();
    text = box->text();
    buttons = box->standardButtons();
    defaultButton = box->standardButton(box->defaultButton());
    c.answer(box);
  });
  const int answer = MessageBox(c.text, c.caption, c.icon, c.buttons, c.defaultButton);
  EXPECT_EQ(icon, c.shownIcon);
  EXPECT_EQ(caption, qt::ToQString(c.caption));
  EXPECT_EQ(text, c.shownText);
  EXPECT_EQ(buttons, c.shownButtons);
  EXPECT_EQ(defaultButton, c.shownDefault);
  EXPECT_EQ(answer, c.expected);
}

// The key goes to the box, not to a button, so the default button has to answer it.
void Enter(QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }
void Escape(QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }
std::function<void(QMessageBox*)> Click(QMessageBox::StandardButton which) {
  return [which](QMessageBox* box) { QTest::mouseClick(box->button(which), Qt::LeftButton); };
}

// The byte E9 in the accented text must be shown as the letter whose UTF-8 form, C3 A9, is in the
// expected text. Both prompts pass the mask 70, shown as Yes, No and Cancel. One has Cancel
// preselected and gets Enter; the other has Yes preselected and gets Esc, so its Cancel can come
// from Esc alone and not from the default.
const BoxCase kBoxCases[] = {
    {"AskingYesOrNo", "Are you sure you want to cancel?", "Changes will be lost!", icon::Exclamation,
     button::Yes + button::No, button::Yes, Enter, QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No,
     QMessageBox::Yes, "Are you sure you want to cancel?", button::Yes},
    {"AskedAndAnsweredNo", "Are you sure you want to cancel?", "Changes will be lost!", icon::Exclamation,
     button::Yes + button::No, button::Yes, Click(QMessageBox::No), QMessageBox::Warning,
     QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, "Are you sure you want to cancel?", button::No},
    {"InformingWithLinesAndAccents", "File (Data.kvd) could not be opened.\nCaf\xE9 closed.", "File Access Error",
     icon::Asterisk, button::Ok, button::Ok, Enter, QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok,
     QString::fromUtf8("File (Data.kvd) could not be opened.\nCaf\xC3\xA9 closed."), button::Ok},
    {"PromptWithCancelPreselected", "Do you want to save the changes to this record?", "Save Record", icon::Exclamation,
     70, button::Cancel, Enter, QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
     QMessageBox::Cancel, "Do you want to save the changes to this record?", button::Cancel},
    {"PromptClosedWithEscape", "Do you want to save the changes to this record?", "Save Record", icon::Exclamation, 70,
     button::Yes, Escape, QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
     QMessageBox::Yes, "Do you want to save the changes to this record?", button::Cancel},
    {"TextIsNeverRichText",
     "<b>bold</b>",
     "Markup",
     {},
     button::Ok,
     button::Ok,
     Enter,
     QMessageBox::NoIcon,
     QMessageBox::Ok,
     QMessageBox::Ok,
     "<b>bold</b>",
     button::Ok},
};

// GoogleTest takes letters, digits and underscores in these names, so the names in the table have
// no spaces.
std::string BoxCaseName(const ::testing::TestParamInfo<BoxCase>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(Boxes, QtMessageBoxTest, ::testing::ValuesIn(kBoxCases), BoxCaseName);

// QMessageBox::text() gives the tags back whatever the format, so the markup case in the table
// cannot tell plain text from rich; the format itself is read here. It starts as RichText so that
// a box not seen fails.
TEST_F(QtDialogTest, MessageBoxTextIsShownAsPlainText) {
  Qt::TextFormat format = Qt::RichText;
  WhenShown<QMessageBox>(ActiveMessageBox, [&](QMessageBox* box) {
    format = box->textFormat();
    Enter(box);
  });
  MessageBox("<i>x</i>", "c", {}, button::Ok, button::Ok);
  EXPECT_EQ(format, Qt::PlainText);
}

// ---- Popup menus ----------------------------------------------------------------------------

// Alpha 1, Sub { B1 2, B2 3 (disabled) }, Cee 4, separator, Checked 5, Unchecked 6.
constexpr std::string_view kMenu = "|&Alpha|Sub{B&1|~B2}&Cee|-|+Checked|-Unchecked";

// The & marks are part of the text compared, and submenus are not searched: B&1 has to be looked
// for in the menu of Sub.
QAction* ActionNamed(QMenu* menu, const QString& text) {
  for (QAction* action : menu->actions())
    if (action->text() == text) return action;
  return nullptr;
}

// An action is no widget, so the click goes to the menu at the centre of the action's rectangle.
void ClickAction(QMenu* menu, QAction* action) {
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
}

TEST_F(QtDialogTest, PopupMenuShowsItsEntriesAndAnswersTheOneClicked) {
  QStringList top;
  // These start at the value that fails, so an answer that did not run cannot pass.
  bool subDisabled = false, subEnabled = false, checked = false, uncheckedCheckable = false, unchecked = true;
  int separators = 0;
  WhenShown<QMenu>(ActiveMenu, [&](QMenu* menu) {
    for (QAction* action : menu->actions()) {
      if (action->isSeparator()) ++separators;
      else top << action->text();
    }
    QAction* sub = ActionNamed(menu, "Sub");
    ASSERT_NE(sub, nullptr);
    ASSERT_NE(sub->menu(), nullptr);
    subEnabled = ActionNamed(sub->menu(), "B&1") && ActionNamed(sub->menu(), "B&1")->isEnabled();
    subDisabled = ActionNamed(sub->menu(), "B2") && !ActionNamed(sub->menu(), "B2")->isEnabled();
    checked = ActionNamed(menu, "Checked")->isCheckable() && ActionNamed(menu, "Checked")->isChecked();
    uncheckedCheckable = ActionNamed(menu, "Unchecked")->isCheckable();
    unchecked = ActionNamed(menu, "Unchecked")->isChecked();
    ClickAction(menu, ActionNamed(menu, "&Cee"));
  });
  EXPECT_EQ(POPUP(kMenu), 4);
  EXPECT_EQ(top, QStringList({"&Alpha", "Sub", "&Cee", "Checked", "Unchecked"}));
  EXPECT_EQ(separators, 1);
  EXPECT_TRUE(subEnabled);
  EXPECT_TRUE(subDisabled);
  EXPECT_TRUE(checked);
  EXPECT_TRUE(uncheckedCheckable);
  EXPECT_FALSE(unchecked);
}

TEST_F(QtDialogTest, PopupMenuAnswersAnEntryOfASubmenu) {
  WhenShown<QMenu>(ActiveMenu, [this](QMenu* menu) {
    QAction* sub = ActionNamed(menu, "Sub");
    ClickAction(menu, sub);
    // The submenu exists before it is open, so the search answers null until it is visible. `sub`
    // is copied because this lambda has returned by the time the search runs.
    WhenShown<QMenu>([sub] { return sub->menu()->isVisible() ? sub->menu() : nullptr; },
                     [](QMenu* submenu) { ClickAction(submenu, ActionNamed(submenu, "B&1")); });
  });
  EXPECT_EQ(POPUP(kMenu), 2);
}

TEST_F(QtDialogTest, EnterOnAPopupMenuWithNothingHighlightedChoosesItsFirstEntry) {
  WhenShown<QMenu>(ActiveMenu, [](QMenu* menu) {
    // The case is about a menu with nothing highlighted, so that is made sure of before Return is
    // pressed.
    ASSERT_EQ(menu->activeAction(), nullptr);
    QTest::keyClick(menu, Qt::Key_Return);
  });
  EXPECT_EQ(POPUP(kMenu), 1);
}

TEST_F(QtDialogTest, PopupMenuTakesAccessKeys) {
  // Checked starts with C as well but has no & mark, so the key belongs to Cee.
  WhenShown<QMenu>(ActiveMenu, [](QMenu* menu) { QTest::keyClick(menu, Qt::Key_C); });
  EXPECT_EQ(POPUP(kMenu), 4);
}

TEST_F(QtDialogTest, PopupMenuDismissedAnswersZeroAndADisabledEntryCannotBeChosen) {
  WhenShown<QMenu>(ActiveMenu, [this](QMenu* menu) {
    QAction* sub = ActionNamed(menu, "Sub");
    ClickAction(menu, sub);
    WhenShown<QMenu>([sub] { return sub->menu()->isVisible() ? sub->menu() : nullptr; },
                     [](QMenu* submenu) {
                       // The click must leave the submenu open. The first Esc then closes the
                       // submenu, and the second the top menu if it is still there, so 0 means
                       // that nothing was chosen.
                       ClickAction(submenu, ActionNamed(submenu, "B2"));
                       QTest::keyClick(submenu, Qt::Key_Escape);
                       if (QMenu* top = ActiveMenu()) QTest::keyClick(top, Qt::Key_Escape);
                     });
  });
  EXPECT_EQ(POPUP(kMenu), 0);
}

TEST_F(QtDialogTest, PopupMenuEntriesCarryTheirIcons) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString file = folder.filePath("ins.png");
  QImage image(16, 16, QImage::Format_ARGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(file));
  bool withIcon = false, withoutIcon = true;
  WhenShown<QMenu>(ActiveMenu, [&](QMenu* menu) {
    withIcon = !ActionNamed(menu, "&Insert")->icon().isNull();
    withoutIcon = !ActionNamed(menu, "&Change")->icon().isNull();
    QTest::keyClick(menu, Qt::Key_Escape);
  });
  // The brackets before an entry carry its picture, here a file path behind a ~; the empty pair
  // before Change must leave that entry without an icon.
  const std::string text = "|[31848(~" + qt::FromQString(file) + ")]&Insert|[]&Change";
  EXPECT_EQ(POPUP(text), 0);
  EXPECT_TRUE(withIcon);
  EXPECT_FALSE(withoutIcon);
}

}  // namespace
}  // namespace qor::testing

// The program's editing modes on the real widgets: with --edit a record is inserted,
// changed and deleted in the list (an editor over the cell, Tab moving it); with
// --edit=form the same buttons and keys open the update form. Without --edit the window
// has none of it.
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QtTest/QTest>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/change_watcher.h"
#include "app/command_line.h"
#include "app/data_file.h"
#include "platform/core/error_state.h"
#include "platform/core/text.h"
#include "platform/storage/file_services.h"
#include "query/example_values_window.h"
#include "resources/window_resources.h"
#include "tests/app/app_fixture.h"
#include "tests/support/declaration_builder.h"

namespace quillet::testing {
namespace {

// Edits records of a 40-person data file through the browse window's widgets and compares what is
// shown with what is stored. A test first sets the program options and makes the data file, then
// queues its steps: Do acts, Then is tried again until its lambda returns true. Nothing queued
// runs before RunProgram, so CloseWithButton is queued last to end the run, and results gathered
// in local variables are checked afterwards. Those locals are captured by reference and must
// outlive RunProgram. A second handle on the same file plays the other station.
constexpr int kRecords = 40;

// Does `change` on Data.kvd as another station would: its own handle over its own buffer.
void AsAnotherStation(const std::function<void(qor::File&, DataRecord&)>& change) {
  // The zeroed buffer belongs to this handle alone, so what the callback puts in it cannot disturb
  // the record the program under test has in memory.
  DataRecord record{};
  qor::File other(qor::testing::DeclarationBuilder(DataFileDeclaration(), "Data.kvd"), &record);
  // Opened shared because the program has the same file open while the steps run.
  qor::FILE_OPEN(other, qor::OpenMode::ReadWriteShared);
  change(other, record);
  qor::FILE_CLOSE(other);
}
// Another station gives the record of `person` the first name `firstName`.
void RenameAsAnotherStation(const Person& person, std::string_view firstName) {
  AsAnotherStation([&](qor::File& other, DataRecord& record) {
    // The last name is stored in Windows-1252, as the file holds it, and is the one field filled
    // before the key is positioned. The record read next is not compared with the person, so the
    // person given must be in the file.
    qor::StoreFixed(record.LNAME, sizeof record.LNAME, qor::Utf8ToCp1252(person.lastName));
    qor::FILE_SETkk(other.key(1), other.key(1));
    qor::FILE_NEXT(other);
    // Set after FILE_NEXT, which fills the buffer with the stored record; set before it, the new
    // name would be overwritten. It is stored without conversion, so callers pass plain ASCII.
    qor::StoreFixed(record.FNAME, sizeof record.FNAME, firstName);
    qor::FILE_PUTf(other);
    EXPECT_EQ(qor::ERRCODE(), 0);
  });
}

// Fixture for the editing tests. Its helpers read the live widgets or the file anew at each call,
// which lets a Then step poll them until the program has caught up.
class EditingTest : public ProgramTest {
 protected:
  // The options outlast a single test, so the defaults are put back;
  // WithoutEditTheWindowHasNoEditingButtons sets none and relies on this.
  void TearDown() override {
    UseProgramOptions(ProgramOptions{});
    ProgramTest::TearDown();
  }
  // Call it before queuing anything else: the options and the file have to be in place when the
  // program starts, and the wait for the first page has to be the first step, or keys would be
  // sent to a list with no rows yet.
  void Start(EditMode edit) {
    ProgramOptions options;
    options.edit = edit;
    UseProgramOptions(options);
    MakeDataFile(kRecords);
    Then("the first page is shown", [this] { return PageRows() > 0 && !ShownRows().empty(); });
  }
  QWidget* Table() const { return List()->table(); }
  QWidget* Browse() const { return backend().window(BrowseWindow()); }
  // The entry that has the focus in `window` (null when the focus is elsewhere).
  QLineEdit* FocusedEntry(QWidget* window) const {
    // A focused widget of another kind, such as the list, makes the cast give null, so callers can
    // poll this until an entry has taken the focus.
    auto* entry = qobject_cast<QLineEdit*>(FocusedIn(window));
    return entry != nullptr && entry->isVisible() ? entry : nullptr;
  }
  // Whether the browse window's focused entry lies exactly over column `column` of the
  // selected row.
  bool EditorOverCell(int column) const {
    const QLineEdit* editor = FocusedEntry(Browse());
    if (editor == nullptr) return false;
    // The cell's rectangle is relative to the list, the editor's geometry to its parent, so the
    // cell is mapped into the browse window before comparing. With the list at (10, 50) and the
    // cell at (0, 20) in it, the editor must start at (10, 70) and have the cell's size.
    const QRect inList = List()->cellRect(ShownSelection(), column);
    // An empty rectangle is ruled out first, so that a cell without an area never counts as
    // covered.
    return !inList.isEmpty() && editor->geometry() == QRect(List()->mapTo(Browse(), inList.topLeft()), inList.size());
  }
  bool Stored(const Person& person) const {
    // Both names must match one record. The people are fetched again at each call, so a step can
    // wait for a save or a delete to reach the file.
    const std::vector<Person> people = StoredPeople();
    return std::find(people.begin(), people.end(), person) != people.end();
  }
  Person Selected() const {
    const std::vector<Person> rows = ShownRows();
    const int selected = ShownSelection();
    // The selection counts from 1 and the vector from 0: selection 3 is rows[2]. A selection
    // outside the shown rows gives an empty Person, which equals none of the names the tests wait
    // for.
    return selected >= 1 && selected <= static_cast<int>(rows.size()) ? rows[selected - 1] : Person{};
  }
  // Presses the button of the message box titled `title` once it is shown.
  void AnswerBox(const QString& title, QMessageBox::StandardButton button) {
    // This only queues the answer, so it must be called at the point in the sequence where the
    // question is expected. Title and button are captured by value because the step runs long
    // after this method has returned.
    Then("the question \"" + title.toStdString() + "\"", [this, title, button] {
      auto* box = qobject_cast<QMessageBox*>(ShownWindow(title));
      // A box that is not there yet, or has no such button, means try again; the step ends once
      // the click is made.
      if (box == nullptr || box->button(button) == nullptr) return false;
      box->button(button)->click();
      return true;
    });
  }
};

TEST_F(EditingTest, WithoutEditTheWindowHasNoEditingButtons) {
  MakeDataFile(kRecords);
  // Starts as true so that the test fails if the step that looks for the buttons never gets to set
  // it.
  bool anyButton = true;
  Then("the window is shown", [&] {
    // Without this wait the buttons would be found missing merely because the window had not been
    // built.
    if (List() == nullptr) return false;
    anyButton = Widget(browse_window::Insert) != nullptr || Widget(browse_window::Change) != nullptr ||
                Widget(browse_window::Delete) != nullptr;
    return true;
  });
  CloseWithButton();
  RunProgram();
  EXPECT_FALSE(anyButton);
}

TEST_F(EditingTest, InTheListTheEditorLiesOverTheCellTabMovesItAndEnterSaves) {
  Start(EditMode::InPlace);
  Do("Insert", [this] { PressKey(Table(), Qt::Key_Insert); });
  Then("an editor over the new row's first cell", [this] { return EditorOverCell(1); });
  // Typing and the check of where Tab led are separate steps, since the editor may move only after
  // this step's events have been handled.
  Do("a last name, Tab", [this] {
    QLineEdit* editor = FocusedEntry(Browse());
    QTest::keyClicks(editor, "Aardvark");
    QTest::keyClick(editor, Qt::Key_Tab);
  });
  Then("the editor over the second cell", [this] { return EditorOverCell(2); });
  Do("a first name, Enter", [this] {
    QLineEdit* editor = FocusedEntry(Browse());
    QTest::keyClicks(editor, "Ann");
    QTest::keyClick(editor, Qt::Key_Return);
  });
  // Waits for the file and the list together: the record must be stored and the selection must
  // have followed it to its place in the order.
  Then("saved and selected", [this] { return Stored({"Aardvark", "Ann"}) && Selected() == Person{"Aardvark", "Ann"}; });
  // Compares the start of the status line, so after the insert it must begin with "41 records" and
  // after the delete with "40 records" again.
  const auto counted = [this](int records) { return StatusText().starts_with(std::to_string(records) + " records"); };
  Then("the status line counts the new record", [&] { return counted(kRecords + 1); });
  Do("Ctrl+Enter", [this] { PressKey(Table(), Qt::Key_Return, {}, Qt::ControlModifier); });
  Then("an editor over the first cell", [this] { return EditorOverCell(1); });
  Do("another last name, Enter", [this] {
    QLineEdit* editor = FocusedEntry(Browse());
    // The old name is not cleared first. The check for Abbot below holds only if typing replaces
    // the text the editor opened with; otherwise the name would be saved as a mix of both.
    QTest::keyClicks(editor, "Abbot");
    QTest::keyClick(editor, Qt::Key_Return);
  });
  Then("changed", [this] { return Stored({"Abbot", "Ann"}) && !Stored({"Aardvark", "Ann"}); });
  Do("Delete", [this] { PressKey(Table(), Qt::Key_Delete); });
  AnswerBox("Confirm Delete", QMessageBox::Yes);
  // The count is checked as well as the name, so a delete that took a second record along would
  // not pass.
  Then("gone", [this] { return !Stored({"Abbot", "Ann"}) && StoredPeople().size() == kRecords; });
  Then("the status line counts it gone", [&] { return counted(kRecords); });
  CloseWithButton();
  RunProgram();
}

TEST_F(EditingTest, TheListsPopupMenuOffersInsertChangeAndDelete) {
  Start(EditMode::InPlace);
  QStringList items;
  Do("a right click on row 2", [this] {
    const QRect cell = List()->cellRect(2, 1);
    QWidget* viewport = List()->table()->viewport();
    // The cell's rectangle is in the list's coordinates, but the mouse events go to the table's
    // viewport, so the point is mapped there first.
    const QPoint at = List()->table()->viewport()->mapFrom(List(), cell.center());
    // Press and release are both sent, as a real click has them; the release reports no button
    // still held, which is why its buttons argument differs.
    QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::RightButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(viewport, &release);
  });
  Then("the menu; Change chosen", [&] {
    // The menu is found as the active popup, and the step is tried again until there is one.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return false;
    // The texts are gathered before anything is triggered, since Change acts at once. The & that
    // marks the access key is removed so that plain names can be compared.
    for (QAction* action : menu->actions())
      if (!action->isSeparator()) items << action->text().remove('&');
    for (QAction* action : menu->actions())
      if (action->text().remove('&') == "Change") action->trigger();
    // Triggering an action from code does not close its menu, and an open popup would keep taking
    // the input meant for the editor.
    menu->close();
    return true;
  });
  Then("row 2 is edited", [this] { return ShownSelection() == 2 && EditorOverCell(1); });
  // Ends the edit without a change so that the window can be closed with its button.
  Do("Esc", [this] { QTest::keyClick(FocusedEntry(Browse()), Qt::Key_Escape); });
  CloseWithButton();
  RunProgram();
  EXPECT_TRUE(items.contains("Insert")) << items.join(", ").toStdString();
  EXPECT_TRUE(items.contains("Change"));
  EXPECT_TRUE(items.contains("Delete"));
}

// A row being edited is never moved by another station's change: the page stays as it
// is while the watcher looks twice, and shows the change once the edit ends.
TEST_F(EditingTest, AnotherStationsChangeLeavesTheRowBeingEditedWhereItIs) {
  Start(EditMode::InPlace);
  std::vector<Person> rows;
  QElapsedTimer since;
  bool stayed = true;
  // Row 1 is selected at the start, so two Downs lead to row 3 and leave a row above it for the
  // other station to change.
  Do("Down twice, Ctrl+Enter", [this] {
    PressKey(Table(), Qt::Key_Down);
    PressKey(Table(), Qt::Key_Down);
    PressKey(Table(), Qt::Key_Return, {}, Qt::ControlModifier);
  });
  Then("row 3 is edited", [this] { return ShownSelection() == 3 && EditorOverCell(1); });
  Do("another station renames the record above it", [&] {
    // Taken before the rename, as the picture the page must keep. rows[1] is row 2, directly above
    // the edited row 3.
    rows = ShownRows();
    RenameAsAnotherStation(rows[1], "Zelda");
    since.start();
  });
  Then("the watcher has looked twice", [&] {
    // Evaluated on each try and combined with the earlier results, so a page that moved and came
    // back is caught too, not just its state at the end.
    stayed = stayed && ShownRows() == rows && ShownSelection() == 3 && EditorOverCell(1);
    return since.elapsed() > 2 * ChangeWatcher::kInterval.count();
  });
  // The verdict is taken before Esc, because ending the edit is what allows the page to change.
  Do("Esc", [&] {
    EXPECT_TRUE(stayed) << "the page moved under the edited row";
    QTest::keyClick(FocusedEntry(Browse()), Qt::Key_Escape);
  });
  // The rename left the last name alone, so the record is looked for at the same place, rows[1],
  // with its new first name.
  Then("the change shows once the edit ended", [&] { return ShownRows()[1] == Person{rows[1].lastName, "Zelda"}; });
  CloseWithButton();
  RunProgram();
}

TEST_F(EditingTest, InAFormInsertChangeAndDeleteGoThroughTheUpdateForm) {
  Start(EditMode::Form);
  Do("Insert", [this] { ClickCentre(browse_window::Insert); });
  Then("the form for a new person", [this] { return FocusedEntry(ShownWindow("Add a Person")) != nullptr; });
  // Typing waits until Tab has moved the focus on: the runtime takes the focus change
  // as an event of its own, which a busy machine may deliver a tick later.
  QLineEdit* lastEntry = nullptr;
  Do("last and first name, Enter", [&] {
    lastEntry = FocusedEntry(ShownWindow("Add a Person"));
    QTest::keyClicks(lastEntry, "Aardvark");
    QTest::keyClick(lastEntry, Qt::Key_Tab);
  });
  Then("first name, Enter", [&] {
    QLineEdit* first = FocusedEntry(ShownWindow("Add a Person"));
    // While the focus is still in the last name's entry this is tried again; typing now would add
    // "Ann" to "Aardvark".
    if (first == nullptr || first == lastEntry) return false;
    QTest::keyClicks(first, "Ann");
    QTest::keyClick(first, Qt::Key_Return);
    return true;
  });
  // No declines the question that follows the save; the next step then expects the form to be
  // gone.
  AnswerBox("Record Added", QMessageBox::No);
  Then("saved, the form gone, the record selected", [this] {
    return ShownWindow("Add a Person") == nullptr && Stored({"Aardvark", "Ann"}) &&
           Selected() == Person{"Aardvark", "Ann"};
  });
  Do("Ctrl+Enter", [this] { PressKey(Table(), Qt::Key_Return, {}, Qt::ControlModifier); });
  QString shownLastName;
  Then("the form for the selected person", [&] {
    QLineEdit* last = FocusedEntry(ShownWindow("Change a Person"));
    if (last == nullptr) return false;
    // Read before Tab leaves the entry and compared after the run: it proves that the form opened
    // on the record just added, not on an empty one.
    shownLastName = last->text();
    lastEntry = last;
    QTest::keyClick(last, Qt::Key_Tab);
    return true;
  });
  Then("another first name, Enter", [&] {
    QLineEdit* first = FocusedEntry(ShownWindow("Change a Person"));
    // lastEntry was set again for this form by the step before, so this comparison does not
    // involve the entry of the closed one.
    if (first == nullptr || first == lastEntry) return false;
    QTest::keyClicks(first, "Bea");
    QTest::keyClick(first, Qt::Key_Return);
    return true;
  });
  Then("changed", [this] { return ShownWindow("Change a Person") == nullptr && Stored({"Aardvark", "Bea"}); });
  Do("Delete", [this] { ClickCentre(browse_window::Delete); });
  AnswerBox("Confirm Delete", QMessageBox::Yes);
  Then("gone", [this] { return !Stored({"Aardvark", "Bea"}) && StoredPeople().size() == kRecords; });
  CloseWithButton();
  RunProgram();
  EXPECT_EQ(shownLastName, "Aardvark");
}

TEST_F(EditingTest, ClosingAChangedFormAsksWhetherToSaveIt) {
  Start(EditMode::Form);
  Do("Ctrl+Enter", [this] { PressKey(Table(), Qt::Key_Return, {}, Qt::ControlModifier); });
  Person first;
  Do("a new last name, the close box", [&] {
    // Remembered so that the test can show at the end that a record was really selected; an empty
    // Person would mean the form had nothing to change.
    first = Selected();
    QLineEdit* last = FocusedEntry(ShownWindow("Change a Person"));
    QTest::keyClicks(last, "Zzyzx");
    // Closes the form with the typed text still in its entry, which is what brings up the question
    // answered next.
    ShownWindow("Change a Person")->close();
  });
  AnswerBox("Save Record", QMessageBox::No);
  Then("the form closed without saving", [this] { return ShownWindow("Change a Person") == nullptr; });
  CloseWithButton();
  RunProgram();
  // byLastName is what the fixture put in the file, so equality shows that the typed name was not
  // saved and no other record changed.
  EXPECT_EQ(StoredPeople(), byLastName);
  EXPECT_FALSE(first.lastName.empty());
}

// An editor takes only what the file can store: a character outside Windows-1252 is
// refused as it is typed (the message names it), typing stops at the field's length, and
// a longer paste is refused with a message; what is shown is what is saved.
TEST_F(EditingTest, AnEditorRefusesCharactersTheFileCannotStoreAndTextsLongerThanItsField) {
  Start(EditMode::InPlace);
  // Copies the message before Ok closes its box, and returns false while there is none, so its
  // result can serve as the result of a Then step.
  const auto answer = [this](QString* text) {
    auto* box = qobject_cast<QMessageBox*>(ShownWindow("Invalid Entry"));
    if (box == nullptr) return false;
    *text = box->text();
    box->button(QMessageBox::Ok)->click();
    return true;
  };
  QString character, pasted, lastName, firstName;
  Do("Ctrl+Enter", [this] { PressKey(Table(), Qt::Key_Return, {}, Qt::ControlModifier); });
  Then("a last name with a character the file has not", [this] {
    QLineEdit* editor = FocusedEntry(Browse());
    if (editor == nullptr || !EditorOverCell(1)) return false;
    QTest::keyClicks(editor, "W");
    PressKey(editor, Qt::Key_unknown, QString::fromUtf8("\u0105"));  // not on this keyboard: typed by its text
    // The letters after the refused one show that it alone is lost: W, then the refusal, then sik
    // leaves "Wsik".
    QTest::keyClicks(editor, "sik");
    return true;
  });
  Then("the message names it", [&] { return answer(&character); });
  Do("Tab, a long paste", [&] {
    QLineEdit* editor = FocusedEntry(Browse());
    lastName = editor->text();
    QTest::keyClick(editor, Qt::Key_Tab);
  });
  Then("the paste is refused", [&] {
    QLineEdit* editor = FocusedEntry(Browse());
    if (editor == nullptr || !EditorOverCell(2)) return false;
    // These are 36 characters for a field of 20, the two numbers the message is later expected to
    // give.
    QApplication::clipboard()->setText("12345 Extraordinarily Long Boulevard");
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    return true;
  });
  Then("with a message", [&] { return answer(&pasted); });
  Do("typing past the field's length, Enter", [&] {
    QLineEdit* editor = FocusedEntry(Browse());
    // Replaces the name already in the cell, so that the whole length of the field is open to the
    // typing.
    editor->selectAll();
    // 25 letters are typed into a field of 20: the text stops at t, and u to y are dropped.
    QTest::keyClicks(editor, "Abcdefghijklmnopqrstuvwxy");
    // Read before Enter, which ends the edit and with it the editor.
    firstName = editor->text();
    QTest::keyClick(editor, Qt::Key_Return);
  });
  Then("saved as shown", [this] { return Stored({"Wsik", "Abcdefghijklmnopqrst"}); });
  CloseWithButton();
  RunProgram();
  EXPECT_EQ(lastName, "Wsik");
  EXPECT_TRUE(character.contains("U+0105")) << character.toStdString();
  EXPECT_TRUE(pasted.contains("36 characters; this entry holds at most 20")) << pasted.toStdString();
  EXPECT_EQ(firstName, "Abcdefghijklmnopqrst");
}

// A date that is no date keeps the typed text in the form, selected for correction.
TEST_F(EditingTest, AFormKeepsABadDateSelectedAfterTheMessage) {
  Start(EditMode::Form);
  Do("Ctrl+Enter", [this] { PressKey(Table(), Qt::Key_Return, {}, Qt::ControlModifier); });
  QString original;
  QLineEdit* tabbedFrom = nullptr;
  // One step walks through the entries: it sends a Tab, returns false to be tried again, and ends
  // when the focus reaches control-9, the date. tabbedFrom keeps it from sending a second Tab
  // before the first has taken effect.
  Then("Tab to the date", [&] {
    QLineEdit* entry = FocusedEntry(ShownWindow("Change a Person"));
    if (entry == nullptr || entry == tabbedFrom) return false;  // the focus has not moved on yet
    if (entry->objectName() == "control-9") {
      // Kept so that the entry can be put back later and the form left as it was opened.
      original = entry->text();
      return true;
    }
    tabbedFrom = entry;
    QTest::keyClick(entry, Qt::Key_Tab);
    return false;
  });
  Then("typed", [&] {
    QLineEdit* date = FocusedEntry(ShownWindow("Change a Person"));
    if (date == nullptr || date->objectName() != "control-9") return false;
    date->selectAll();
    // February has no day 30, so the text has the form of a date but cannot be converted to one.
    QTest::keyClicks(date, "02/30/2021");
    QTest::keyClick(date, Qt::Key_Return);
    return true;
  });
  AnswerBox("Invalid Entry", QMessageBox::Ok);
  QString kept, selected;
  Then("the typed date is kept, selected", [&] {
    QLineEdit* date = FocusedEntry(ShownWindow("Change a Person"));
    // The entry is looked at only once the message is gone.
    if (date == nullptr || ShownWindow("Invalid Entry") != nullptr) return false;
    kept = date->text();
    selected = date->selectedText();
    // The selection may be set a little later than the box closes, so the step waits for it rather
    // than failing on the first look.
    return !selected.isEmpty();
  });
  // With the original text back the form counts as unchanged, so Esc must close it without asking;
  // no answer is queued for a question.
  Do("the date as it was, Esc", [&] {
    QLineEdit* date = FocusedEntry(ShownWindow("Change a Person"));
    date->selectAll();
    QTest::keyClick(date, Qt::Key_Backspace);
    QTest::keyClicks(date, original);
    QTest::keyClick(date, Qt::Key_Escape);
  });
  Then("closed", [this] { return ShownWindow("Change a Person") == nullptr; });
  CloseWithButton();
  RunProgram();
  EXPECT_EQ(kept, "02/30/2021");
  EXPECT_EQ(selected, "02/30/2021");
  EXPECT_EQ(StoredPeople(), byLastName);
}

// A person added in the list while a query shows other names is saved, and the status
// line says that the query does not show it.
TEST_F(EditingTest, ARecordAddedThatTheQueryDoesNotShowIsNamedInTheStatusLine) {
  // Start sets the editing mode alone; this test needs the query as well and so does the same
  // steps itself.
  ProgramOptions options;
  options.edit = EditMode::InPlace;
  options.query = true;
  UseProgramOptions(options);
  MakeDataFile(kRecords);
  std::string prefix;  // two plain letters of a name from the middle of the file
  // Looks from the middle of the sorted names for one with a capital and a small letter in front,
  // so Miller would give "Mi". Names with A are passed over because Aardvark, added later, must
  // not match the query.
  for (std::size_t n = byLastName.size() / 2; n < byLastName.size() && prefix.empty(); ++n) {
    const std::string& name = byLastName[n].lastName;
    if (name.size() >= 2 && std::islower(name[1]) && std::isupper(name[0]) && name[0] != 'A')
      prefix = name.substr(0, 2);
  }
  // Checked before anything is run: an empty prefix would make the query match every name.
  ASSERT_FALSE(prefix.empty());
  const auto valuesWindow = [this] { return TargetLabelled(ExampleValuesWindow::kLabel); };
  Then("the first page is shown", [this] { return PageRows() > 0 && !ShownRows().empty(); });
  Do("press Query", [this] { ClickCentre(browse_window::Query); });
  Then("the Example values window opens", [&] { return valuesWindow() != 0; });
  Do("an example for the last name, OK", [&] {
    QWidget* entry = WidgetOf(valuesWindow(), ExampleValuesWindow::EntryOf(1, QueryValue::Example));
    entry->setFocus();
    // The letters are made small so that c - 'a' lies between 0 and 25: m gives Key_A + 12, which
    // is Key_M. The matches are still expected to begin with the capitalised prefix, so the query
    // must ignore case.
    for (const char c : qor::Lower(prefix)) PressKey(entry, Qt::Key_A + (c - 'a'), QString(QChar(c)));
    PressKey(entry, Qt::Key_Asterisk, "*");
    QWidget* ok = WidgetOf(valuesWindow(), query_window::Ok);
    Click(ok, ok->rect().center());
  });
  Then("the list shows the matches",
       [&] { return valuesWindow() == 0 && !ShownRows().empty() && ShownRows().front().lastName.starts_with(prefix); });
  Do("Insert", [this] { PressKey(Table(), Qt::Key_Insert); });
  Then("a name the query does not show, Enter", [this] {
    QLineEdit* editor = FocusedEntry(Browse());
    if (editor == nullptr) return false;
    QTest::keyClicks(editor, "Aardvark");
    QTest::keyClick(editor, Qt::Key_Tab);
    return true;
  });
  Then("the first name, Enter", [this] {
    QLineEdit* editor = FocusedEntry(Browse());
    // An editor still showing Aardvark is the one over the last name; the first name waits until
    // Tab has moved on.
    if (editor == nullptr || editor->text() == "Aardvark") return false;
    QTest::keyClicks(editor, "Ann");
    QTest::keyClick(editor, Qt::Key_Return);
    return true;
  });
  std::string status;
  Person selected;
  Then("the status line says so", [&] {
    // Both are stored on each try, so the last status line seen is there for the failure message
    // and the selected person for the steps below.
    status = StatusText();
    selected = Selected();
    return Stored({"Aardvark", "Ann"}) && status.ends_with("Aardvark, Ann: added; not shown by the query");
  });
  // The notice stays while the same record is selected and goes with a move to another,
  // even one of the same name.
  Do("another station adds a record named as the selected one", [&] {
    // The twin has the same two names as the selected record, so a notice tied to the name instead
    // of the record would wrongly survive the move to it.
    AsAnotherStation([&](qor::File& other, DataRecord& record) {
      qor::StoreFixed(record.LNAME, sizeof record.LNAME, qor::Utf8ToCp1252(selected.lastName));
      qor::StoreFixed(record.FNAME, sizeof record.FNAME, qor::Utf8ToCp1252(selected.firstName));
      qor::FILE_ADDf(other);
      EXPECT_EQ(qor::ERRCODE(), 0);
    });
  });
  std::string statusWithTwin;
  Then("both are shown", [&] {
    const std::vector<Person> rows = ShownRows();
    statusWithTwin = StatusText();
    return std::count(rows.begin(), rows.end(), selected) == 2;
  });
  Do("the selection moves to the other of the two", [&] {
    const std::vector<Person> rows = ShownRows();
    // The selection counts from 1, so rows[ShownSelection()] is the row below it: with selection 2
    // that is rows[2], row 3. The size check comes first because the last row has none below; if
    // the twin is not below, it is above.
    const bool twinBelow = ShownSelection() < static_cast<int>(rows.size()) && rows[ShownSelection()] == selected;
    PressKey(Table(), twinBelow ? Qt::Key_Down : Qt::Key_Up);
  });
  std::string statusMoved;
  Then("the notice is gone", [&] {
    statusMoved = StatusText();
    // Both records have the same names, so the first comparison would hold even before the move;
    // it is the vanished notice that shows the move was noticed.
    return Selected() == selected && statusMoved.find("not shown by the query") == std::string::npos;
  });
  CloseWithButton();
  RunProgram();
  EXPECT_TRUE(Stored({"Aardvark", "Ann"})) << status;
  EXPECT_TRUE(statusWithTwin.ends_with("Aardvark, Ann: added; not shown by the query")) << statusWithTwin;
  EXPECT_TRUE(statusMoved.ends_with(selected.lastName + ", " + selected.firstName)) << statusMoved;
}

// Esc is Cancel in both forms: an untouched form closes at once, one with something typed
// asks first (No closes it without saving).
TEST_F(EditingTest, EscClosesTheFormsAndAsksFirstWhenSomethingWasTyped) {
  Start(EditMode::Form);
  Do("Insert", [this] { ClickCentre(browse_window::Insert); });
  Then("Esc in the new person's form", [this] {
    QLineEdit* last = FocusedEntry(ShownWindow("Add a Person"));
    if (last == nullptr) return false;
    QTest::keyClick(last, Qt::Key_Escape);
    return true;
  });
  // No question is answered before this, so the wait succeeds only if the untouched form closes at
  // once.
  Then("the form closed", [this] { return ShownWindow("Add a Person") == nullptr; });
  Do("Ctrl+Enter", [this] { PressKey(Table(), Qt::Key_Return, {}, Qt::ControlModifier); });
  Then("a new last name, Esc", [this] {
    QLineEdit* last = FocusedEntry(ShownWindow("Change a Person"));
    if (last == nullptr) return false;
    QTest::keyClicks(last, "Zzyzx");
    QTest::keyClick(last, Qt::Key_Escape);
    return true;
  });
  AnswerBox("Save Record", QMessageBox::No);
  Then("the form closed", [this] { return ShownWindow("Change a Person") == nullptr; });
  CloseWithButton();
  RunProgram();
  EXPECT_EQ(StoredPeople(), byLastName);
}

// Another station rewrites the record while the form shows it: the form's save is refused
// with the message, what was typed stays in the form, and the file keeps the other
// station's change.
TEST_F(EditingTest, AFormKeepsWhatWasTypedWhenAnotherStationChangedTheRecord) {
  Start(EditMode::Form);
  Person first;
  Do("Ctrl+Enter", [&] {
    // Remembered before the form opens, since the other station's change and the final checks need
    // the names as they were.
    first = Selected();
    PressKey(Table(), Qt::Key_Return, {}, Qt::ControlModifier);
  });
  Then("the form", [this] { return FocusedEntry(ShownWindow("Change a Person")) != nullptr; });
  // Comes after the wait for the form, so the record changes while the form already holds its
  // earlier state.
  Do("the other station changes the record", [&] { RenameAsAnotherStation(first, "Other"); });
  Do("a new last name, Enter", [this] {
    QLineEdit* last = FocusedEntry(ShownWindow("Change a Person"));
    last->selectAll();
    QTest::keyClicks(last, "Mine");
    QTest::keyClick(last, Qt::Key_Return);
  });
  AnswerBox("Record Was Not Updated", QMessageBox::Ok);
  QString shown;
  Then("the form still shows what was typed", [&] {
    QWidget* form = ShownWindow("Change a Person");
    // Found by its object name, not by the focus, so the check does not depend on where the focus
    // went after the message.
    auto* last = form ? form->findChild<QLineEdit*>("control-1") : nullptr;
    if (last == nullptr || ShownWindow("Record Was Not Updated") != nullptr) return false;
    shown = last->text();
    return true;
  });
  Do("Cancel", [this] { ShownWindow("Change a Person")->close(); });
  AnswerBox("Save Record", QMessageBox::No);
  Then("closed", [this] { return ShownWindow("Change a Person") == nullptr; });
  CloseWithButton();
  RunProgram();
  EXPECT_EQ(shown, "Mine");
  // The file must hold the old last name with the other station's first name. The two checks below
  // rule out the typed name with either first name.
  EXPECT_TRUE(Stored({first.lastName, "Other"}));
  EXPECT_FALSE(Stored({"Mine", first.firstName}));
  EXPECT_FALSE(Stored({"Mine", "Other"}));
}

// Another station adds a record while the form shows one: the window's live refresh
// leaves the form's record and its watch alone (a change of that record by the other
// station is still refused), and the page is read again, with the added record, once the
// form closes.
TEST_F(EditingTest, ALiveRefreshWhileTheFormIsOpenKeepsItsRecordAndItsWatch) {
  Start(EditMode::Form);
  Person first;
  const Person added{"Mine", "Zelda"};  // next to the changed record's new place
  // Waits until 40 records are counted, so that the 41 expected at the end can come only from
  // counting again.
  Then("the window is counted", [this] { return StatusText().starts_with(std::to_string(kRecords) + " records"); });
  Do("Ctrl+Enter", [&] {
    first = Selected();
    PressKey(Table(), Qt::Key_Return, {}, Qt::ControlModifier);
  });
  Then("the form", [this] { return FocusedEntry(ShownWindow("Change a Person")) != nullptr; });
  QElapsedTimer sinceAdded;
  Do("another station adds a record", [&] {
    AsAnotherStation([&](qor::File& other, DataRecord& record) {
      qor::StoreFixed(record.LNAME, sizeof record.LNAME, qor::Utf8ToCp1252(added.lastName));
      qor::StoreFixed(record.FNAME, sizeof record.FNAME, added.firstName);
      qor::FILE_ADDf(other);
      EXPECT_EQ(qor::ERRCODE(), 0);
    });
    sinceAdded.start();
  });
  // The watcher has looked at the file at least once since.
  Then("the watcher has seen it", [&] { return sinceAdded.elapsed() > 3 * ChangeWatcher::kInterval.count(); });
  QString shownLast;
  Do("the other station changes the form's record; a new last name, Enter", [&] {
    RenameAsAnotherStation(first, "Other");
    QWidget* form = ShownWindow("Change a Person");
    auto* last = form->findChild<QLineEdit*>("control-1");
    // Read before it is replaced: it must still be the first person's name, which shows that the
    // refresh did not put another record in the form.
    shownLast = last->text();
    last->selectAll();
    QTest::keyClicks(last, "Mine");
    QTest::keyClick(last, Qt::Key_Return);
  });
  AnswerBox("Record Was Not Updated", QMessageBox::Ok);
  Then("the form again", [this] {
    return ShownWindow("Record Was Not Updated") == nullptr && ShownWindow("Change a Person") != nullptr;
  });
  // Enter is pressed again without retyping: the refusal must have left "Mine" in the entry, and
  // this second save is expected to succeed.
  Do("Enter", [this] {
    auto* last = ShownWindow("Change a Person")->findChild<QLineEdit*>("control-1");
    QTest::keyClick(last, Qt::Key_Return);
  });
  Then("saved, the form closed, the added record shown and counted", [&] {
    const std::vector<Person> rows = ShownRows();
    // The saved record joins both changes: the last name typed here and the first name the other
    // station gave it.
    return ShownWindow("Change a Person") == nullptr && Stored({"Mine", "Other"}) &&
           std::find(rows.begin(), rows.end(), added) != rows.end() &&
           StatusText().starts_with(std::to_string(kRecords + 1) + " records");
  });
  CloseWithButton();
  RunProgram();
  EXPECT_EQ(shownLast.toStdString(), first.lastName);
  EXPECT_TRUE(Stored(added));
  EXPECT_FALSE(Stored(first));
  EXPECT_EQ(StoredPeople().size(), static_cast<std::size_t>(kRecords + 1));
}

}  // namespace
}  // namespace quillet::testing

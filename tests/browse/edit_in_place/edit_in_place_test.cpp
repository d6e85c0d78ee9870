// Edit in place over a real data file: rows inserted, changed and deleted in the list
// itself, cell by cell, with the action settings deciding what leaving the row does.
#include <string>
#include <vector>

#include "platform/core/error_state.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/list_format.h"
#include "tests/browse/edit_in_place/edit_fixture.h"
#include "tests/support/engine_place.h"

namespace quillet::testing {
namespace {

namespace button = qor::button;
namespace key = qor::key;
using Strings = std::vector<std::string>;

// The last names are already in key order, so row number, first name and file position agree:
// Clark is row 2, has first name F2 and, where dates are read, day 70001 (70000 for the first
// record plus one).
const Strings kThree = {"Baker", "Clark", "Drake"};
const Strings kThreeStored = {"Baker F1", "Clark F2", "Drake F3"};

// Nothing happens while the script is written: the clicks, Type, Press and Look queue steps that
// run inside CloseAndRun. The locals they fill must therefore outlive that call, and their values
// mean something only after it.
TEST_F(EditTest, AnInsertTypedCellByCellIsSavedByEnter) {
  Open(kThree);
  Seen atStart, after;
  backend_->clickRow(kList, 1);
  backend_->pressButton(kInsert);
  Look(atStart);
  Type(1, "Adams");
  Press(key::Tab);
  Type(2, "Ann");
  Press(key::Tab);
  Type(3, "12/25/2021");
  Press(key::Enter);
  Look(after);
  CloseAndRun();
  EXPECT_EQ(atStart.rows, (Strings{"Baker", "", "Clark", "Drake"}));  // after the selected row
  EXPECT_EQ(atStart.shown, 1);
  // Stored reads by the name key, so Adams comes first here although its row was inserted below
  // Baker. The three old records keep days 70000 to 70002, which shows that the insert touched
  // none of them.
  EXPECT_EQ(Stored(true), (Strings{"Adams Ann " + std::to_string(DayOf(2021, 12, 25)), "Baker F1 70000",
                                   "Clark F2 70001", "Drake F3 70002"}));
  // The selection follows the saved record to its place in the sort order instead of staying on
  // the row number where it was typed.
  EXPECT_EQ(after.selected, "Adams");
  EXPECT_EQ(after.shown, 0);
  EXPECT_TRUE(Captions().empty());
}

// With five visible rows, eight records give a full page and three a short one. The empty string
// in `during` marks the row being inserted.
struct InsertPlaceCase {
  const char* name;
  int records;
  int selected;
  Strings during;  // the rows while the new row is edited
};

// On the last row the new row takes the selected row's place. With row 3 of 3 selected, N3 moves
// down to row 4; with row 5 of a full page selected, N5 drops out of the page, which stays at five
// rows.
TEST_F(EditTest, AnInsertedRowGoesAfterTheSelectedOneAndAFullPageLosesItsLastRow) {
  const InsertPlaceCase cases[] = {
      {"full page, last row selected", 8, 5, {"N1", "N2", "N3", "N4", ""}},
      {"full page, first row selected", 8, 1, {"N1", "", "N2", "N3", "N4"}},
      {"short page, last row selected", 3, 3, {"N1", "N2", "", "N3"}},
      {"short page, first row selected", 3, 1, {"N1", "", "N2", "N3"}},
  };
  for (const InsertPlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Gives the case its own session, browse list and data file. It has to come before Open and
    // before the first script step, because it ends the headless session and drops data_.
    StartOver();
    Strings names;
    for (int i = 1; i <= c.records; ++i) names.push_back("N" + std::to_string(i));
    Open(names);
    Seen during, after;
    backend_->clickRow(kList, c.selected).pressButton(kInsert);
    Look(during);
    Press(key::Esc);
    Look(after);
    CloseAndRun();
    EXPECT_EQ(during.rows, c.during);
    // Esc brings back the row that was pushed out: eight records show min(8, 5) = 5 rows, N1 to
    // N5, and three records show all three.
    EXPECT_EQ(after.rows, Strings(names.begin(), names.begin() + std::min(c.records, kPageRows)));
  }
}

TEST_F(EditTest, EscWhileInsertingRemovesTheRowMovesUpAndWithdrawsTheNumberedRecord) {
  Open(kThree, true);
  std::size_t storedDuring = 0;
  int selectedDuring = 0;
  Seen after;
  backend_->clickRow(kList, 2).pressButton(kInsert);
  // Looks in the middle of the edit. Stored opens a reader of its own, so a count of 3 + 1 = 4
  // means that the new record is really in the file and not just in the list.
  Check([&] {
    storedDuring = Stored().size();
    selectedDuring = browse_->CURRENTCHOICE;
  });
  Type(1, "Zed");
  Press(key::Esc);
  Look(after);
  CloseAndRun();
  EXPECT_EQ(storedDuring, 4u);  // added in advance for its number
  EXPECT_EQ(selectedDuring, 3);
  EXPECT_EQ(after.selected, "Clark");  // one row up from the new row
  EXPECT_EQ(Stored(), kThreeStored);
  EXPECT_TRUE(Captions().empty());
}

// ENTERACTION 3 asks about a changed row, as the next test shows. Here nothing is typed, so
// neither setting may bring up a question or write to the file.
TEST_F(EditTest, EnterWithoutAChangeSavesNothingAndAsksNothingWhateverEnterActionSays) {
  for (std::uint8_t enterAction : {0, 3}) {
    SCOPED_TRACE(static_cast<int>(enterAction));
    StartOver();
    Open(kThree);
    // SetupBrowse calls `configure` while the window opens, so it has to be assigned before
    // CloseAndRun; its place among the script steps does not matter.
    configure = [enterAction](BrowseList& list) { list.ENTERACTION = enterAction; };
    // Ctrl+Enter is sent to the list itself, since no editor exists yet, and starts the edit in
    // column 1. Later keys go through Press to whichever control has the focus.
    backend_->clickRow(kList, 2).key(key::CtrlEnter, 0, kList);
    Seen editing;
    Look(editing);
    Press(key::Enter);
    CloseAndRun();
    EXPECT_EQ(editing.shown, 1);
    EXPECT_TRUE(Captions().empty());
    EXPECT_EQ(Stored(), kThreeStored);
  }
}

struct AskCase {
  const char* name;
  std::vector<int> answers;
  Strings stored;
  int shownAfterAnswer;  // the column edited after the question, 0 when the edit ended
};

TEST_F(EditTest, EnterActionThreeAsksWhetherToSaveAChangedRow) {
  const AskCase cases[] = {
      {"Yes saves", {button::Yes}, {"Baker F1", "Clark Carla", "Drake F3"}, 0},
      {"No leaves the record as stored", {button::No}, kThreeStored, 0},
      {"Cancel edits on from the first column", {button::Cancel}, kThreeStored, 1},
  };
  for (const AskCase& c : cases) {
    SCOPED_TRACE(c.name);
    StartOver();
    Open(kThree);
    configure = [](BrowseList& list) { list.ENTERACTION = 3; };
    // The answer is queued ahead of the Enter that raises the question, so that it is ready when
    // the message box appears in the middle of that step.
    Answer(c.answers);
    backend_->doubleClickRow(kList, 2, 2);  // a double click edits the column clicked
    Type(2, "Carla");
    Press(key::Enter);
    Seen answered;
    Look(answered);
    // After Cancel the changed row is still being edited. Without this Esc, closing the window
    // would ask about it again and the single caption expected below would not hold.
    if (c.shownAfterAnswer != 0) Press(key::Esc);
    CloseAndRun();
    EXPECT_EQ(Captions(), Strings{"Save Record"});
    EXPECT_EQ(Stored(), c.stored);
    EXPECT_EQ(answered.shown, c.shownAfterAnswer);
  }
}

// No TABACTION is set, so this covers the default. It differs from Enter's default, which saves a
// changed row without asking, as the first test shows.
TEST_F(EditTest, TabPastTheLastColumnAsksWithTabActionZero) {
  Open(kThree);
  Answer({button::Yes});
  backend_->clickRow(kList, 1).key(key::CtrlEnter, 0, kList);
  Type(1, "Bakerly");
  std::vector<int> shown;
  // Two Tabs walk from column 1 to 2 and 3. The third stands outside the loop because it leaves
  // the row and raises the question instead of showing another editor.
  for (int tab = 0; tab < 2; ++tab) {
    Press(key::Tab);
    Check([&] { shown.push_back(ShownColumn()); });
  }
  Press(key::Tab);  // past the last column
  CloseAndRun();
  EXPECT_EQ(shown, (std::vector<int>{2, 3}));
  EXPECT_EQ(Captions(), Strings{"Save Record"});
  EXPECT_EQ(Stored(), (Strings{"Bakerly F1", "Clark F2", "Drake F3"}));
}

// Down saves Baker and opens Clark in column 2, the column being edited, not in column 1.
TEST_F(EditTest, DownWithArrowActionEightAndSixteenSavesAndEditsTheNextRowInTheSameColumn) {
  Open(kThree);
  configure = [](BrowseList& list) { list.ARROWACTION = 8 + 16; };
  backend_->doubleClickRow(kList, 1, 2);
  Type(2, "Bea");
  Press(key::Down);
  Seen editing;
  Look(editing);
  // Ends the untouched edit of Clark. Baker's new first name is already in the file by then, so
  // Esc does not take it back.
  Press(key::Esc);
  CloseAndRun();
  EXPECT_EQ(editing.selected, "Clark");
  EXPECT_EQ(editing.shown, 2);
  EXPECT_TRUE(Captions().empty());
  EXPECT_EQ(Stored(), (Strings{"Baker Bea", "Clark F2", "Drake F3"}));
}

struct ClickCase {
  const char* name;
  std::uint8_t focusLossAction;
  Strings stored;
  // Saving selects the saved record, so Bob is selected although row 3 was clicked; when the edit
  // is abandoned, the clicked Drake is selected.
  std::string selectedAfter;
};

TEST_F(EditTest, AClickMovesTheEditorInTheRowAndOnAnotherRowCompletesIt) {
  const ClickCase cases[] = {
      {"saved by default", 0, {"Baker F1", "Bob Cy", "Drake F3"}, "Bob"},
      {"abandoned", 2, kThreeStored, "Drake"},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.name);
    StartOver();
    Open(kThree);
    const std::uint8_t focusLoss = c.focusLossAction;
    configure = [focusLoss](BrowseList& list) { list.FOCUSLOSSACTION = focusLoss; };
    backend_->clickRow(kList, 2).key(key::CtrlEnter, 0, kList);
    Type(1, "Bob");
    // The third argument is the column: a click on column 2 of the edited row moves the editor
    // there and keeps "Bob" typed in column 1, which the saved case finds in the file.
    backend_->clickRow(kList, 2, 2);
    Seen inTheRow, after;
    Look(inTheRow);
    Type(2, "Cy");
    backend_->clickRow(kList, 3);
    Look(after);
    CloseAndRun();
    EXPECT_EQ(inTheRow.shown, 2);
    EXPECT_EQ(after.shown, 0);
    EXPECT_EQ(Stored(), c.stored);
    EXPECT_EQ(after.selected, c.selectedAfter);
  }
}

TEST_F(EditTest, AColumnWithoutAnEditorIsGreyedAndSkipped) {
  Open(kThree);
  // A null editor for column 2 takes that column out of the edit; columns 1 and 3 keep theirs.
  configure = [](BrowseList& list) { list.RegisterCellEditor(nullptr, 2, false); };
  std::vector<int> shown;
  std::int64_t colourDuring = 0;
  backend_->clickRow(kList, 1).key(key::CtrlEnter, 0, kList);
  Check([&] { colourDuring = qor::GetPropV(qor::prop::ColumnTextColor, kList, 2); });
  // Tab goes from column 1 to 3 and Shift+Tab from 3 back to 1, so column 2 is skipped in both
  // directions.
  for (int step : {key::Tab, key::Tab + key::Shift}) {
    Press(step);
    Check([&] { shown.push_back(ShownColumn()); });
  }
  Press(key::Esc);
  std::int64_t colourAfter = 0;
  // The grey belongs to the edit: once Esc has ended it, the property reads -1 again. Both colours
  // are read in script steps because the window must be open.
  Check([&] { colourAfter = qor::GetPropV(qor::prop::ColumnTextColor, kList, 2); });
  CloseAndRun();
  EXPECT_EQ(shown, (std::vector<int>{3, 1}));
  EXPECT_EQ(colourDuring, qor::kSystemGrayText);
  EXPECT_EQ(colourAfter, -1);
}

TEST_F(EditTest, WithNoEditableColumnTheEditDoesNotStart) {
  Open(kThree);
  configure = [](BrowseList& list) {
    for (int column = 1; column <= 3; ++column) list.RegisterCellEditor(nullptr, column, false);
  };
  // Insert must leave no empty row behind when it cannot start, so the rows are compared with the
  // untouched list. Ctrl+Enter then tries the same for a change.
  Seen afterInsert;
  backend_->clickRow(kList, 1).pressButton(kInsert);
  Look(afterInsert);
  backend_->key(key::CtrlEnter, 0, kList);
  CloseAndRun();
  EXPECT_EQ(afterInsert.rows, kThree);
  EXPECT_EQ(afterInsert.shown, 0);
  EXPECT_EQ(Stored(), kThreeStored);
}

struct CloseCase {
  const char* name;
  const char* typed;  // none: the row is left unchanged
  std::vector<int> answers;
  Strings stored;
  Strings questions;
};

// Closing the window while a row is edited asks first when the row was changed, with the
// program's settings (FOCUSLOSSACTION 0, save): Yes saves, No drops, Cancel stays in the
// row with the window open (Esc and a second close then close it); an unchanged row closes
// without a word.
TEST_F(EditTest, ClosingTheWindowAsksWhetherToSaveAChangedRow) {
  const CloseCase cases[] = {
      {"Yes saves", "Bo", {button::Yes}, {"Baker Bo", "Clark F2", "Drake F3"}, {"Save Record"}},
      {"No drops", "Bo", {button::No}, kThreeStored, {"Save Record"}},
      {"Cancel stays", "Bo", {button::Cancel}, kThreeStored, {"Save Record"}},
      {"unchanged closes silently", nullptr, {}, kThreeStored, {}},
  };
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(c.name);
    StartOver();
    Open(kThree);
    Answer(c.answers);
    backend_->doubleClickRow(kList, 1, 2);
    if (c.typed != nullptr) Type(2, c.typed);
    backend_->closeBox();
    // The Cancel case needs a longer script: the first close is refused, so the row is inspected,
    // Esc drops the change, and a second close ends the window without a further question.
    const bool stays = c.answers == std::vector<int>{button::Cancel};
    int shown = 0;
    std::string typed;
    if (stays) {
      Check([&] {
        shown = ShownColumn();
        typed = RowFirstName(1);
      });
      Press(key::Esc);
      backend_->closeBox();
    }
    // Run is used instead of CloseAndRun because the script already holds its closing step;
    // CloseAndRun would add one more.
    EXPECT_EQ(Run(), ResponseCode::Cancelled);
    // Proves that the window closed at the intended step. Had Cancel let the first close through,
    // the check, the Esc and the second close would still be pending.
    EXPECT_EQ(backend_->pendingSteps(), 0u);
    EXPECT_EQ(Stored(), c.stored);
    EXPECT_EQ(Captions(), c.questions);
    if (stays) {
      EXPECT_NE(shown, 0);
      EXPECT_EQ(typed, "Bo");
    }
  }
}

TEST_F(EditTest, ADeleteIsConfirmedAndDoneWithoutEditing) {
  Open(kThree);
  // The answers are used in order: No goes to the Delete key and Yes to the Delete button, so one
  // run covers both ways to delete and both outcomes.
  Answer({button::No, button::Yes});
  backend_->clickRow(kList, 2).key(key::Delete, 0, kList);
  Strings afterNo;
  Check([&] { afterNo = Stored(); });
  backend_->pressButton(kDelete);
  Seen afterYes;
  Look(afterYes);
  CloseAndRun();
  EXPECT_EQ(afterNo, kThreeStored);
  EXPECT_EQ(Stored(), (Strings{"Baker F1", "Drake F3"}));
  EXPECT_EQ(afterYes.rows, (Strings{"Baker", "Drake"}));
  EXPECT_EQ(Captions(), (Strings{"Confirm Delete", "Confirm Delete"}));
}

TEST_F(EditTest, ADateThatIsNoDateKeepsTheEditorInItsCellAndIsNeverStored) {
  Open(kThree);
  backend_->doubleClickRow(kList, 1, 3);
  // February has no day 30, so Enter can neither complete the cell nor save the row. The corrected
  // date typed later goes into the same editor.
  Type(3, "02/30/2021");
  Press(key::Enter);
  int shown = 0;
  std::string kept;
  Check([&] {
    shown = ShownColumn();
    kept = qor::GetPropS(qor::prop::Text, Editor(3));
  });
  Type(3, "2/28/2021");
  Press(key::Enter);
  CloseAndRun();
  EXPECT_EQ(shown, 3);
  EXPECT_EQ(kept, "02/30/2021");  // the typed text stays, for correction
  EXPECT_EQ(Captions(), Strings{"Invalid Entry"});
  EXPECT_EQ(Stored(true)[0], "Baker F1 " + std::to_string(DayOf(2021, 2, 28)));
}

// Another station changes, or holds, the record being edited: the save is refused, the
// person is told, stays in the row with what was typed, and the file keeps the other
// station's version.
TEST_F(EditTest, ARecordChangedByAnotherStationMeanwhileIsNotOverwritten) {
  Open(kThree);
  // Declared outside the step that creates it, so that the other station stays open until the
  // window has closed.
  std::unique_ptr<OtherStation> other;
  backend_->doubleClickRow(kList, 2, 2);
  // The rename has to come after the double click: the edit then holds the record as it was
  // before, and the save finds a different one in the file. Rename changes the first name, so
  // Clark stays in row 2.
  Check([&] {
    other = std::make_unique<OtherStation>(data_->file->name());
    ASSERT_TRUE(other->Rename("Clark", "Other"));
  });
  Type(2, "Mine");
  Press(key::Enter);
  std::string typed;
  int shown = 0;
  Check([&] {
    typed = RowFirstName(2);
    shown = ShownColumn();
  });
  Press(key::Esc);
  CloseAndRun();
  other.reset();
  EXPECT_EQ(Captions(), Strings{"Record Was Not Updated"});
  EXPECT_EQ(typed, "Mine");
  EXPECT_EQ(shown, 1);  // editing the row again from its first column
  EXPECT_EQ(Stored(), (Strings{"Baker F1", "Clark Other", "Drake F3"}));
}

// Another station renames a record this list shows: a change of its date starts from
// the record as it now is, so the save keeps the new name; when the station renames it
// again during the edit, the save is refused with both names in the message, the row
// shows the new name beside the date typed, and Enter again saves the date alone.
class TwoStationsEditTest : public EditTest, public ::testing::WithParamInterface<qor::testing::Engine> {
 protected:
  // Puts the data file in the place of the engine under test. StartOver comes through here as
  // well, so fileName_ is set before each Open, where Declaration reads it.
  void SetUp() override {
    EditTest::SetUp();
    fileName_ = place_.file("Data.kvd");
  }
  qor::testing::Place place_{GetParam()};
};

TEST_P(TwoStationsEditTest, AChangeOfAnotherFieldKeepsWhatAnotherStationSaved) {
  Open(kThree);
  std::unique_ptr<OtherStation> other;
  // This rename comes before the edit starts, while the list still shows F2. The first save must
  // therefore write "Other" with the new date, not the older name from the row.
  Check([&] {
    other = std::make_unique<OtherStation>(data_->file->name());
    ASSERT_TRUE(other->Rename("Clark", "Other"));
  });
  backend_->doubleClickRow(kList, 2, 3);
  Type(3, "2/28/2021");
  Press(key::Enter);
  Strings afterFirst;
  Check([&] { afterFirst = Stored(true); });
  backend_->doubleClickRow(kList, 2, 3);
  // This time the rename falls inside the edit, so the first Enter is refused. The file then has
  // "Again" with the February date, and the second Enter adds the March date to it.
  Check([&] { ASSERT_TRUE(other->Rename("Clark", "Again")); });
  Type(3, "3/1/2021");
  Press(key::Enter);
  Strings afterRefusal;
  std::string shownName;
  Check([&] {
    afterRefusal = Stored(true);
    shownName = RowFirstName(2);
  });
  Press(key::Enter);
  CloseAndRun();
  other.reset();
  const std::string feb28 = std::to_string(DayOf(2021, 2, 28)), mar1 = std::to_string(DayOf(2021, 3, 1));
  // The sizes are asserted, not just expected, because the lines below index the second record and
  // would read past the end of a shorter list.
  ASSERT_EQ(afterFirst.size(), 3u);
  ASSERT_EQ(afterRefusal.size(), 3u);
  EXPECT_EQ(afterFirst[1], "Clark Other " + feb28);
  EXPECT_EQ(afterRefusal[1], "Clark Again " + feb28);
  EXPECT_EQ(shownName, "Again");
  EXPECT_EQ(Stored(true)[1], "Clark Again " + mar1);
  // Stops the test when no message was shown, since front() below needs at least one box.
  ASSERT_EQ(Captions(), Strings{"Record Was Not Updated"});
  const std::string text = backend_->messageBoxes().front().request.text;
  EXPECT_NE(text.find("FNAME: \"Again\" (saved by the other station), \"Other\" (here)"), std::string::npos) << text;
  EXPECT_NE(text.find("LA_DATE: \"02/28/2021\" (saved by the other station), \"03/01/2021\" (here)"), std::string::npos)
      << text;
}

// Another station deletes a record just as a change of it starts, in the list or in a
// form: the change does not start, the person is told why, and the row leaves the list.
TEST_P(TwoStationsEditTest, AChangeOfARecordAnotherStationDeletedSaysSoAndStartsNothing) {
  struct Case {
    const char* name;
    std::int32_t askProcedure;
    // Queues the steps that try to start the change. The lambdas capture `this` and look up
    // backend_ when called, so they reach the session that StartOver has just set up.
    std::function<void()> start;
  };
  const Case cases[] = {
      {"double click", 0, [this] { backend_->doubleClickRow(kList, 2, 2); }},
      {"Ctrl+Enter", 0, [this] { backend_->clickRow(kList, 2).key(key::CtrlEnter, 0, kList); }},
      {"Change in a form", 1, [this] { backend_->clickRow(kList, 2).pressButton(kChange); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartOver();
    Open(kThree);
    configure = [&c](BrowseList& list) { list.ASKPROCEDURE = c.askProcedure; };
    // The deletion is the first step of the script, after the list has loaded. Clark is still
    // shown in row 2 when the change is tried, although the record is gone.
    Check([&] {
      OtherStation other(data_->file->name());
      ASSERT_TRUE(other.Delete("Clark"));
    });
    c.start();
    Seen started;
    Look(started);
    CloseAndRun();
    EXPECT_EQ(Captions(), Strings{"Record Was Deleted"});
    EXPECT_EQ(started.rows, (Strings{"Baker", "Drake"}));
    EXPECT_EQ(started.shown, 0);
    // Matters for the case with ASKPROCEDURE 1: the deletion is noticed before ExecuteOther is
    // called, so no form is counted.
    EXPECT_EQ(window_->formsOpened, 0);
    EXPECT_EQ(Stored(), (Strings{"Baker F1", "Drake F3"}));
  }
}

ON_BOTH_ENGINES(TwoStationsEditTest);

TEST_F(EditTest, ARecordHeldByAnotherStationIsNotOverwritten) {
  Open(kThree);
  DataRecord held{};
  qor::File holder(data_->file->declaration(), &held);
  qor::FILE_OPEN(holder, qor::OpenMode::ReadWriteShared);
  // The key value goes into the buffer first, since the positioning on the name key below takes
  // its start from it; the read that follows then returns Clark.
  qor::StoreFixed(held.LNAME, sizeof held.LNAME, "Clark");
  qor::FILE_SETkk(holder.key(1), holder.key(1));
  // The hold is requested before the read, so that FILE_NEXT fetches Clark as a held record.
  qor::FILE_HOLDf(holder);
  qor::FILE_NEXT(holder);
  ASSERT_EQ(qor::ERRCODE(), 0);
  backend_->doubleClickRow(kList, 2, 2);
  Type(2, "Mine");
  Press(key::Enter);
  std::string typed;
  Check([&] { typed = RowFirstName(2); });
  Press(key::Esc);
  CloseAndRun();
  // Closed after the run, so the record stays held for the whole edit, including the Enter that
  // tries to save it.
  qor::FILE_CLOSE(holder);
  // A held record has a caption of its own, which differs in its capitals from the one for a
  // changed record; the comparison is exact.
  EXPECT_EQ(Captions(), Strings{"Record was not updated"});
  EXPECT_EQ(typed, "Mine");
  EXPECT_EQ(Stored(), kThreeStored);
}

}  // namespace
}  // namespace quillet::testing

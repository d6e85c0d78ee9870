// The browse list's answers to the person's input on its list box: right clicks, double
// clicks, the alert keys and the buttons that act on the selected row.
#include "browse_fixture.h"

namespace quillet::testing {
namespace {

// Drives the list box with scripted input and checks what reaches the update and print procedures,
// the in-place edits and the popup. Each test sets its options and opens the data first, queues
// the input, and only then calls Run, which builds the window from those options and plays the
// script in order. State between two inputs has to be copied out inside a Check step, while the
// assertions wait until Run has returned. With askProcedure set, update requests show up in calls;
// without it they show up in the list's edits. The names here are already in key order, so row 3
// is "Brown".
const std::vector<std::string> kFour = {"Adams", "Baker", "Brown", "Dixon"};

// The number the popup gives for the entry captioned `caption`; 0 when there is none.
int EntryNumber(const qor::PopupRecord& popup, std::string_view caption) {
  // The comparison is exact, ampersand included: "&Change" is found where "Change" would give 0.
  for (const auto& entry : popup.request.entries)
    if (entry.caption == caption) return entry.number;
  return 0;
}

class ListInputTest : public BrowseEventsTest {};

TEST_F(ListInputTest, RightClickOnARowSelectsItThenOpensThePopupForIt) {
  options.askProcedure = kUpdateProcedure;
  Open(kFour);
  backend_->answerPopup(2);  // Change (the first item is Insert)
  std::string selected;
  // The list starts on row 1, so ending on "Brown" shows that the right click itself moved the
  // selection.
  backend_->rightClickRow(kList, 3);
  Check([&] { selected = SelectedName(); });
  CloseWindow();
  Run();
  EXPECT_EQ(selected, "Brown");
  const auto popups = backend_->popups();
  // An ASSERT, because popups[0] is read next and must exist.
  ASSERT_EQ(popups.size(), 1u);
  EXPECT_EQ(EntryNumber(popups[0], "&Change"), 2);
  // The chosen item pressed Change, with the clicked row in the record buffer.
  EXPECT_EQ(calls, (std::vector<ProcedureCall>{{kUpdateProcedure, RequestCode::Change, "Brown"}}));
}

TEST_F(ListInputTest, RightClickBelowTheLastRowKeepsTheSelectionAndOpensThePopupOnce) {
  Open({"Adams", "Baker", "Brown"});
  std::string selected;
  std::size_t popupsAfterClick = 0;
  backend_->clickRow(kList, 2);
  // Three records leave two of the five visible rows blank; row 0 is the script's way of clicking
  // there. The earlier click on row 2 makes a kept selection differ from the starting row.
  backend_->rightClickRow(kList, 0);
  Check([&] {
    selected = SelectedName();
    popupsAfterClick = backend_->popups().size();
  });
  // Later selections that no key caused do not bring the dismissed menu back.
  backend_->wheel(kList, -1);
  backend_->dragThumb(kList, 100);
  CloseWindow();
  Run();
  EXPECT_EQ(selected, "Baker");
  EXPECT_EQ(popupsAfterClick, 1u);
  EXPECT_EQ(backend_->popups().size(), 1u);
}

TEST_F(ListInputTest, DoubleClickInASelectingWindowSelectsTheRowAndCloses) {
  options.request = RequestCode::Select;
  Open(kFour);
  backend_->doubleClickRow(kList, 2);
  // No close box: the double click must close the window.
  EXPECT_EQ(Run(), ResponseCode::Completed);
  EXPECT_EQ(RecordName(), "Baker");
  // Both records must stay empty: an update would land in calls or in edits, depending on
  // askProcedure.
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(browse_->edits.empty());
}

struct DoubleClickCase {
  bool changeButton;
  std::vector<ProcedureCall> expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of DoubleClickCase.
void PrintTo(const DoubleClickCase& c, std::ostream* os) { *os << (c.changeButton ? "with Change" : "without Change"); }

class DoubleClickTest : public BrowseEventsTest, public ::testing::WithParamInterface<DoubleClickCase> {};

TEST_P(DoubleClickTest, DoubleClickInAWindowThatIsNotSelectingPressesChange) {
  // When false, SetupBrowse leaves CHANGECONTROL at 0, so the double click has no button to press
  // and calls stays empty.
  options.change = GetParam().changeButton;
  options.askProcedure = kUpdateProcedure;
  Open(kFour);
  backend_->doubleClickRow(kList, 3);
  CloseWindow();
  Run();
  EXPECT_EQ(calls, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(ChangeButton, DoubleClickTest,
                         ::testing::Values(DoubleClickCase{true, {{kUpdateProcedure, RequestCode::Change, "Brown"}}},
                                           DoubleClickCase{false, {}}));

TEST_F(ListInputTest, OnAnEmptyListOnlyInsertIsPressed) {
  options.askProcedure = kUpdateProcedure;
  Open({});
  // Insert goes last so that the other two keys meet an untouched empty list; a call from either
  // would stand ahead of the expected one.
  for (int code : {qor::key::Delete, qor::key::CtrlEnter, qor::key::Insert}) backend_->key(code, 0, kList);
  CloseWindow();
  Run();
  EXPECT_EQ(calls, (std::vector<ProcedureCall>{{kUpdateProcedure, RequestCode::Insert, ""}}));
}

struct KeyCase {
  int key;
  bool buttonSet;
  std::vector<RequestCode> expected;  // edits in place started
};

void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << "key " << c.key << (c.buttonSet ? " with button" : " without button");
}

class ListKeyTest : public BrowseEventsTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ListKeyTest, KeysPressTheListsButtons) {
  const KeyCase& c = GetParam();
  // One flag switches all three buttons, and askProcedure stays 0, so a pressed button ends in
  // EditRowInPlace, which notes the request and answers Cancelled. The rows therefore never
  // change.
  options.insert = options.del = options.change = c.buttonSet;
  Open(kFour);
  backend_->clickRow(kList, 2);
  backend_->key(c.key, 0, kList);
  CloseWindow();
  Run();
  EXPECT_EQ(browse_->edits, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Keys, ListKeyTest,
                         ::testing::Values(KeyCase{qor::key::Insert, true, {RequestCode::Insert}},
                                           KeyCase{qor::key::Delete, true, {RequestCode::Delete}},
                                           KeyCase{qor::key::CtrlEnter, true, {RequestCode::Change}},
                                           KeyCase{qor::key::Insert, false, {}}, KeyCase{qor::key::Delete, false, {}},
                                           KeyCase{qor::key::CtrlEnter, false, {}}));

TEST_F(ListInputTest, SelectButtonClosesWithTheSelectedRecordInTheBuffer) {
  options.request = RequestCode::Select;
  Open(kFour);
  backend_->clickRow(kList, 4);
  // No close box is scripted, so Run can return Completed only through this button.
  backend_->pressButton(kSelect);
  EXPECT_EQ(Run(), ResponseCode::Completed);
  EXPECT_EQ(RecordName(), "Dixon");
}

TEST_F(ListInputTest, PrintButtonRereadsTheSelectedRecordAndRunsThePrintProcedure) {
  options.print = true;
  Open(kFour);
  backend_->clickRow(kList, 3);
  // Whatever the buffer held, the print procedure sees the selected row's record.
  Check([&] { qor::StoreFixed(record_.LNAME, sizeof record_.LNAME, "Scribble"); });
  // RunProcedure notes the buffer's last name at the moment of the call, so without a fresh read
  // the test would see "Scribble".
  backend_->pressButton(kPrint);
  CloseWindow();
  Run();
  EXPECT_EQ(calls, (std::vector<ProcedureCall>{{kPrintProcedure, RequestCode::Print, "Brown"}}));
}

TEST_F(ListInputTest, UpdateButtonsRedrawTheListsThenStartTheirRequest) {
  options.askProcedure = kUpdateProcedure;
  Open(kFour);
  int redrawsBefore = 0;
  // Counted once the window is running, which keeps redraws made during set-up out of the
  // difference.
  Check([&] { redrawsBefore = window_->redraws; });
  backend_->clickRow(kList, 2);
  for (qor::ControlId button : {kInsert, kChange, kDelete}) backend_->pressButton(button);
  CloseWindow();
  Run();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].request, RequestCode::Insert);
  EXPECT_EQ(calls[0].lastName, "");  // primed as a new record
  // The default procedure cancels the insert, after which Change must find row 2's record in the
  // buffer again, not the blank one.
  EXPECT_EQ(calls[1], (ProcedureCall{kUpdateProcedure, RequestCode::Change, "Baker"}));
  EXPECT_EQ(calls[2], (ProcedureCall{kUpdateProcedure, RequestCode::Delete, "Baker"}));
  // A lower bound, one redraw for each button; further redraws are allowed.
  EXPECT_GE(window_->redraws - redrawsBefore, 3);
}

TEST_F(ListInputTest, ToolboxButtonOpensTheToolboxWithoutItsOwnItem) {
  Open(kFour);
  bool running = false;
  std::string title;
  std::vector<std::string> onToolbox;
  backend_->pressButton(kToolbox);
  Check([&] {
    // The toolbox window may not exist yet when this step starts, so it is polled for at most 200
    // times 5 ms, about one second.
    for (int tries = 0; tries < 200 && !browse_->POPUP->ToolboxWindow(); ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    running = browse_->POPUP->ToolboxRunning();
    // Control 0 with the toolbox's window number reads that window's own title instead of the
    // browse window's.
    title = qor::GetPropS(qor::prop::Text, 0, 0, browse_->POPUP->ToolboxWindow().number);
    for (const PopupItem& item : browse_->POPUP->Items())
      if (item.ONTOOLBOX) onToolbox.emplace_back(item.NAME.view());
  });
  CloseWindow();
  Run();
  EXPECT_TRUE(running);
  EXPECT_EQ(title, "Browse Actions");
  // Select is absent too, although its button is on by default; this window runs with no request.
  EXPECT_EQ(onToolbox, (std::vector<std::string>{"Insert", "Change", "Delete"}));
}

}  // namespace
}  // namespace quillet::testing

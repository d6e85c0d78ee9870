// The browse list's part of its window: the buttons enabled and disabled with the rows,
// the Select button, the scroll bar and its thumb, the keys and popup items armed when
// the window opens, query by example and the repeated update requests.
#include "browse/browse_query.h"
#include "browse_fixture.h"

namespace quillet::testing {
namespace {

// Builds names that sort in the order they are made: the first letter after "Name" moves on once
// per 26 names, the second with each name. Index 0 gives NameAA, 25 NameAZ, 26 NameBA and 29
// NameBD. The letters stay within A to Z up to 676 names; a larger count would run past Z in the
// first letter.
std::vector<std::string> Names(int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i)
    names.push_back(std::string("Name") + static_cast<char>('A' + i / 26) + static_cast<char>('A' + i % 26));
  return names;
}

class WindowUpdateTest : public BrowseEventsTest {
 protected:
  // A button's properties as read at one moment. The -1 defaults match no expected value, so a
  // button that was not read fails the comparisons instead of passing as 0.
  struct ButtonState {
    std::int64_t disabled = -1;
    std::int64_t visible = -1;
    std::int64_t isDefault = -1;
  };
  ButtonState Button(qor::ControlId button) const {
    return {Property(qor::prop::Disabled, button), Property(qor::prop::Visible, button),
            Property(qor::prop::DefaultButton, button)};
  }
};

// One combination of list contents and request, with the property values expected from it. The
// last four fields are compared directly with what the window reports, hence their integer type.
struct ButtonsCase {
  bool rows;
  bool selecting;
  std::uint8_t hideSelect;
  std::int64_t rowButtonsDisabled;  // Change, Delete, Print
  std::int64_t selectDisabled;
  std::int64_t selectVisible;
  std::int64_t selectDefault;
};

// GoogleTest finds this overload through the parameter's type and uses it to describe a failing
// case, so it has to stay in the same namespace as the struct.
void PrintTo(const ButtonsCase& c, std::ostream* os) {
  *os << (c.rows ? "rows" : "empty") << (c.selecting ? " selecting" : "") << (c.hideSelect ? " hide-select" : "");
}

class ButtonsTest : public WindowUpdateTest, public ::testing::WithParamInterface<ButtonsCase> {};

TEST_P(ButtonsTest, ButtonsFollowTheRowsAndTheRequest) {
  const ButtonsCase& c = GetParam();
  options.print = true;
  options.hideSelect = c.hideSelect;
  options.request = c.selecting ? RequestCode::Select : RequestCode::None;
  Open(c.rows ? std::vector<std::string>{"Adams", "Baker"} : std::vector<std::string>{});
  // The states are copied out inside the Check callback and compared after Run() has returned, so
  // the assertions do not depend on the window still being open.
  std::map<qor::ControlId, ButtonState> seen;
  Check([&] {
    for (qor::ControlId button : {kInsert, kChange, kDelete, kPrint, kSelect}) seen[button] = Button(button);
  });
  CloseWindow();
  Run();
  EXPECT_EQ(seen[kInsert].disabled, 0);  // Insert is never disabled by the list
  for (qor::ControlId button : {kChange, kDelete, kPrint})
    EXPECT_EQ(seen[button].disabled, c.rowButtonsDisabled) << button;
  EXPECT_EQ(seen[kSelect].disabled, c.selectDisabled);
  EXPECT_EQ(seen[kSelect].visible, c.selectVisible);
  EXPECT_EQ(seen[kSelect].isDefault, c.selectDefault);
}

// Select becomes the default button when a selection is asked for and there are rows to select. An
// empty list leaves it visible but disabled. Without a selection request, hideSelect decides
// between hidden and disabled (third case) and visible, enabled but not default (fourth).
INSTANTIATE_TEST_SUITE_P(Rows, ButtonsTest,
                         ::testing::Values(
                             // rows selecting hide | Change.. Select: disabled visible default
                             ButtonsCase{true, true, 0, 0, 0, 1, 1}, ButtonsCase{false, true, 0, 1, 1, 1, 0},
                             ButtonsCase{true, false, 1, 0, 1, 0, 0}, ButtonsCase{true, false, 0, 0, 0, 1, 0}));

struct ScrollBarCase {
  std::string resource;
  int records;
  std::int64_t shown;
};

void PrintTo(const ScrollBarCase& c, std::ostream* os) { *os << c.resource << " " << c.records << " records"; }

class ScrollBarTest : public WindowUpdateTest, public ::testing::WithParamInterface<ScrollBarCase> {};

TEST_P(ScrollBarTest, ScrollBarIsShownOnlyForAFullListDesignedWithOne) {
  const ScrollBarCase& c = GetParam();
  options.resource = c.resource;
  Open(Names(c.records));
  // Neither 0 nor 1, so the test fails if the property was not read.
  std::int64_t shown = -1;
  Check([&] { shown = ListProperty(qor::prop::VScroll); });
  CloseWindow();
  Run();
  EXPECT_EQ(shown, c.shown);
  // HASTHUMB follows the design of the list box and not the number of records: it is expected to
  // be 1 even for the empty list, whose scroll bar is hidden.
  EXPECT_EQ(browse_->HASTHUMB, c.resource == kResource ? 1 : 0);
}

// The limit is a full page: exactly kPageRows records already show the bar, three do not. The last
// case has plenty of records but a list designed without a scroll bar.
INSTANTIATE_TEST_SUITE_P(Lists, ScrollBarTest,
                         ::testing::Values(ScrollBarCase{kResource, 0, 0}, ScrollBarCase{kResource, 3, 0},
                                           ScrollBarCase{kResource, kPageRows, 1}, ScrollBarCase{kResource, 20, 1},
                                           ScrollBarCase{kPlainResource, 20, 0}));

// Without a thumb object the position has three values: 50 in between, 100 after a move ran past
// the last record, 0 after one ran past the first. Landing on an end record with a full page still
// gives 50, so End and Down are noted separately, as are Home and Up.
TEST_F(WindowUpdateTest, ThumbWithoutThumbObjectShowsTheEndsTheListRanInto) {
  Open(Names(30));
  std::vector<std::int64_t> positions;
  const auto note = [&] { Check([&] { positions.push_back(ListProperty(qor::prop::ThumbPosition)); }); };
  backend_->key(qor::key::End, 0, kList);  // a full page: no end reached
  note();
  backend_->key(qor::key::Down, 0, kList);  // past the last record
  note();
  backend_->key(qor::key::Home, 0, kList);
  note();
  backend_->key(qor::key::Up, 0, kList);  // before the first record
  note();
  CloseWindow();
  Run();
  EXPECT_EQ(positions, (std::vector<std::int64_t>{50, 100, 50, 0}));
}

// With a computed thumb the position comes from the selected name, so reaching the last record
// with End gives 100 at once, where the list without a thumb object stays at 50.
TEST_F(WindowUpdateTest, ThumbObjectPlacesTheThumbByTheSelectedValue) {
  options.thumbMode = ThumbLookup::Computed;
  std::vector<std::string> names;
  for (char c = 'A'; c <= 'Z'; ++c) names.push_back(std::string(1, c) + "ppleton");
  Open(names);
  std::vector<std::int64_t> positions;
  std::int64_t expectedMiddle = 0;
  Check([&] { positions.push_back(ListProperty(qor::prop::ThumbPosition)); });
  backend_->typeChar('m', kList);
  Check([&] {
    positions.push_back(ListProperty(qor::prop::ThumbPosition));
    // Computed here, while the record buffer holds the row selected by typing "m" and the thumb
    // has the bounds of this list; the same call elsewhere could see another record.
    expectedMiddle = thumb.PercentFor(qor::FieldRef::Of(record_.LNAME));
  });
  backend_->key(qor::key::End, 0, kList);
  Check([&] { positions.push_back(ListProperty(qor::prop::ThumbPosition)); });
  CloseWindow();
  Run();
  // Stops the test here if a position is missing, as the indexing below would then read past the
  // end of the vector.
  ASSERT_EQ(positions.size(), 3u);
  EXPECT_EQ(positions[0], 1);
  EXPECT_EQ(positions[1], expectedMiddle);
  // Comparing with the thumb's own answer would not notice a wrong formula, so the value is also
  // held to a plausible range: M is the 13th of 26 initials, 12 of 25 steps from A, or about 48.
  EXPECT_GT(positions[1], 40);
  EXPECT_LT(positions[1], 55);
  EXPECT_EQ(positions[2], 100);
}

struct ArmCase {
  bool insert;
  bool selecting;
  bool toolbox;
  std::vector<std::string> items;
};

void PrintTo(const ArmCase& c, std::ostream* os) {
  *os << (c.insert ? "insert" : "no-insert") << (c.selecting ? " selecting" : "") << (c.toolbox ? " toolbox" : "");
}

class ArmKeysTest : public WindowUpdateTest, public ::testing::WithParamInterface<ArmCase> {};

TEST_P(ArmKeysTest, KeysAndPopupItemsMirrorTheButtons) {
  const ArmCase& c = GetParam();
  options.insert = c.insert;
  options.toolbox = c.toolbox;
  options.print = options.query = true;
  options.request = c.selecting ? RequestCode::Select : RequestCode::None;
  Open({"Adams"});
  std::map<int, std::int64_t> slots;
  std::vector<PopupItem> items;
  Check([&] {
    for (int slot : {249, 252, 253, 254, 255}) slots[slot] = ListProperty(qor::prop::AlertKey, slot);
    items = browse_->POPUP->Items();
  });
  CloseWindow();
  Run();
  EXPECT_EQ(slots[252], qor::key::MouseDouble);
  EXPECT_EQ(slots[249], qor::key::MouseRightUp);
  // The slot for the Insert key stays empty when the list has no insert button; the other slots
  // checked here are the same in both cases.
  EXPECT_EQ(slots[255], c.insert ? qor::key::Insert : 0);
  EXPECT_EQ(slots[253], qor::key::CtrlEnter);
  EXPECT_EQ(slots[254], qor::key::Delete);

  std::vector<std::string> names;
  for (const PopupItem& item : items) {
    names.emplace_back(item.NAME.view());
    const bool isToolbox = names.back() == "Toolbox";
    // Items that do not mirror a button are skipped. Among the rest, the Toolbox item itself is
    // the one not offered on the toolbox, and this holds whether or not the toolbox option is set.
    if (item.MIMICMODE == kMirrorsButton) {
      EXPECT_EQ(item.ONTOOLBOX, isToolbox ? 0 : 1) << names.back();
    }
  }
  EXPECT_EQ(names, c.items);
}

// The expected lists check order as well as presence: Select comes last when selecting, and the
// separator and Toolbox follow the button items when there is a toolbox.
INSTANTIATE_TEST_SUITE_P(
    Buttons, ArmKeysTest,
    ::testing::Values(
        ArmCase{true, false, true, {"Insert", "Change", "Delete", "Print", "Query", "Separator", "Toolbox"}},
        ArmCase{false, true, false, {"Change", "Delete", "Print", "Query", "Select"}}));

// A query object that answers a fixed filter.
class FixedQuery : public BrowseQuery {
 public:
  explicit FixedQuery(std::string filter) : filter_(std::move(filter)) {}
  // Records the mode of each request and returns the preset answer: 1 accepts the query, 0 stands
  // for one left unanswered.
  std::uint8_t Ask(std::uint8_t mode) override {
    asked.push_back(mode);
    return answer;
  }
  std::string BuildFilterText() override { return filter_; }
  // Counts the call without deleting anything, because the tests keep the object on their own
  // stack.
  void Release() override { ++released; }
  std::vector<std::uint8_t> asked;
  std::uint8_t answer = 1;
  int released = 0;

 private:
  std::string filter_;
};

class QueryTest : public WindowUpdateTest, public ::testing::WithParamInterface<bool> {};

// The list has two sort orders and the second is current. A query that is not shared filters that
// one alone; a shared one filters both.
TEST_P(QueryTest, ExampleQueryFiltersTheCurrentOrEveryOrder) {
  const bool shared = GetParam();
  FixedQuery query("SUB(UPPER(DAT:LNAME),1,1) = 'B'");
  options.query = true;
  configure = [&](EventsBrowse& list) {
    list.QUERY = &query;
    list.QUERYSHARED = shared ? 1 : 0;
    list.DefineSortOrder(nullptr, &file_->key(1));  // a second order, current from now on
  };
  Open({"Adams", "Baker", "Brown", "Dixon"});
  std::vector<std::string> rows;
  std::vector<bool> filtered;
  backend_->pressButton(kQuery);
  Check([&] {
    rows = Rows();
    // Selecting an order to look at its filter changes the current one, so its position is saved
    // first and selected again after the loop.
    const auto current = static_cast<std::uint8_t>(qor::POINTERqueue(*browse_->SORT));
    for (std::uint8_t order : {1, 2}) {
      browse_->SelectSortOrder(order);
      filtered.push_back(browse_->ComposedFilterText().find("'B'") != std::string::npos);
    }
    browse_->SelectSortOrder(current);
  });
  CloseWindow();
  Run();
  EXPECT_EQ(query.asked, std::vector<std::uint8_t>{1});
  EXPECT_EQ(rows, (std::vector<std::string>{"Baker", "Brown"}));
  // The first entry belongs to the order that is not current, so it has the filter just when the
  // query is shared; the second is filtered in both cases.
  EXPECT_EQ(filtered, (std::vector<bool>{shared, true}));
  EXPECT_EQ(query.released, 1);
}

INSTANTIATE_TEST_SUITE_P(Shared, QueryTest, ::testing::Bool());

TEST_F(WindowUpdateTest, ListEventNineAsksForAQueryAndAnUnansweredOneChangesNothing) {
  // This filter would leave Dixon alone if it were applied, so seeing both rows shows that the
  // answer 0 kept it out.
  FixedQuery query("UPPER(DAT:LNAME) = 'DIXON'");
  query.answer = 0;
  configure = [&](EventsBrowse& list) { list.QUERY = &query; };
  Open({"Adams", "Dixon"});
  std::vector<std::string> rows;
  // Posting and reading are separate steps, so that the posted event can be handled before the
  // rows are read.
  Check([] { qor::POST(qor::event::ListEvent9, kList); });
  Check([&] { rows = Rows(); });
  CloseWindow();
  Run();
  EXPECT_EQ(query.asked, std::vector<std::uint8_t>{1});
  EXPECT_EQ(rows, (std::vector<std::string>{"Adams", "Dixon"}));
}

struct NavigationCase {
  std::int32_t navigation;  // left by the first run of the update procedure
  ProcedureCall second;     // what the procedure is asked to do next
};

void PrintTo(const NavigationCase& c, std::ostream* os) { *os << "navigation " << c.navigation; }

class RepeatedRequestTest : public WindowUpdateTest, public ::testing::WithParamInterface<NavigationCase> {};

TEST_P(RepeatedRequestTest, UpdateProcedureRunsAgainWhileANavigationRequestIsPending) {
  options.askProcedure = kUpdateProcedure;
  procedure = [this](const ProcedureCall&) {
    // The call has already been added to calls when this runs, so size 1 means the first run.
    // Later runs leave no navigation request, which ends the repetition; leaving one every time
    // would keep the procedure running.
    navigationRequest = calls.size() == 1 ? GetParam().navigation : navigation::None;
    return ResponseCode::Completed;
  };
  Open({"Adams", "Baker", "Brown", "Dixon"});
  // A value different from the expected Completed, so a request that was not made cannot pass.
  ResponseCode answer = ResponseCode::NotSet;
  backend_->clickRow(kList, 2);
  Check([&] {
    // As the Change button does: the selected record is re-read (and so made the file's
    // current record) before the request.
    window_->RedrawBrowses();
    answer = browse_->RequestRecordAction(RequestCode::Change);
  });
  CloseWindow();
  Run();
  // Exactly two runs: the first for the clicked row 2, Baker, the second for the record the
  // navigation led to.
  EXPECT_EQ(calls, (std::vector<ProcedureCall>{{kUpdateProcedure, RequestCode::Change, "Baker"}, GetParam().second}));
  EXPECT_EQ(answer, ResponseCode::Completed);
  EXPECT_EQ(navigationRequest, navigation::None);
}

// From Baker, Next leads to Brown and Previous to Adams, both still as a change. InsertAnother
// turns the change into an insert with an empty last name.
INSTANTIATE_TEST_SUITE_P(
    Navigation, RepeatedRequestTest,
    ::testing::Values(NavigationCase{navigation::Next, {kUpdateProcedure, RequestCode::Change, "Brown"}},
                      NavigationCase{navigation::Previous, {kUpdateProcedure, RequestCode::Change, "Adams"}},
                      NavigationCase{navigation::InsertAnother, {kUpdateProcedure, RequestCode::Insert, ""}}));

}  // namespace
}  // namespace quillet::testing

// Resets of the page: a changed list-box height, reset fields, sort-order switches,
// relocation, the thumb's bounds and the refresh after an update.
#include "tests/browse/browse_fixture.h"

namespace quillet::testing {
namespace {

using PageResetsTest = BrowseTest;

TEST_F(PageResetsTest, ChangedListHeightIsDueAndTheNextResetLoadsTheNewPageSize) {
  StartLoaded(NumberedPeople(30));
  EXPECT_FALSE(browse_.RefreshRange());
  EXPECT_FALSE(browse_.ReapplySort(false));  // nothing changed: no reload
  qor::SETPOSITION(kList, qor::kUnchanged, qor::kUnchanged, qor::kUnchanged, 10 + 5 * 10);
  EXPECT_TRUE(browse_.RefreshRange());
  EXPECT_EQ(browse_.LASTITEMS, 5);
  EXPECT_EQ(browse_.LOADPENDING, 1);
  Choose(3);
  EXPECT_TRUE(browse_.ReapplySort(false));
  EXPECT_EQ(Rows(), Names(1, 5));
  EXPECT_EQ(Selected(), Name(3));
  EXPECT_EQ(browse_.LOADPENDING, 0);
}

TEST_F(PageResetsTest, ShrunkPageKeepsTheSelectedRecordOnItsLastRow) {
  StartLoaded(NumberedPeople(30));
  Choose(9);
  qor::SETPOSITION(kList, qor::kUnchanged, qor::kUnchanged, qor::kUnchanged, 10 + 4 * 10);
  EXPECT_TRUE(browse_.ReapplySort(false));
  EXPECT_EQ(Rows(), Names(6, 9));
  EXPECT_EQ(Selected(), Name(9));
}

// A page that grows or shrinks by a row keeps the record that was selected, wherever it
// stood: on the last row at the end of the data, on row 1 at its start, or in between,
// also after something else read another row of the list queue (as the status line and
// column fitting do).
TEST_F(PageResetsTest, GrownOrShrunkPageKeepsTheSelectedRecord) {
  struct Case {
    const char* where;
    int event;     // the move from the top of the data (0: none)
    int row;       // then the row chosen on the page
    int readLast;  // the row of the list queue read last after the choice
    int rows;      // the new page size
    std::string selected;
  };
  const std::vector<Case> cases = {
      {"end, grown", qor::event::ScrollBottom, 10, 1, 11, Name(30)},
      {"end, shrunk", qor::event::ScrollBottom, 10, 1, 9, Name(30)},
      {"start, grown", 0, 1, 10, 11, Name(1)},
      {"start, shrunk", 0, 1, 10, 9, Name(1)},
      {"middle, grown", qor::event::PageDown, 5, 1, 11, Name(15)},
      {"middle, shrunk", qor::event::PageDown, 5, 10, 9, Name(15)},
  };
  StartLoaded(NumberedPeople(30));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    qor::SETPOSITION(kList, qor::kUnchanged, qor::kUnchanged, qor::kUnchanged, 10 + kPage * 10);
    browse_.ReapplySort(false);
    browse_.ScrollByEvent(qor::event::ScrollTop);
    if (c.event != 0) browse_.ScrollByEvent(c.event);
    Choose(c.row);
    ASSERT_EQ(Selected(), c.selected);
    qor::GETqueueptr(listQueue_, c.readLast);
    qor::SETPOSITION(kList, qor::kUnchanged, qor::kUnchanged, qor::kUnchanged, 10 + c.rows * 10);
    EXPECT_TRUE(browse_.ReapplySort(false));
    EXPECT_EQ(static_cast<int>(Rows().size()), c.rows);
    EXPECT_EQ(Selected(), c.selected);
    EXPECT_EQ(std::string(qor::TrimRight(std::string_view(data_->record.LNAME, sizeof data_->record.LNAME))),
              c.selected)
        << "the record buffer holds another record";
  }
}

TEST_F(PageResetsTest, ChangedResetFieldReloadsAndTheEndOfTheDataRestoresIt) {
  StartLoaded(NumberedPeople(12));
  char watched[8], saved[8];
  qor::StoreFixed(watched, sizeof watched, "one");
  qor::StoreFixed(saved, sizeof saved, "");
  browse_.CurrentSort()->RESETS->AppendPair(qor::FieldRef(qor::FieldType::FixedText, watched, sizeof watched),
                                            qor::FieldRef(qor::FieldType::FixedText, saved, sizeof saved));
  EXPECT_TRUE(browse_.RefreshRange());  // "one" differs from the empty copy
  EXPECT_TRUE(browse_.ReapplySort(false));
  EXPECT_EQ(Trimmed(saved, sizeof saved), "one");  // the reload snapshots the reset fields
  EXPECT_FALSE(browse_.RefreshRange());

  qor::StoreFixed(watched, sizeof watched, "two");
  EXPECT_TRUE(browse_.RefreshRange());
  browse_.ReapplySort(false);
  EXPECT_EQ(Trimmed(saved, sizeof saved), "two");
  qor::StoreFixed(watched, sizeof watched, "changed");
  browse_.ScrollByEvent(qor::event::ScrollBottom);
  EXPECT_EQ(Trimmed(watched, sizeof watched), "changed");  // the data has not ended yet
  browse_.ScrollByEvent(qor::event::ScrollDown);           // now it has
  EXPECT_EQ(Trimmed(watched, sizeof watched), "two");
}

TEST_F(PageResetsTest, SwitchingSortOrdersRebuildsThePageAroundTheSelectedRecord) {
  Start(NumberedPeople(30), nullptr, /*cityKey=*/true);
  browse_.SetSortLocator(&locator_);
  browse_.DefineSortOrder(nullptr, &data_->file->key(2));  // city, then last name
  browse_.SetFilterText("DAT:LNAME >= 'Name0000010'");
  ASSERT_TRUE(browse_.SelectSortOrder(1));
  browse_.ReapplySort(false);
  RefillAt(Name(15), 4);
  ASSERT_EQ(Rows(), Names(12, 21));

  calls_.clear();
  EXPECT_TRUE(browse_.SwitchSortOrder(2, false));
  EXPECT_EQ(qor::FILE_GET_PROPERTY(*data_->view, qor::prop::ViewOrder), "DAT:CITYFROM,DAT:LNAME");
  EXPECT_EQ(Rows(), Names(12, 21));  // the same record, on the same row
  EXPECT_EQ(browse_.CURRENTCHOICE, 4);
  EXPECT_TRUE(calls_.empty());                      // this order has no locator
  EXPECT_FALSE(browse_.SwitchSortOrder(2, false));  // current already, nothing due
  browse_.ScrollByEvent(qor::event::ScrollTop);
  EXPECT_EQ(Rows(), Names(10, 19));  // its filter came with it
  Choose(3);

  EXPECT_TRUE(browse_.SwitchSortOrder(0, false));  // back to the first, with its locator
  EXPECT_EQ(calls_.front(), "locator.SyncToRow");
  EXPECT_EQ(Rows(), Names(10, 19));
  EXPECT_EQ(Selected(), Name(12));
  browse_.ScrollByEvent(qor::event::ScrollTop);
  EXPECT_EQ(Rows().front(), Name(1));      // no filter on this order
  EXPECT_TRUE(browse_.ReapplySort(true));  // forced: rebuilt though nothing changed
  EXPECT_TRUE(backend_->messageBoxes().empty());
}

TEST_F(PageResetsTest, RelocateFromBufferAndFromFileRebuildAtThatRecord) {
  StartLoaded(NumberedPeople(50));
  qor::StoreFixed(data_->record.LNAME, sizeof data_->record.LNAME, "Name00000305");  // between 30 and 31
  browse_.RelocateFromBuffer();
  EXPECT_EQ(Rows(), Names(31, 40));
  EXPECT_EQ(Selected(), Name(31));

  // The file's current record: Name44, read directly.
  qor::StoreFixed(data_->record.LNAME, sizeof data_->record.LNAME, Name(44));
  qor::FILE_SETkk(data_->byName(), data_->byName());
  qor::FILE_NEXT(*data_->file);
  ASSERT_EQ(data_->lastName(), Name(44));
  browse_.CURRENTCHOICE = 2;
  browse_.RelocateFromFile();
  // Row 2 is wanted; with only six records after it, the page is topped up from above.
  EXPECT_EQ(Rows(), Names(41, 50));
  EXPECT_EQ(Selected(), Name(44));
}

TEST_F(PageResetsTest, RereadSelectedRecordReadsTheListBoxsRowAsItIsNow) {
  StartLoaded(NumberedPeople(20));
  OtherStation other(path_);
  ASSERT_TRUE(other.Rename(Name(4), "Changed"));
  qor::SetPropV(qor::prop::Selection, kList, 4);  // the person's selection
  browse_.RereadSelectedRecord();
  EXPECT_EQ(browse_.CURRENTCHOICE, 4);
  EXPECT_EQ(data_->lastName(), Name(4));
  EXPECT_EQ(Trimmed(data_->record.FNAME, sizeof data_->record.FNAME), "Changed");
}

TEST_F(PageResetsTest, ThumbBoundsAreTheFirstAndLastValuesOfTheView) {
  NumberedThumb* thumb = Thumb(100);
  thumb->needsBounds = true;
  StartLoaded(NumberedPeople(25), thumb);
  EXPECT_EQ(calls_, Calls{"thumb.SetBounds(" + Name(1) + "," + Name(25) + ")"});
  EXPECT_EQ(data_->lastName(), Name(1));  // the selected row copied back

  calls_.clear();
  browse_.SetFilterText("DAT:LNAME <= 'Name0000004'");
  browse_.ReapplySort(true);  // the whole result fits on the page: no bounds
  EXPECT_TRUE(calls_.empty());
  browse_.ALLOWUNFILLED = 1;
  browse_.RecomputeThumbBounds();
  EXPECT_EQ(calls_, Calls{"thumb.SetBounds(" + Name(1) + "," + Name(4) + ")"});
}

TEST_F(PageResetsTest, AfterACompletedDeleteTheNextRecordIsSelected) {
  std::int32_t navigationRequest = navigation::None;
  controller_.VCRREQUEST = &navigationRequest;
  StartLoaded(NumberedPeople(30));
  RefillAt(Name(14), 4);  // rows 11..20
  OtherStation other(path_);
  ASSERT_TRUE(other.Delete(Name(14)));
  RequestCode request = RequestCode::Delete;
  browse_.RefreshAfterAction(request, ResponseCode::Completed);
  std::vector<std::string> expected = Names(11, 21);
  expected.erase(expected.begin() + 3);
  EXPECT_EQ(Rows(), expected);
  EXPECT_EQ(Selected(), Name(15));
  EXPECT_EQ(browse_.CURRENTCHOICE, 4);
  EXPECT_EQ(qor::GetPropV(qor::prop::Selection, kList), 4);
  EXPECT_EQ(request, RequestCode::Delete);
}

TEST_F(PageResetsTest, AfterAnInsertOrChangeThePageIsRebuiltAtTheFilesRecord) {
  std::int32_t navigationRequest = navigation::None;
  controller_.VCRREQUEST = &navigationRequest;
  StartLoaded(NumberedPeople(30));
  qor::StoreFixed(data_->record.LNAME, sizeof data_->record.LNAME, Name(22));
  qor::FILE_SETkk(data_->byName(), data_->byName());
  qor::FILE_NEXT(*data_->file);  // the record the update form left current
  RequestCode request = RequestCode::Change;
  browse_.RefreshAfterAction(request, ResponseCode::Completed);
  // The page is rebuilt around the file's record, near the end topped up from above.
  EXPECT_EQ(Rows(), Names(21, 30));
  EXPECT_EQ(Selected(), Name(22));
}

TEST_F(PageResetsTest, NavigationRequestsAfterAnActionGoOnWithTheNextRecordOrAnInsert) {
  std::int32_t navigationRequest = navigation::Next;
  controller_.VCRREQUEST = &navigationRequest;
  StartLoaded(NumberedPeople(30));
  RequestCode request = RequestCode::Change;
  browse_.RefreshAfterAction(request, ResponseCode::Cancelled);
  EXPECT_EQ(browse_.CURRENTCHOICE, 2);  // went on to the next record
  EXPECT_EQ(request, RequestCode::Change);

  request = RequestCode::Insert;  // "next" after an insert inserts another one
  browse_.RefreshAfterAction(request, ResponseCode::Completed);
  EXPECT_EQ(request, RequestCode::Insert);
  EXPECT_EQ(data_->lastName(), "");  // the buffer is cleared for the new record

  navigationRequest = navigation::InsertAnother;
  request = RequestCode::Change;
  browse_.RefreshAfterAction(request, ResponseCode::Completed);
  EXPECT_EQ(request, RequestCode::Insert);
}

struct ButtonCase {
  RequestCode request;
  int people;
  std::uint8_t hideSelect;
  int changeDisabled, selectDisabled, selectVisible, selectDefault;
};

class ButtonsTest : public BrowseTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ButtonsTest, ButtonsFollowTheRowsAndTheSelectButtonTheRequest) {
  const ButtonCase& c = GetParam();
  controller_.REQUEST = c.request;
  StartLoaded(NumberedPeople(c.people));
  browse_.CHANGECONTROL = kChange;
  browse_.DELETECONTROL = kDelete;
  browse_.SELECTCONTROL = kSelect;
  browse_.HIDESELECT = c.hideSelect;
  browse_.RefreshControls();
  EXPECT_EQ(qor::GetPropV(qor::prop::Disabled, kChange), c.changeDisabled);
  EXPECT_EQ(qor::GetPropV(qor::prop::Disabled, kDelete), c.changeDisabled);
  EXPECT_EQ(qor::GetPropV(qor::prop::Disabled, kSelect), c.selectDisabled);
  EXPECT_EQ(qor::GetPropV(qor::prop::Visible, kSelect), c.selectVisible);
  EXPECT_EQ(qor::GetPropV(qor::prop::DefaultButton, kSelect), c.selectDefault);
  EXPECT_EQ(qor::GetPropV(qor::prop::Selection, kList), c.people > 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Requests, ButtonsTest,
                         ::testing::Values(
                             // selecting, empty: Select disabled
                             ButtonCase{RequestCode::Select, 0, 0, 1, 1, 1, 0},
                             // selecting with rows: enabled, the default button
                             ButtonCase{RequestCode::Select, 3, 0, 0, 0, 1, 1},
                             // not selecting, HIDESELECT: hidden and disabled
                             ButtonCase{RequestCode::None, 3, 1, 0, 1, 0, 0},
                             // not selecting: left alone
                             ButtonCase{RequestCode::None, 3, 0, 0, 0, 1, 0}));

}  // namespace
}  // namespace quillet::testing

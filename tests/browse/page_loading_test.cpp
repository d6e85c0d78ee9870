// Filling the page: the first load, refills around the selection and from a view
// position with each combination of ALLOWUNFILLED and RETAINROW, a selected record that
// another station deleted, and the deferral while the list box is invisible.
#include "tests/browse/browse_fixture.h"

namespace quillet::testing {
namespace {

using PageLoadingTest = BrowseTest;

TEST_F(PageLoadingTest, FirstResetLoadsOnePageFromTheStartAndSelectsRowOne) {
  StartLoaded(NumberedPeople(35));
  EXPECT_EQ(browse_.LASTITEMS, kPage);
  EXPECT_EQ(Rows(), Names(1, 10));
  EXPECT_EQ(browse_.CURRENTCHOICE, 1);
  EXPECT_EQ(browse_.LOADED, 1);
  EXPECT_EQ(browse_.LOADPENDING, 0);
  EXPECT_EQ(data_->lastName(), Name(1));  // the selected row is in the record buffer
  EXPECT_EQ(qor::GetPropV(qor::prop::Selection, kList), 1);
  // Each row carries its record's view position and every bound column.
  const auto* row = static_cast<const ListRow*>(listQueue_.row(3));
  EXPECT_EQ(Trimmed(row->FNAME, sizeof row->FNAME), "First3");
  EXPECT_EQ(row->LA_DATE.days, 70002);
  EXPECT_NE(Trimmed(row->VIEWPOSITION, sizeof row->VIEWPOSITION), "");
  EXPECT_TRUE(backend_->messageBoxes().empty());
  EXPECT_EQ(backend_->cursor(), "");  // the wait cursor is gone again
}

TEST_F(PageLoadingTest, EmptyViewLeavesAnEmptyListAClearedBufferAndADisabledLocator) {
  Start({});
  browse_.SetSortLocator(&locator_);
  qor::StoreFixed(data_->record.LNAME, sizeof data_->record.LNAME, "Leftover");
  browse_.ReapplySort(false);
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(browse_.CURRENTCHOICE, 0);
  EXPECT_EQ(data_->lastName(), "");
  EXPECT_NE(std::find(calls_.begin(), calls_.end(), "locator.Disable"), calls_.end());
  EXPECT_EQ(std::find(calls_.begin(), calls_.end(), "locator.Enable"), calls_.end());

  browse_.RefillPage(RefillMode::AroundSelection);  // again, from an empty list
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(browse_.CURRENTCHOICE, 0);
}

// A view of four records, a refill started at the third with the selection asked for on
// row 2: what each combination of ALLOWUNFILLED and RETAINROW shows.
TEST_F(PageLoadingTest, FewerRecordsThanAPageWithEachCombinationOfUnfilledAndRetainRow) {
  const struct {
    std::uint8_t allowUnfilled, retainRow;
    std::vector<std::string> rows;
    std::string selected;
  } cases[] = {
      {0, 0, Names(1, 4), Name(3)},  // topped up from above: every record
      {0, 1, Names(1, 4), Name(3)},
      {1, 0, Names(3, 4), Name(3)},  // only the record and the ones after it
      {1, 1, Names(2, 4), Name(3)},  // the row wanted above the selection is still read
  };
  StartLoaded(NumberedPeople(4));
  for (const auto& c : cases) {
    SCOPED_TRACE("ALLOWUNFILLED " + std::to_string(c.allowUnfilled) + " RETAINROW " + std::to_string(c.retainRow));
    browse_.ALLOWUNFILLED = c.allowUnfilled;
    browse_.RETAINROW = c.retainRow;
    RefillAt(Name(3), 2);
    EXPECT_EQ(Rows(), c.rows);
    EXPECT_EQ(Selected(), c.selected);
    EXPECT_EQ(data_->lastName(), c.selected);
  }
}

TEST_F(PageLoadingTest, RetainRowKeepsTheSelectedRecordOnItsRowWhenTheDataAllows) {
  StartLoaded(NumberedPeople(30));
  RefillAt(Name(15), 5);
  EXPECT_EQ(Rows(), Names(11, 20));
  EXPECT_EQ(browse_.CURRENTCHOICE, 5);

  browse_.RefillPage(RefillMode::AroundSelection);  // the same page again
  EXPECT_EQ(Rows(), Names(11, 20));
  EXPECT_EQ(browse_.CURRENTCHOICE, 5);

  RefillAt(Name(3), 5);  // only two records above: it moves up to row 3
  EXPECT_EQ(Rows(), Names(1, 10));
  EXPECT_EQ(browse_.CURRENTCHOICE, 3);

  RefillAt(Name(28), 5);  // only two records below: the page is topped up from above
  EXPECT_EQ(Rows(), Names(21, 30));
  EXPECT_EQ(Selected(), Name(28));

  browse_.RETAINROW = 0;
  RefillAt(Name(15), 5);  // without RETAINROW the page starts at the record
  EXPECT_EQ(Rows(), Names(15, 24));
  EXPECT_EQ(browse_.CURRENTCHOICE, 1);
}

TEST_F(PageLoadingTest, TheListQueueNeverHoldsMoreThanOnePage) {
  StartLoaded(NumberedPeople(60));
  for (int row : {1, 5, 10, 12}) {
    RefillAt(Name(30), row);
    EXPECT_LE(listQueue_.records(), kPage);
    EXPECT_EQ(Selected(), Name(30));
  }
  for (int event : {4, 6, 6, 8, 5, 3, 7, 6}) {
    browse_.ScrollByEvent(event);
    EXPECT_LE(listQueue_.records(), kPage);
  }
}

TEST_F(PageLoadingTest, SelectedRecordDeletedByAnotherStationWithoutRetainRow) {
  StartLoaded(NumberedPeople(30));
  browse_.RETAINROW = 0;
  RefillAt(Name(11), 1);
  browse_.CURRENTCHOICE = 5;  // Name15
  OtherStation other(path_);
  ASSERT_TRUE(other.Delete(Name(15)));
  browse_.RefillPage(RefillMode::AroundSelection);
  std::vector<std::string> expected = Names(11, 21);
  expected.erase(expected.begin() + 4);
  EXPECT_EQ(Rows(), expected);  // from the old first row's record
  EXPECT_EQ(browse_.CURRENTCHOICE, 1);
  EXPECT_EQ(data_->lastName(), Name(11));
}

TEST_F(PageLoadingTest, SelectedFirstRowDeletedByAnotherStationStartsAtTheNextRecord) {
  StartLoaded(NumberedPeople(30));
  browse_.RETAINROW = 0;
  RefillAt(Name(11), 1);
  OtherStation other(path_);
  ASSERT_TRUE(other.Delete(Name(11)));
  browse_.RefillPage(RefillMode::AroundSelection);
  EXPECT_EQ(Rows(), Names(12, 21));
  EXPECT_EQ(browse_.CURRENTCHOICE, 1);
}

TEST_F(PageLoadingTest, SelectedRecordDeletedByAnotherStationWithRetainRow) {
  StartLoaded(NumberedPeople(30));
  RefillAt(Name(15), 5);  // rows 11..20, Name15 on row 5
  OtherStation other(path_);
  ASSERT_TRUE(other.Delete(Name(15)));
  browse_.RefillPage(RefillMode::AroundSelection);
  // The lost selection counts as row 0: the page is extended upwards by the old row
  // number and trimmed at the bottom.
  std::vector<std::string> expected = Names(6, 16);
  expected.erase(expected.begin() + 9);
  EXPECT_EQ(Rows(), expected);
  EXPECT_EQ(browse_.CURRENTCHOICE, 1);
}

TEST_F(PageLoadingTest, LoadingDownFromADeletedLastRowAddsTheFirstRecordRead) {
  StartLoaded(NumberedPeople(30));
  OtherStation other(path_);
  ASSERT_TRUE(other.Delete(Name(10)));  // the last row's record
  browse_.CURRENTCHOICE = 10;
  browse_.ScrollByEvent(qor::event::ScrollDown);
  // Name11, the first record read after the deleted one's place, scrolls in; the deleted
  // record stays shown until the next refill.
  EXPECT_EQ(Rows(), Names(2, 11));
  EXPECT_EQ(Selected(), Name(11));
}

TEST_F(PageLoadingTest, RefillOfAnInvisibleListIsDeferredUntilItIsShown) {
  Start(NumberedPeople(20));
  qor::HIDE(kList);
  browse_.ReapplySort(false);
  EXPECT_EQ(browse_.LOADED, 0);
  EXPECT_EQ(browse_.LOADPENDING, 1);
  EXPECT_TRUE(Rows().empty());
  browse_.reads = 0;
  browse_.ReapplySort(false);  // still hidden: nothing is read
  EXPECT_EQ(browse_.reads, 0);

  qor::UNHIDE(kList);
  EXPECT_TRUE(browse_.ReapplySort(false));
  EXPECT_EQ(Rows(), Names(1, 10));
  EXPECT_EQ(browse_.LOADPENDING, 0);

  browse_.ACTIVEINVISIBLE = 1;  // refilled even while hidden
  qor::HIDE(kList);
  RefillAt(Name(5), 1);
  EXPECT_EQ(Rows(), Names(5, 14));
}

TEST_F(PageLoadingTest, StartAtCurrentBeginsTheFirstPageAtTheBuffersKeyValue) {
  Start(NumberedPeople(30));
  browse_.STARTATCURRENT = 1;
  qor::StoreFixed(data_->record.LNAME, sizeof data_->record.LNAME, Name(17));
  browse_.ReapplySort(false);
  EXPECT_EQ(Rows(), Names(17, 26));
  EXPECT_EQ(Selected(), Name(17));
}

TEST_F(PageLoadingTest, QuickScanIsOnOnlyWhileSeveralRowsAreRead) {
  Start(NumberedPeople(30));
  browse_.QUICKSCAN = 1;
  browse_.ReapplySort(false);
  // On and off for the primary file alone (not passed on to related files).
  EXPECT_EQ(data_->relations.quickScans, (std::vector<std::pair<int, int>>{{1, 0}, {0, 0}}));
  data_->relations.quickScans.clear();
  browse_.CURRENTCHOICE = 10;
  browse_.ScrollByEvent(qor::event::ScrollDown);  // one row: no quick scan
  EXPECT_TRUE(data_->relations.quickScans.empty());
}

TEST_F(PageLoadingTest, ReadErrorStopsTheLoadKeepsTheRowsAndAsksTheWindowToClose) {
  StartLoaded(NumberedPeople(30));
  qor::FILE_CLOSE(*data_->file);  // every further read fails
  browse_.CURRENTCHOICE = 10;
  browse_.ScrollByEvent(qor::event::PageDown);
  EXPECT_EQ(Rows(), Names(1, 10));
  ASSERT_EQ(backend_->messageBoxes().size(), 1u);
  EXPECT_EQ(backend_->messageBoxes()[0].request.caption, "Record Retrieval Error");
  // The close request waits in the window's queue: the loop ends with it (without it the
  // loop would wait for input that never comes, and the backend would throw).
  controller_.EventLoop();
  EXPECT_FALSE(qor::IsWindowOpen(window_));
}

}  // namespace
}  // namespace quillet::testing

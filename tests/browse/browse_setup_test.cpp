// Setting a browse list up, its sort orders and columns, and releasing it.
#include "tests/browse/browse_fixture.h"

namespace quillet::testing {
namespace {

using BrowseSetupTest = BrowseTest;

// Checks what a browse list holds between Setup and Teardown, before any record is read. Start
// opens the file and binds the list to the window controller, the queue and one sort order; the
// tests then look at its fields directly. Several call Teardown themselves and the fixture does so
// again through the controller, so releasing must bear repetition.
TEST_F(BrowseSetupTest, SetupRegistersWithTheWindowAndAdoptsItsSortOrders) {
  Start(NumberedPeople(3));
  EXPECT_EQ(browse_.RETAINROW, 1);
  EXPECT_EQ(browse_.LISTCONTROL, kList);
  // The list refers to the caller's buffer and does not copy it, so row_ must outlive the list.
  EXPECT_EQ(browse_.VIEWPOSITION.data(), row_.VIEWPOSITION);
  EXPECT_EQ(browse_.VIEWPOSITION.size(), sizeof row_.VIEWPOSITION);
  EXPECT_EQ(browse_.WINDOW, &controller_);
  ASSERT_NE(browse_.SORT, nullptr);
  EXPECT_EQ(browse_.ORDER, browse_.SORT);  // the view manager works on the same queue
  EXPECT_EQ(browse_.DISPOSEORDER, 0);
  EXPECT_NE(browse_.POPUP, nullptr);
  EXPECT_EQ(browse_.FIELDS->PairCount(), 3);
  EXPECT_EQ(qor::RECORDSqueue(*controller_.BROWSES), 1);
  EXPECT_EQ(browse_.SELECTING, 0);
  EXPECT_EQ(browse_.LOADED, 0);  // nothing is read before the first reset
  EXPECT_EQ(listQueue_.records(), 0);
}

TEST_F(BrowseSetupTest, SelectingWindowMarksTheListBeforeAnyEvent) {
  // Must come before Start, because Setup takes SELECTING from the controller's request.
  controller_.REQUEST = RequestCode::Select;
  Start(NumberedPeople(3));
  EXPECT_EQ(browse_.SELECTING, 1);
}

TEST_F(BrowseSetupTest, DefineSortOrderAppendsOrdersWithThumbsResetsAndLocators) {
  NumberedThumb* thumb = Thumb(100);
  Start(NumberedPeople(3), thumb);
  // Goes to the current order, still number 1 here. The next DefineSortOrder returns 2 and makes
  // that one current, without a locator of its own.
  browse_.SetSortLocator(&locator_);
  EXPECT_EQ(browse_.DefineSortOrder(nullptr, nullptr), 2);
  EXPECT_EQ(browse_.CurrentSort()->THUMB, nullptr);
  EXPECT_EQ(browse_.CurrentSort()->LOCATOR, nullptr);
  ASSERT_NE(browse_.CurrentSort()->RESETS, nullptr);
  EXPECT_EQ(browse_.CurrentSort()->RESETS->PairCount(), 0);
  ASSERT_TRUE(browse_.SelectSortOrder(1));
  EXPECT_EQ(browse_.CurrentSort()->THUMB, thumb);
  EXPECT_EQ(browse_.CurrentSort()->LOCATOR, &locator_);
  EXPECT_EQ(browse_.CurrentSort()->VIEWORDER.ORDER.view(), "UPPER(DAT:LNAME)");

  // Drops earlier calls, so that only those of Teardown are compared.
  calls_.clear();
  browse_.Teardown();
  // Thumbs tear their tables down; locators are not the list's.
  EXPECT_EQ(calls_, Calls{"thumb.Teardown"});
}

TEST_F(BrowseSetupTest, TeardownRightAfterSetupReleasesEverythingOnce) {
  Start(NumberedPeople(3));
  browse_.Teardown();
  EXPECT_EQ(browse_.SORT, nullptr);
  EXPECT_EQ(browse_.ORDER, nullptr);
  EXPECT_EQ(browse_.FIELDS, nullptr);
  EXPECT_EQ(browse_.POPUP, nullptr);
  EXPECT_EQ(browse_.EDITLIST, nullptr);
  // A second call finds the pointers null and must do nothing.
  browse_.Teardown();
}

TEST_F(BrowseSetupTest, TeardownFreesOnlyTheCellEditorsGivenToIt) {
  bool keptDestroyed = false, givenDestroyed = false;
  NotingEditor kept(keptDestroyed);
  Start(NumberedPeople(3));
  // The last argument hands over ownership: true lets Teardown delete the editor, false leaves it
  // to the caller.
  browse_.RegisterCellEditor(new NotingEditor(givenDestroyed), 2, true);
  browse_.RegisterCellEditor(&kept, 1, false);
  browse_.RegisterCellEditor(nullptr, 3, false);  // column 3 is not editable
  // A null editor still takes an entry, which is how a column is marked as not editable.
  ASSERT_EQ(qor::RECORDSqueue(*browse_.EDITLIST), 3);
  const auto* first = static_cast<const EditListEntry*>(browse_.EDITLIST->row(1));
  EXPECT_EQ(first->FIELD, 1);  // kept in column order
  EXPECT_EQ(first->CONTROL, &kept);
  // Called while kept is still in scope, so its flag can only be set by a wrong delete.
  browse_.Teardown();
  EXPECT_TRUE(givenDestroyed);
  EXPECT_FALSE(keptDestroyed);
}

}  // namespace
}  // namespace quillet::testing

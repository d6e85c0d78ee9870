// Scrolling by row, by page and to either end, the thumb drag, toolbar navigation and
// the thumb placement that follows a move.
#include "tests/browse/browse_fixture.h"

namespace quillet::testing {
namespace {

using ScrollingTest = BrowseTest;

TEST_F(ScrollingTest, RowUpOnTheFirstRecordChangesNothing) {
  StartLoaded(NumberedPeople(30));
  browse_.ScrollByEvent(qor::event::ScrollUp);
  EXPECT_EQ(Rows(), Names(1, 10));
  EXPECT_EQ(browse_.CURRENTCHOICE, 1);
  // One record was asked for and none lies above the first, so the count of rows still to fill
  // stays at 1.
  EXPECT_EQ(browse_.ITEMSTOFILL, 1);
  EXPECT_EQ(browse_.CURRENTEVENT, qor::event::ScrollUp);
}

TEST_F(ScrollingTest, RowDownMovesWithinTheRowsThenScrollsOneRecordIn) {
  StartLoaded(NumberedPeople(30));
  // Nine steps take the selection from row 1 to row 10 without scrolling, so the next one has to
  // bring in a record.
  for (int i = 0; i < 9; ++i) browse_.ScrollByEvent(qor::event::ScrollDown);
  EXPECT_EQ(browse_.CURRENTCHOICE, 10);
  EXPECT_EQ(Rows(), Names(1, 10));
  browse_.reads = 0;
  browse_.ScrollByEvent(qor::event::ScrollDown);
  EXPECT_EQ(Rows(), Names(2, 11));
  EXPECT_EQ(browse_.CURRENTCHOICE, 10);
  EXPECT_EQ(Selected(), Name(11));
  EXPECT_LE(browse_.reads, 2);  // the record of the starting row, then the new one
  EXPECT_EQ(qor::GetPropV(qor::prop::Selection, kList), 10);

  // Putting the selection back on the top row by hand makes the next row up leave the page, which
  // reads Name1 back in and drops Name11.
  browse_.CURRENTCHOICE = 1;
  browse_.ScrollByEvent(qor::event::ScrollUp);
  EXPECT_EQ(Rows(), Names(1, 10));
  EXPECT_EQ(Selected(), Name(1));
}

TEST_F(ScrollingTest, RowDownOnTheLastRecordChangesNothing) {
  StartLoaded(NumberedPeople(30));
  browse_.ScrollByEvent(qor::event::ScrollBottom);
  ASSERT_EQ(Rows(), Names(21, 30));
  browse_.ScrollByEvent(qor::event::ScrollDown);
  EXPECT_EQ(Rows(), Names(21, 30));
  EXPECT_EQ(browse_.CURRENTCHOICE, 10);
  EXPECT_EQ(browse_.ITEMSTOFILL, 1);
}

TEST_F(ScrollingTest, PageDownScrollsAPageAndNearTheEndMovesTheSelectionByTheRest) {
  StartLoaded(NumberedPeople(23));
  browse_.CURRENTCHOICE = 2;
  // Of 23 records, three follow the second page: the rows shift by three to 14..23, and the seven
  // that could not be filled are added to the selection, 2 + 7 = row 9, which holds Name22.
  ExpectScrolls({{qor::event::PageDown, Names(11, 20), 2},    // the selection keeps its row
                 {qor::event::PageDown, Names(14, 23), 9}});  // only three more records
  EXPECT_EQ(Selected(), Name(22));
  // Nothing more: the last row, not beyond.
  ExpectScrolls({{qor::event::PageDown, Names(14, 23), 10}});
}

TEST_F(ScrollingTest, PageUpFromTheFirstPageOnlyMovesTheSelectionUp) {
  StartLoaded(NumberedPeople(30));
  browse_.CURRENTCHOICE = 6;
  ExpectScrolls({{qor::event::PageUp, Names(1, 10), 1}});

  // Ten of those eleven records fit, so the page becomes 2..11 with Name1 still above it, and the
  // selection keeps row 5.
  RefillAt(Name(16), 5);  // rows 12..21: page up reads the eleven before
  ExpectScrolls({{qor::event::PageUp, Names(2, 11), 5}});
}

TEST_F(ScrollingTest, JumpsToEitherEndLoadOnePage) {
  StartLoaded(NumberedPeople(40));
  ExpectScrolls({{qor::event::ScrollBottom, Names(31, 40), 10}, {qor::event::ScrollTop, Names(1, 10), 1}});
}

TEST_F(ScrollingTest, JumpToTheEndOfAFileSmallerThanAPageLoadsEveryRecord) {
  StartLoaded(NumberedPeople(4));
  ExpectScrolls({{qor::event::ScrollBottom, Names(1, 4), 4}});
}

TEST_F(ScrollingTest, ScrollEventsOnAnEmptyListAreIgnored) {
  StartLoaded({});
  // The event codes are walked as consecutive numbers, so this relies on ScrollUp being the lowest
  // and ScrollBottom the highest of the scroll events.
  for (int event = qor::event::ScrollUp; event <= qor::event::ScrollBottom; ++event) {
    browse_.ScrollByEvent(event);
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(browse_.CURRENTEVENT, 0);
  }
}

TEST_F(ScrollingTest, WholeResultLoadedOnlyMovesTheSelection) {
  Start(NumberedPeople(12));
  // Set before the first load, this lifts the page limit to the largest 32-bit value, so all
  // twelve records are in the queue although the list box shows ten.
  browse_.FILELOADED = 1;
  browse_.ReapplySort(false);
  EXPECT_EQ(browse_.LASTITEMS, 2147483647);
  ASSERT_EQ(Rows(), Names(1, 12));
  browse_.reads = 0;
  browse_.ScrollByEvent(qor::event::PageDown);
  // A page is still ten rows here: 1 + 10 = 11. The two row-down steps that follow reach row 12
  // and then stay there.
  EXPECT_EQ(browse_.CURRENTCHOICE, 11);
  browse_.ScrollByEvent(qor::event::ScrollDown);
  browse_.ScrollByEvent(qor::event::ScrollDown);
  EXPECT_EQ(browse_.CURRENTCHOICE, 12);
  browse_.ScrollByEvent(qor::event::ScrollTop);
  EXPECT_EQ(browse_.CURRENTCHOICE, 1);
  EXPECT_EQ(browse_.reads, 0);

  // Position 50 picks the row halfway down, 12 * 50 / 100 = 6; positions 2 and 96 land on the
  // first and the last row.
  for (const auto& [position, row] : std::vector<std::pair<int, int>>{{2, 1}, {50, 6}, {96, 12}}) {
    qor::SetPropV(qor::prop::ThumbPosition, kList, position);
    browse_.FollowThumbDrag();
    EXPECT_EQ(browse_.CURRENTCHOICE, row) << position;
  }
}

// The thumb dragged to a position, through the window's events as the person does it.
class ThumbDragTest : public BrowseTest {
 protected:
  // Runs the window: its first reset loads the page; then the drag, then a look.
  void Drag(int position, std::function<void()> check) {
    // All three steps are queued before the loop starts and run in this order inside it. The close
    // must come last: it ends the loop, and the check needs the window still open.
    backend_->dragThumb(kList, position);
    backend_->run(std::move(check));
    backend_->closeBox();
    controller_.EventLoop();
  }
};

TEST_F(ThumbDragTest, NearTheTopOrAtTheBottomGoesToThatEnd) {
  Start(NumberedPeople(100), Thumb(100));
  // The positions alternate between the two ends, so every drag has to change the page and a drag
  // that did nothing would fail.
  for (const auto& [position, rows] : std::vector<std::pair<int, std::vector<std::string>>>{
           {100, Names(91, 100)}, {0, Names(1, 10)}, {100, Names(91, 100)}, {1, Names(1, 10)}}) {
    backend_->dragThumb(kList, position);
    // Rows and position are captured by copy because the step runs in the event loop below, when
    // the loop variables and the list they refer to are gone.
    backend_->run([&, rows = rows, position = position] { EXPECT_EQ(Rows(), rows) << position; });
  }
  backend_->closeBox();
  controller_.EventLoop();
}

TEST_F(ThumbDragTest, WithAThumbRelocatesAtTheValueItsPositionStandsFor) {
  Start(NumberedPeople(100), Thumb(100));
  Drag(50, [&] {
    EXPECT_EQ(Rows(), Names(50, 59));  // the selection stays on row 1
    EXPECT_EQ(Selected(), Name(50));
    EXPECT_EQ(data_->lastName(), Name(50));
  });
}

TEST_F(ThumbDragTest, WithoutAThumbTheMiddleDoesNothingAndOtherPositionsPage) {
  Start(NumberedPeople(100));
  Drag(50, [&] { EXPECT_EQ(Rows(), Names(1, 10)); });
}

TEST_F(ThumbDragTest, WithoutAThumbBelowTheMiddlePagesDown) {
  Start(NumberedPeople(100));
  // Without a thumb object the position only gives a direction: 70 moves one page down, not to a
  // record near Name70.
  Drag(70, [&] { EXPECT_EQ(Rows(), Names(11, 20)); });
}

TEST_F(ThumbDragTest, WithoutAThumbAboveTheMiddlePagesUp) {
  Start(NumberedPeople(100));
  // This step is queued ahead of the drag and moves away from the first page, where paging up
  // would leave the rows as they are.
  backend_->run([&] {
    RefillAt(Name(31), 1);
    EXPECT_EQ(Rows(), Names(31, 40));
  });
  Drag(30, [&] { EXPECT_EQ(Rows(), Names(21, 30)); });
}

TEST_F(ScrollingTest, ToolbarNavigationScrollsThenRefreshesTheWindow) {
  StartLoaded(NumberedPeople(40));
  // Each step starts from the page and row the one before it left. The two Previous requests show
  // both cases: the first moves from row 2 to row 1, the second scrolls Name10 in above.
  const struct {
    std::int32_t request;
    std::vector<std::string> rows;
    int selected;
  } steps[] = {
      {navigation::PageDown, Names(11, 20), 1}, {navigation::Next, Names(11, 20), 2},
      {navigation::Previous, Names(11, 20), 1}, {navigation::Previous, Names(10, 19), 1},
      {navigation::Last, Names(31, 40), 10},    {navigation::PageUp, Names(21, 30), 10},
      {navigation::First, Names(1, 10), 1},
  };
  for (const auto& step : steps) {
    const int before = controller_.refreshes;
    browse_.ScrollByToolbar(step.request);
    EXPECT_EQ(Rows(), step.rows) << step.request;
    EXPECT_EQ(browse_.CURRENTCHOICE, step.selected) << step.request;
    EXPECT_EQ(controller_.refreshes, before + 1) << step.request;
  }
  for (std::int32_t request : {navigation::None, std::int32_t{2010}, navigation::InsertAnother}) {
    browse_.ScrollByToolbar(request);
    // The seven steps above refreshed once each; the total changes if a step is added there.
    EXPECT_EQ(controller_.refreshes, 7) << request;  // no reset, no update
    EXPECT_EQ(Rows(), Names(1, 10));
  }
}

TEST_F(ScrollingTest, WithoutAThumbObjectTheThumbFollowsTheEndsOfTheData) {
  StartLoaded(NumberedPeople(30));
  const auto thumb = [] { return qor::GetPropV(qor::prop::ThumbPosition, kList); };
  browse_.ScrollByEvent(qor::event::ScrollDown);
  EXPECT_EQ(thumb(), 50);
  browse_.ScrollByEvent(qor::event::ScrollBottom);
  EXPECT_EQ(thumb(), 50);  // the page was full: not known to be the end
  browse_.ScrollByEvent(qor::event::ScrollDown);
  // Only a read that finds no further record proves the end, which is why the extra row down moves
  // the thumb from 50 to 100. The top works the same way below, with a row up after the jump.
  EXPECT_EQ(thumb(), 100);
  browse_.ScrollByEvent(qor::event::ScrollTop);
  browse_.ScrollByEvent(qor::event::ScrollUp);
  EXPECT_EQ(thumb(), 0);
}

TEST_F(ScrollingTest, ScrollBarIsShownOnlyWhenThePageIsFull) {
  Start(NumberedPeople(4));
  browse_.ArmListKeys();
  EXPECT_EQ(browse_.HASTHUMB, 1);
  browse_.ReapplySort(false);
  browse_.RefreshControls();
  // Four records do not fill the ten rows, so the refresh turns the bar off even though the list
  // was set up with one.
  EXPECT_EQ(qor::GetPropV(qor::prop::VScroll, kList), 0);
}

TEST_F(ScrollingTest, WithAThumbObjectTheThumbShowsTheSelectedValue) {
  Start(NumberedPeople(100), Thumb(100));
  browse_.ArmListKeys();
  browse_.ReapplySort(false);
  // The page 40..49 is full, so the bar stays on, and Name40 of a hundred numbered names places
  // the thumb at 40.
  RefillAt(Name(40), 1);
  browse_.RefreshControls();
  EXPECT_EQ(qor::GetPropV(qor::prop::VScroll, kList), 1);
  EXPECT_EQ(qor::GetPropV(qor::prop::ThumbPosition, kList), 40);
}

}  // namespace
}  // namespace quillet::testing

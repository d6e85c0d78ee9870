// The rows a list presents: read from its bound queue, each cell in its column's picture.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/core/calendar.h"
#include "platform/ui/controls.h"
#include "platform/ui/list_format.h"
#include "platform/ui/properties.h"
#include "tests/platform/ui/browse_rows.h"
#include "tests/platform/ui/ui_fixture.h"

namespace qor::testing {
namespace {

namespace bw = quillet::browse_window;
using ListRowsTest = UiTest;

TEST(ListFormatTest, ColumnsOfAFormatString) {
  // In the first column the header has no alignment of its own and takes the data's L and 2. In
  // the second, C(0) after the header overrides R(2). In the third, a bare R gives the header an
  // indent of 0, and without | and M both flags are false.
  std::vector<ListColumn> columns = ParseListFormat("80L(2)|M~LName~@s20@64R(2)|M~Date~C(0)@d02b@16C(1)~X~R@n3@");
  ASSERT_EQ(columns.size(), 3u);
  EXPECT_EQ(columns[0], (ListColumn{80, 'L', 2, 'L', 2, "LName", "@s20", true, true}));
  EXPECT_EQ(columns[1], (ListColumn{64, 'R', 2, 'C', 0, "Date", "@d02b", true, true}));
  EXPECT_EQ(columns[2], (ListColumn{16, 'C', 1, 'R', 0, "X", "@n3", false, false}));
  // Parsing stops at what it cannot read and keeps the columns before it.
  EXPECT_EQ(ParseListFormat("80L(2)|M~LName~@s20@64R(2)~unclosed").size(), 2u);
  // A picture without its closing @ still makes a column; without a leading width, as in the last
  // case, there is none.
  EXPECT_EQ(ParseListFormat("80L(2)@s20").size(), 1u);
  EXPECT_TRUE(ParseListFormat("").empty());
  EXPECT_TRUE(ParseListFormat("L(2)").empty());
}

TEST(ListFormatTest, Pictures) {
  char name[8];
  // The eight letters fill the array and leave no room for a terminating null, so the field's
  // length has to come from the size given to FieldRef.
  std::memcpy(name, "Abcdefgh", 8);
  Date date{};
  std::int32_t number = -42;
  FieldRef text(FieldType::FixedText, name, sizeof name);
  // The reference stays bound to `date`, so the loops below change what is formatted just by
  // assigning date.days.
  FieldRef day = FieldRef::Of(date);
  struct Case {
    const char* picture;
    const FieldRef* field;
    std::int32_t days;
    const char* shown;
  };
  FieldRef num = FieldRef::Of(number);
  // Day 4 is 1 January 1801 and day 72687 is 1 January 2000. Adding 31 + 28 passes January and
  // lands on 29 February; adding 365 gives 31 December, because that year has 366 days. Day 0 is
  // blank under the b picture, and @q falls back to the plain number.
  const Case cases[] = {
      {"@s3", &text, 0, "Abc"},
      {"@s20", &text, 0, "Abcdefgh"},
      {"", &text, 0, "Abcdefgh"},
      {"@d02b", &day, 0, ""},
      {"@d02", &day, 4, "01/01/1801"},
      {"@d02b", &day, 72687, "01/01/2000"},
      {"@d2", &day, 72687 + 31 + 28, "2/29/2000"},  // 2000 is a leap year
      {"@d1", &day, 72687 + 365, "12/31/00"},
      {"@n5", &num, 0, "-42"},
      {"@q", &num, 0, "-42"},
  };
  for (const Case& c : cases) {
    date.days = c.days;
    EXPECT_EQ(FormatPicture(c.picture, *c.field), c.shown) << c.picture << " " << c.days;
  }
  EXPECT_EQ(FormatPicture("@s5", FieldRef()), "");
  // Far from today's years, as printf's %02d and %04d would write them: years of five
  // digits, and years before 1 with their sign.
  for (const std::int32_t days : {-1000000, -700000, -1, 1, 3000000, 9000000}) {
    date.days = days;
    const CalendarDate d = CalendarDateOfDay(days);
    char full[40], two[40];
    std::snprintf(full, sizeof full, "%02d/%02d/%04d", d.month, d.day, d.year);
    // The remainder in C++ takes the sign of the year, so 100 is added before the second
    // remainder: year -5 gives -5, then 95.
    std::snprintf(two, sizeof two, "%d/%02d/%02d", d.month, d.day, ((d.year % 100) + 100) % 100);
    EXPECT_EQ(FormatPicture("@d02", day), full) << days;
    EXPECT_EQ(FormatPicture("@d1", day), two) << days;
  }
}

TEST_F(ListRowsTest, TheBackendIsShownTheQueuesRowsAndTheirChanges) {
  BrowseRows rows;
  rows.add("Adams", "Boston", 'M', 72687);
  rows.add("Baker", "Cork", 'F', 0);
  Window w = OpenBrowseWindow(&rows.queue);
  SetPropV(prop::Selection, bw::List, 2);
  DISPLAY(bw::List);
  ListRows shown = headless->presentedRows(w.number, bw::List);
  ASSERT_EQ(shown.cells.size(), 2u);
  ASSERT_EQ(shown.cells[0].size(), 9u);
  // The cell keeps the field's trailing blanks: 5 letters and 15 spaces make 20 characters.
  EXPECT_EQ(shown.cells[0][0], std::string("Adams") + std::string(15, ' '));
  EXPECT_EQ(shown.cells[0][3].substr(0, 6), "Boston");
  EXPECT_EQ(shown.cells[0][7], "M");
  EXPECT_EQ(shown.cells[0][8], "01/01/2000");
  EXPECT_EQ(shown.cells[1][8], "");  // no date
  EXPECT_EQ(shown.selection, 2);
  EXPECT_EQ(DescribeListRows(w.number, bw::List), shown);

  // A change of the queue is presented before the thread next waits, without DISPLAY.
  rows.add("Clark", "Derry", 'M', 4);
  // This step runs from the backend's script once the loop waits, so it sees what was presented by
  // then. A failed ASSERT leaves only the lambda.
  headless->run([&] {
    ListRows now = headless->presentedRows(w.number, bw::List);
    ASSERT_EQ(now.cells.size(), 3u);
    EXPECT_EQ(now.cells[2][8], "01/01/1801");
  });
  headless->closeBox();
  RunLoop();
  // No step left over proves that the lambda above ran; otherwise its checks could be skipped
  // unnoticed.
  EXPECT_EQ(headless->pendingSteps(), 0u);
  EXPECT_TRUE(headless->presentedRows(w.number, bw::List).cells.empty());  // closed
}

TEST_F(ListRowsTest, AListWithoutAQueueHasNoRows) {
  Window w = OpenBrowseWindow();
  DISPLAY();
  EXPECT_TRUE(headless->presentedRows(w.number, bw::List).cells.empty());
  EXPECT_EQ(CHOICE(bw::List), 0);
  EXPECT_EQ(DescribeListRows(w.number, bw::Close).cells.size(), 0u);  // not a list
}

TEST_F(ListRowsTest, ChangesArePresentedAsTheyHappenInOneBatch) {
  Window w = OpenBrowseWindow();
  DISPLAY();
  SetPropS(prop::Text, bw::Close, "Quit");
  HIDE(bw::AutofitAll);
  SetPropS(prop::Text, 0, "Another title");
  EXPECT_EQ(headless->presented(w.number).title, "Browse the Data File");  // not yet
  DISPLAY();
  WindowView shown = headless->presented(w.number);
  EXPECT_EQ(shown.title, "Another title");
  // Controls are indexed from 0 in the order of the window's resource: 4 is the Close button, 1 is
  // Autofit all.
  EXPECT_EQ(shown.controls[4].text, "Quit");
  EXPECT_TRUE(shown.controls[1].hidden);
  // Comparing with a fresh description shows that the single DISPLAY left no change behind.
  EXPECT_EQ(shown, DescribeWindow(w.number));
}

}  // namespace
}  // namespace qor::testing

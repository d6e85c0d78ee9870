// Windows built from resources: their properties and controls, and what a bad property,
// control, index or target does (nothing).
#include "platform/ui/properties.h"

#include <gtest/gtest.h>

#include "platform/core/error_state.h"
#include "platform/ui/controls.h"
#include "tests/platform/ui/browse_rows.h"
#include "tests/platform/ui/ui_fixture.h"

namespace qor::testing {
namespace {

namespace bw = quillet::browse_window;
using PropertyTest = UiTest;

TEST_F(PropertyTest, TheBrowseWindowHasTheControlsOfItsResource) {
  BrowseRows rows;
  Window w;
  ASSERT_TRUE(pwopen(w, quillet::kBrowseWindow, "QUICKWINDOW", {&rows.queue}));
  EXPECT_EQ(WindowLabel(w), "QUICKWINDOW");
  EXPECT_EQ(GetPropS(prop::Text), "Browse the Data File");
  EXPECT_EQ(GetPropV(prop::WindowWidth), 358);
  EXPECT_EQ(GetPropV(prop::WindowHeight), 188);
  EXPECT_EQ(GetPropS(prop::FontName), "Arial");
  EXPECT_EQ(GetPropV(prop::FontSize), 8);
  EXPECT_EQ(GetPropV(prop::FontStyle), 400);
  EXPECT_EQ(LASTFIELD(), 5);
  struct Expected {
    ControlId id;
    int type;
    Rect rect;
    const char* text;
  };
  const Expected controls[] = {
      {bw::List, ctl::List, {8, 20, 342, 146}, ""},
      {bw::AutofitAll, ctl::Button, {245, 171, 45, 14}, "&Autofit all"},
      {bw::Sheet, ctl::Sheet, {4, 4, 350, 162}, ""},
      {bw::ByNameTab, ctl::Tab, {4, 4, 350, 162}, "By Name"},  // a tab covers its sheet
      {bw::Close, ctl::Button, {300, 171, 45, 14}, "C&lose"},
  };
  ControlId walked = 0;  // the walk the window resizer makes with 32011
  for (const Expected& c : controls) {
    SCOPED_TRACE(c.id);
    walked = static_cast<ControlId>(GetPropV(prop::NextControl, 0, walked));
    EXPECT_EQ(walked, c.id);
    EXPECT_EQ(GetPropV(prop::Type, c.id), c.type);
    EXPECT_EQ(GetPosition(c.id), c.rect);
    EXPECT_EQ(GetPropS(prop::Text, c.id), c.text);
  }
  EXPECT_EQ(GetPropV(prop::NextControl, 0, walked), 0);
  EXPECT_EQ(GetPropV(prop::Parent, bw::ByNameTab), bw::Sheet);
  EXPECT_EQ(GetPropV(prop::VScroll, bw::List), 1);
  EXPECT_EQ(GetPropS(prop::FontName, bw::List), "Arial");
  EXPECT_EQ(GetPropV(prop::FontSize, bw::List), 8);
  EXPECT_EQ(GetPropV(prop::FontStyle, bw::List), 400);
  EXPECT_EQ(GetPropV(prop::VisibleRows, bw::List), 13);  // (146 - a header of 10) / rows of 10
  EXPECT_EQ(GetPropV(prop::Visible, bw::List), 0);       // not shown yet
  OPENwindow(w);
  EXPECT_EQ(GetPropV(prop::Visible, bw::List), 1);
  EXPECT_EQ(GetPropV(prop::TargetWindow, 0, 0, kSystemTarget), w.number);
}

TEST_F(PropertyTest, TheListColumnsFollowTheFormatString) {
  Window w = OpenBrowseWindow();
  const char* headers[] = {"LName", "FName",   "Address", "City", "State name with a very long header",
                           "Zip",   "Country", "Sex",     "Date"};
  const int widths[] = {80, 80, 80, 80, 80, 80, 80, 16, 64};
  for (int c = 1; c <= 9; ++c) {
    SCOPED_TRACE(c);
    bool date = c == 9;
    EXPECT_EQ(GetPropV(prop::ColumnExists, bw::List, c), 1);
    EXPECT_EQ(GetPropS(prop::ColumnHeader, bw::List, c), headers[c - 1]);
    EXPECT_EQ(GetPropV(prop::ColumnWidth, bw::List, c), widths[c - 1]);
    // Data L(2), except the date's R(2); headers like their data, except the date's C(0).
    EXPECT_EQ(GetPropV(prop::DataLeftIndent, bw::List, c), date ? 0 : 2);
    EXPECT_EQ(GetPropV(prop::DataRightIndent, bw::List, c), date ? 2 : 0);
    EXPECT_EQ(GetPropV(prop::DataCenterOffset, bw::List, c) + GetPropV(prop::DataDecimalOffset, bw::List, c), 0);
    EXPECT_EQ(GetPropV(prop::HeaderLeftIndent, bw::List, c), date ? 0 : 2);
    EXPECT_EQ(GetPropV(prop::HeaderRightIndent, bw::List, c) + GetPropV(prop::HeaderCenterOffset, bw::List, c) +
                  GetPropV(prop::HeaderDecimalOffset, bw::List, c),
              0);
  }
  EXPECT_EQ(GetPropS(prop::ColumnPicture, bw::List, 9), "@d02b");
  EXPECT_NE(GetPropV(prop::ColumnExists, bw::List, 10), 1);  // "Autofit all" stops here
  SetPropV(prop::ColumnWidth, bw::List, 133, 5);
  EXPECT_EQ(GetPropV(prop::ColumnWidth, bw::List, 5), 133);
  DISPLAY();  // presents now
  WindowView shown = headless->presented(w.number);
  ASSERT_EQ(shown.controls.size(), 5u);
  const ControlView& list = shown.controls[0];
  ASSERT_EQ(list.columns.size(), 9u);
  EXPECT_EQ(list.columns[4].width, 133);
  EXPECT_EQ(list.columns[8].align, 'R');
  EXPECT_EQ(list.columns[8].headerAlign, 'C');
  EXPECT_TRUE(list.columns[0].resizable && list.columns[0].rightDivider);
  EXPECT_EQ(list.status, "Browsing Records");
  EXPECT_EQ(list.rowHeight, HeadlessBackend::kRowHeight);
}

TEST_F(PropertyTest, AListWiderThanItsColumnsRoomScrollsSidewaysAndShowsARowLess) {
  // A frame of 1 on each side, scroll bars 8 thick, a cell margin of 3.
  headless->setListChrome({1, 1, 8, 8, 3});
  Window w = OpenBrowseWindow();
  const auto shown = [&] {
    DISPLAY();
    return headless->presented(w.number).controls.at(0);
  };
  // The columns (640 units) are wider than the list's 342: a horizontal bar, which takes
  // room from the rows: (146 - header 10 - frames 2 - bar 8) / 10 rows.
  EXPECT_TRUE(shown().hscroll);
  EXPECT_EQ(GetPropV(prop::VisibleRows, bw::List), 12);
  // Narrow columns that fill the room inside the frames exactly: no bar, 13 rows.
  SetPropV(prop::VScroll, bw::List, 0);
  for (int c = 1; c <= 9; ++c) SetPropV(prop::ColumnWidth, bw::List, c == 9 ? 340 - 8 * 36 : 36, c);
  EXPECT_FALSE(shown().hscroll);
  EXPECT_EQ(GetPropV(prop::VisibleRows, bw::List), 13);
  // The vertical scroll bar takes its width from that room.
  SetPropV(prop::VScroll, bw::List, 1);
  EXPECT_TRUE(shown().hscroll);
  EXPECT_EQ(GetPropV(prop::VisibleRows, bw::List), 12);

  // The data indents count the margin at the edge opposite the alignment.
  EXPECT_EQ(shown().cellMargin, 3);
  EXPECT_EQ(GetPropV(prop::DataLeftIndent, bw::List, 1), 2);  // L(2)
  EXPECT_EQ(GetPropV(prop::DataRightIndent, bw::List, 1), 3);
  EXPECT_EQ(GetPropV(prop::DataLeftIndent, bw::List, 9), 3);  // the date, R(2)
  EXPECT_EQ(GetPropV(prop::DataRightIndent, bw::List, 9), 2);
  EXPECT_EQ(GetPropV(prop::HeaderRightIndent, bw::List, 1), 0);  // headers have their own room
  EXPECT_EQ(shown().columns.at(0).indent, 2);
}

TEST_F(PropertyTest, ATextControlMeasuresItsTextInWindowUnits) {
  OpenBrowseWindow();
  ControlId measure = CREATE(0, ctl::Text, 0, -1);
  EXPECT_EQ(measure, 6);  // the lowest free number
  SETFONT(measure, GetPropS(prop::FontName, bw::List), static_cast<int>(GetPropV(prop::FontSize, bw::List)), -1,
          static_cast<int>(GetPropV(prop::FontStyle, bw::List)));
  SetPropS(prop::Text, measure, "State name with a very long header");
  EXPECT_EQ(GetPropV(prop::Width, measure), 34 * HeadlessBackend::kCharWidth);
  EXPECT_EQ(GetPropV(prop::Height, measure), HeadlessBackend::kLineHeight);
  SetPropS(prop::Text, measure, "Zip");
  EXPECT_EQ(GetPropV(prop::Width, measure), 12);
  EXPECT_EQ(GetPropV(prop::Visible, measure), 0);  // created hidden
  SETPOSITION(measure, 5, kUnchanged, 50, kUnchanged);
  EXPECT_EQ(GetPosition(measure), (Rect{5, 0, 50, HeadlessBackend::kLineHeight}));
  DESTROY(measure);
  EXPECT_EQ(GetPropS(prop::Text, measure), "");
  EXPECT_EQ(CREATE(0, ctl::Button), 6);  // the number is free again
  SetPropS(prop::Text, 6, "&Insert");
  EXPECT_EQ(GetPosition(6), (Rect{0, 0, 7 * 4 + 12, HeadlessBackend::kLineHeight + 6}));
  EXPECT_EQ(CREATE(2, ctl::Button), 7);  // 2 is taken
  EXPECT_EQ(CREATE(0, 0), 0);            // no such type
}

TEST_F(PropertyTest, SizingTheWindowQueuesSizedOnlyWhenItsSizeChanges) {
  OpenBrowseWindow();
  SETPOSITION(0, 10, 20, kUnchanged, kUnchanged);  // moved only
  SETPOSITION(0, kUnchanged, kUnchanged, 458, kUnchanged);
  SetPropV(prop::WindowHeight, 0, 238);
  SetPropV(prop::WindowHeight, 0, 238);
  headless->closeBox();
  std::vector<SeenEvent> seen = RunLoop();
  ASSERT_EQ(seen.size(), 5u);  // 515, 561 of opening, two sizes, 513
  EXPECT_EQ(seen[2].event, event::Sized);
  EXPECT_EQ(seen[3].event, event::Sized);
  EXPECT_EQ(GetPosition(0), (Rect{10, 20, 458, 238}));
}

TEST_F(PropertyTest, BadPropertiesControlsIndicesAndTargetsAnswerEmptyAndSetNothing) {
  Window w = OpenBrowseWindow();
  WindowView before = DescribeWindow(w.number);
  struct Bad {
    int property;
    ControlId control;
    int index;
    int target;
  };
  const Bad cases[] = {
      {0, 0, 0, 0},                           // no property 0
      {-31744, bw::List, 0, 0},               // negative numbers
      {12345, bw::List, 0, 0},                // unknown number
      {prop::Text, 99, 0, 0},                 // no control 99
      {prop::Text, -3, 0, 0},                 // nor -3
      {prop::Text, bw::List, 0, 9999},        // no window 9999
      {prop::Text, bw::List, 0, -7},          // no such target
      {prop::Text, 0, 0, kSystemTarget},      // not a runtime property
      {prop::ColumnHeader, bw::List, 0, 0},   // columns count from 1
      {prop::ColumnHeader, bw::List, 10, 0},  // nine columns
      {prop::ColumnWidth, bw::List, -1, 0},
      {prop::ColumnHeader, bw::Close, 1, 0},  // a button has no columns
      {prop::AlertKey, bw::List, 0, 0},       // alert slots 1..255
      {prop::AlertKey, bw::List, 256, 0},
      {prop::Selection, bw::Close, 0, 0},  // not a list
      {prop::ThumbPosition, bw::AutofitAll, 0, 0},
      {prop::VisibleRows, bw::Sheet, 0, 0},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.property << " " << c.control << " " << c.index << " " << c.target);
    EXPECT_EQ(GetPropS(c.property, c.control, c.index, c.target), "");
    EXPECT_EQ(GetPropV(c.property, c.control, c.index, c.target), 0);
    SetPropS(c.property, c.control, "X", c.index, c.target);
    SetPropV(c.property, c.control, 7, c.index, c.target);
  }
  // Read-only properties keep their values.
  SetPropV(prop::Type, bw::List, ctl::Button);
  SetPropV(prop::VisibleRows, bw::List, 99);
  SetPropV(prop::ColumnExists, bw::List, 0, 3);
  SetPropV(prop::TargetWindow, 0, 77, 0, kSystemTarget);
  SetPropF(prop::Text, bw::List, FieldRef());
  EXPECT_EQ(DescribeWindow(w.number), before);
  EXPECT_EQ(GetPropV(prop::TargetWindow, 0, 0, kSystemTarget), w.number);
  // Calls on missing controls do nothing either.
  for (ControlId missing : {0, 99, -1}) {
    ENABLE(missing);
    HIDE(missing);
    DESTROY(missing);
    SETFONT(missing == 0 ? 98 : missing, "Courier", 12);
    if (missing != 0) SETPOSITION(missing, 1, 2, 3, 4);
    EXPECT_EQ(CHOICE(missing), 0);
    EXPECT_EQ(GetPosition(missing == 0 ? 98 : missing), Rect{});
  }
  EXPECT_EQ(DescribeWindow(w.number), before);
}

TEST_F(PropertyTest, ListSelectionAndThumbStayInTheirRanges) {
  BrowseRows rows(3);
  OpenBrowseWindow(&rows.queue);
  SetPropV(prop::Selection, bw::List, 2);
  EXPECT_EQ(CHOICE(bw::List), 2);
  SetPropV(prop::Selection, bw::List, 9);
  EXPECT_EQ(CHOICE(bw::List), 3);
  SetPropV(prop::Selection, bw::List, -4);
  EXPECT_EQ(CHOICE(bw::List), 0);
  SetPropV(prop::ThumbPosition, bw::List, 250);
  EXPECT_EQ(GetPropV(prop::ThumbPosition, bw::List), 100);
  SetPropV(prop::Selection, bw::Sheet, 2);  // one tab only
  EXPECT_EQ(GetPropV(prop::Selection, bw::Sheet), 1);
}

TEST_F(PropertyTest, SystemPropertiesAndUnknownResources) {
  SetPropV(prop::DeferMoves, 0, 5, 0, kSystemTarget);
  EXPECT_EQ(GetPropV(prop::DeferMoves, 0, 0, kSystemTarget), 5);
  EXPECT_EQ(GetPropV(prop::TargetWindow, 0, 0, kSystemTarget), 0);
  Window w{42};
  EXPECT_FALSE(pwopen(w, "Quillet$NOSUCH", "X"));
  EXPECT_FALSE(w);
  EXPECT_EQ(ERRCODE(), err::FileNotFound);
  EXPECT_TRUE(pwopen(w, quillet::kQueryWindow, "P19$W"));
  EXPECT_EQ(ERRCODE(), 0);
  EXPECT_EQ(GetPropS(prop::Text), "Example values");
  EXPECT_EQ(GetPropS(prop::Text, quillet::query_window::Ok), "&OK");
  EXPECT_EQ(GetPropS(prop::Text, quillet::query_window::Cancel), "Cancel");
}

}  // namespace
}  // namespace qor::testing

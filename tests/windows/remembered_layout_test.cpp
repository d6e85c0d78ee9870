// A window's layout kept between runs: what Keep writes, and what Restore gives back, or
// leaves alone, on the browse window over the headless backend (one screen of 1920 by
// 1080 units).
#include "windows/remembered_layout.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/backend.h"
#include "platform/ui/controls.h"
#include "platform/ui/desktop.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/properties.h"
#include "platform/ui/windows.h"
#include "resources/window_resources.h"
#include "tests/support/headless_session.h"

namespace quillet::testing {
namespace {

namespace bw = browse_window;
// Checks that a window's rectangle and its list's column widths survive from one run to the next
// as comma-separated numbers in the user settings. Keep writes them under this section, Restore
// reads them back and applies what passes its checks, and Forget removes them. The fixture plays a
// new run by calling OpenWindow again: the window is built anew as designed, while the settings
// stay with the headless session.
constexpr const char* kSection = "browse-window";

class RememberedLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    headless_ = &qor::testing::StartHeadlessSession({.windows = RegisterWindowResources});
    OpenWindow();
  }
  // The browse window as a run of the program builds it (again): its designed size is
  // its smallest.
  void OpenWindow() {
    // Frees the window of the run before, so that nothing moved or resized there carries over.
    if (window_) qor::freewindow(window_);
    qor::pwopen(window_, kBrowseWindow, "QUICKWINDOW", {});
    // Restore measures a kept size against these two limits: a width of 300 is refused because it
    // is below 358.
    qor::SetPropV(qor::prop::MinWidth, 0, 358);
    qor::SetPropV(qor::prop::MinHeight, 0, 188);
  }
  void TearDown() override { qor::testing::EndHeadlessSession(); }

  std::vector<int> Widths() const {
    std::vector<int> widths;
    // Columns count from 1, and the browse list has nine of them.
    for (int c = 1; c <= 9; ++c) widths.push_back(static_cast<int>(qor::GetPropV(qor::prop::ColumnWidth, bw::List, c)));
    return widths;
  }

  qor::HeadlessBackend* headless_ = nullptr;
  qor::Window window_;
  RememberedLayout layout_{kSection};
};

TEST_F(RememberedLayoutTest, WhatIsKeptComesBackInTheNextRun) {
  qor::SETPOSITION(0, 100, 50, 500, 300);
  // The value comes before the column here: column 2 gets a width of 120. When reading, as in
  // Widths(), the column is the third argument.
  qor::SetPropV(qor::prop::ColumnWidth, bw::List, 120, 2);
  layout_.Keep(bw::List);
  EXPECT_EQ(qor::GetUserSetting(kSection, "window"), "100,50,500,300");
  // The widths of all nine columns are written, not just the changed one, as Restore refuses a
  // list of any other length.
  EXPECT_EQ(qor::GetUserSetting(kSection, "columns"), "80,120,80,80,80,80,80,16,64");

  // The next run: the window as designed, then restored.
  OpenWindow();
  EXPECT_TRUE(layout_.Restore(bw::List));
  EXPECT_EQ(qor::GetPosition(0), (qor::Rect{100, 50, 500, 300}));
  EXPECT_EQ(Widths(), (std::vector<int>{80, 120, 80, 80, 80, 80, 80, 16, 64}));
}

TEST_F(RememberedLayoutTest, OnlyWhatIsWholeAndFitsIsRestored) {
  // Taken before anything is restored, as the measure for the cases in which the window must stay
  // as it was built.
  const qor::Rect designed = qor::GetPosition(0);
  const std::vector<int> designedWidths = Widths();
  const std::string centred = std::to_string(qor::kUnchanged);
  struct Case {
    const char* name;
    std::string window, columns;
    std::optional<qor::Rect> restored;  // nullopt: the window stays as designed
    bool widthsRestored;
  };
  // The screen is 1920 wide, so 1700 plus 400 ends at 2100 and is refused, as is a width of 2000
  // even at 0. A list with a trailing comma is refused as a whole, though its numbers alone would
  // fit. 99999999999 is more than a 32-bit integer can hold.
  const std::vector<Case> cases = {
      {"whole", "10,20,400,200", "1,2,3,4,5,6,7,8,9", qor::Rect{10, 20, 400, 200}, true},
      {"smaller than the design", "10,20,300,200", "", std::nullopt, false},
      {"beyond the screen's right edge", "1700,20,400,200", "", std::nullopt, false},
      {"above the screen", "10,-5,400,200", "", std::nullopt, false},
      {"bigger than the screen", "0,0,2000,200", "", std::nullopt, false},
      {"a place left to the desktop", centred + "," + centred + ",400,200", "", std::nullopt, false},
      {"three numbers", "10,20,400", "", std::nullopt, false},
      {"not numbers", "ten,20,400,200", "eighty", std::nullopt, false},
      {"trailing comma", "10,20,400,200,", "1,2,3,4,5,6,7,8,9,", std::nullopt, false},
      {"a column too many", "", "1,2,3,4,5,6,7,8,9,10", std::nullopt, false},
      {"a column too few", "", "1,2,3,4,5,6,7,8", std::nullopt, false},
      {"a negative width", "", "1,2,3,4,-5,6,7,8,9", std::nullopt, false},
      {"a width beyond any screen", "", "1,2,3,4,5,6,7,8,40000", std::nullopt, false},
      {"numbers too big", "99999999999,20,400,200", "", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenWindow();
    // Settings outlive OpenWindow, so those of the case before must go first.
    layout_.Forget();
    // An empty string in the table means that the setting is not there at all, not that it is
    // empty.
    if (!c.window.empty()) qor::PutUserSetting(kSection, "window", c.window);
    if (!c.columns.empty()) qor::PutUserSetting(kSection, "columns", c.columns);
    // The result tells whether the window's rectangle was restored.
    EXPECT_EQ(layout_.Restore(bw::List), c.restored.has_value());
    EXPECT_EQ(qor::GetPosition(0), c.restored.value_or(designed));
    const std::vector<int> kept = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(Widths(), c.widthsRestored ? kept : designedWidths);
  }
}

TEST_F(RememberedLayoutTest, ForgetRemovesTheWindowsSectionOnly) {
  layout_.Keep(bw::List);
  qor::PutUserSetting("another-window", "window", "1,2,3,4");
  layout_.Forget();
  // Compares the whole store, keyed by section and name, so both entries that Keep wrote must be
  // gone and the other window's must be untouched.
  EXPECT_EQ(headless_->settings(), (std::map<std::string, std::string>{{"another-window/window", "1,2,3,4"}}));
}

}  // namespace
}  // namespace quillet::testing

// The browse window's layout kept between runs, on the real widgets: the size, position
// and column widths of one run come back in the next (laid out for that size, the
// designed size still the smallest), --reset-layout forgets them, a kept size the screen
// cannot hold is not used, and the settings live in the person's configuration folder.
#include <QScreen>
#include <QSettings>
#include <QWidget>
#include <filesystem>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "platform/ui/controls.h"
#include "platform/ui/properties.h"
#include "platform/ui/windows.h"
#include "resources/window_resources.h"
#include "tests/app/app_fixture.h"

namespace qor {
void PrintTo(const Rect& r, std::ostream* os);
}  // namespace qor

namespace quillet::testing {
namespace {

namespace bw = browse_window;
namespace fs = std::filesystem;

class LayoutTest : public ProgramTest {
 public:
  void TearDown() override {
    UseProgramOptions({});
    ProgramTest::TearDown();
  }
  // What a run showed: the window's rectangle, column 2's width, the list's rectangle
  // and the window's smallest size (window units).
  struct Seen {
    qor::Rect window, list;
    int column2 = 0, minWidth = 0, minHeight = 0;
  };
  void Look(Seen& seen) {
    Then("the first page is shown", [this] { return List() != nullptr && List()->model()->rowCount() > 0; });
    Do("look", [this, &seen] {
      qor::SETTARGET(qor::Window{BrowseWindow()});
      seen.window = qor::GetPosition(0);
      seen.list = qor::GetPosition(bw::List);
      seen.column2 = static_cast<int>(qor::GetPropV(qor::prop::ColumnWidth, bw::List, 2));
      seen.minWidth = static_cast<int>(qor::GetPropV(qor::prop::MinWidth));
      seen.minHeight = static_cast<int>(qor::GetPropV(qor::prop::MinHeight));
    });
  }
  QWidget* Window() const { return backend().window(BrowseWindow()); }
  int PixelsX(int units) const { return backend().window(BrowseWindow())->units().toPixelsX(units); }
  int PixelsY(int units) const { return backend().window(BrowseWindow())->units().toPixelsY(units); }
};

TEST_F(LayoutTest, TheSizePlaceAndColumnWidthsOfOneRunComeBackInTheNext) {
  MakeDataFile(100);
  OpenAtItsOwnSize();
  Seen opened, first, second, reset;
  Then("the window is as wide as its columns need", [this] {
    qor::SETTARGET(qor::Window{BrowseWindow()});
    return List() != nullptr && qor::GetPosition(0).width > 358;
  });
  Look(opened);
  Do("resize, move, widen column 2", [&] {
    Window()->resize(PixelsX(458), PixelsY(238));
    Window()->move(PixelsX(40), PixelsY(30));
    const QPoint divider = Divider(2);
    Drag(List()->header()->viewport(), divider, divider + QPoint(PixelsX(30), 0));
  });
  Then("the runtime has it all", [&] {
    qor::SETTARGET(qor::Window{BrowseWindow()});
    const qor::Rect window = qor::GetPosition(0);
    return window.width == 458 && window.height == 238 && window.x == 40 && window.y == 30 &&
           qor::GetPropV(qor::prop::ColumnWidth, bw::List, 2) != 80;
  });
  Look(first);
  CloseWithButton();
  RunProgram();

  Look(second);
  CloseWithButton();
  RunProgram();

  UseProgramOptions(ProgramOptions{.resetLayout = true});
  Look(reset);
  CloseWithButton();
  RunProgram();

  EXPECT_EQ(second.window, (qor::Rect{40, 30, 458, 238}));
  EXPECT_EQ(second.column2, first.column2);
  EXPECT_EQ(second.list, (qor::Rect{8, 20, 442, 196})) << "the controls are laid out for the kept size";
  EXPECT_EQ(second.minWidth, 358) << "the designed size stays the smallest";
  EXPECT_EQ(second.minHeight, 188);
  EXPECT_EQ(opened.window.height, 188);
  EXPECT_EQ(opened.list.width, opened.window.width - 16) << "the list is widened with the window";
  EXPECT_EQ(reset.window.width, opened.window.width) << "the opening size comes back";
  EXPECT_EQ(reset.window.height, 188);
  EXPECT_EQ(reset.column2, 80);
  EXPECT_EQ(reset.list, opened.list);

  EXPECT_TRUE(fs::exists(ConfigFolder() / "Quillet" / "quillet.ini")) << "kept in the configuration folder";
  for (const auto& entry : fs::directory_iterator(fs::current_path()))
    EXPECT_NE(entry.path().extension(), ".ini") << entry.path() << ": nothing is kept in the working folder";
}

// Ctrl++ and Ctrl+- zoom the list's font a point at a time (the list reads the rows that
// fit then), Ctrl+0 gives back its designed size, and the size is kept with the layout.
TEST_F(LayoutTest, CtrlPlusMinusAndZeroZoomTheListsFontAndTheSizeIsKept) {
  MakeDataFile(300);
  int designed = 0, rows = 0, next = 0;
  std::vector<int> sizes;
  const auto size = [this] {
    return static_cast<int>(qor::GetPropV(qor::prop::FontSize, bw::List, 0, BrowseWindow()));
  };
  const auto press = [this](int key) { PressKey(List()->table(), key, {}, Qt::ControlModifier); };
  Then("the first page is shown", [&] {
    designed = size();
    rows = PageRows();
    return List() != nullptr && !ShownRows().empty();
  });
  const auto step = [&](const std::string& name, int key, int expected) {
    Do(name, [&, key] { press(key); });
    Then(name + " done",
         [&, expected] { return size() == designed + expected && static_cast<int>(ShownRows().size()) == PageRows(); });
    Do("note", [&] { sizes.push_back(size() - designed); });
  };
  step("Ctrl++", Qt::Key_Equal, 1);
  step("Ctrl++ again", Qt::Key_Plus, 2);
  Do("the page", [&] { EXPECT_LT(PageRows(), rows) << "a larger font fits fewer rows"; });
  step("Ctrl+-", Qt::Key_Minus, 1);
  step("Ctrl+0", Qt::Key_0, 0);
  step("Ctrl++ to keep", Qt::Key_Equal, 1);
  CloseWithButton();
  RunProgram();
  EXPECT_EQ(sizes, (std::vector<int>{1, 2, 1, 0, 1}));

  Then("the next run", [&] {
    next = size();
    return List() != nullptr && !ShownRows().empty();
  });
  CloseWithButton();
  RunProgram();
  EXPECT_EQ(next, designed + 1) << "the zoomed size was not kept";
}

TEST_F(LayoutTest, AKeptSizeTheScreenCannotHoldIsNotUsed) {
  MakeDataFile(20);
  {
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, "Quillet", "quillet");
    settings.setValue("browse-window/window", "0,0,20000,15000");
    settings.setValue("browse-window/columns", "10,20,30,40,50,60,70,80,90");
  }
  Seen seen;
  Look(seen);
  CloseWithButton();
  RunProgram();
  EXPECT_GE(seen.window.width, 358) << "the window opens at its own size";
  EXPECT_LT(seen.window.width, 20000);
  EXPECT_EQ(seen.window.height, 188);
  EXPECT_EQ(seen.column2, 20) << "the column widths fit any window";
}

}  // namespace
}  // namespace quillet::testing

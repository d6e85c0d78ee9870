// The size a window opens at on Qt when no place is kept for it: as wide as its list's
// columns need, never narrower than designed, never wider than the screen. Also run with
// QT_SCALE_FACTOR=2 (tests/platform/qt/CMakeLists.txt).
#include <QScreen>
#include <algorithm>
#include <string>

#include "platform/qt/qt_fonts.h"
#include "platform/qt/qt_list.h"
#include "platform/ui/controls.h"
#include "platform/ui/properties.h"
#include "platform/ui/window_resource.h"
#include "platform/ui/windows.h"
#include "resources/window_resources.h"
#include "tests/platform/qt/qt_fixture.h"

namespace qor::testing {
namespace {

constexpr ControlId kList = 1;

// A window of `width` units with a list of `columns` columns of 60 units each.
WindowResource ListWindow(int width, int columns) {
  WindowResource r;
  r.name = "QtTest$LISTWINDOW";
  r.title = "List";
  r.font = {"Arial", 8, 400, -1};
  r.rect = {kUnchanged, kUnchanged, width, 100};
  r.resizable = true;
  ControlResource list;
  list.id = kList;
  list.type = ctl::List;
  list.rect = {4, 4, width - 8, 80};
  list.font = r.font;
  list.vscroll = true;
  for (int n = 0; n < columns; ++n) list.format += "60L(2)|M~C" + std::to_string(n) + "~@s10@";
  r.controls = {list};
  return r;
}

struct SizeCase {
  const char* name;
  WindowResource resource;
  bool kept;  // a place and size kept from an earlier run is given before the window shows
};

std::string SizeCaseName(const ::testing::TestParamInfo<SizeCase>& info) { return info.param.name; }

class QtWindowSizeTest : public QtTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(QtWindowSizeTest, TheWindowOpensAsWideAsItsColumnsNeedWithinTheScreen) {
  const SizeCase& c = GetParam();
  Window w;
  ASSERT_TRUE(pwopen(w, c.resource, c.resource.name));
  OPENwindow(w);
  if (c.kept) SETPOSITION(0, 10, 10, c.resource.rect.width, c.resource.rect.height);
  const qt::WindowUnits units(c.resource.font);
  const int designed = units.toPixelsX(c.resource.rect.width);
  int opened = 0, screen = 0, overflow = 0;
  std::int64_t taken = 0;
  RunLoop([&](const SeenEvent&) {
    QWidget* window = backend().window(w.number);
    if (window == nullptr || !window->isVisible()) return 0;
    if (opened == 0) {
      opened = window->width();
      screen = window->screen()->availableGeometry().width();
      // The columns against the rows' area as laid out at the designed size (the list
      // itself is widened by the runtime's resizer, not here).
      const auto* list = qobject_cast<qt::ListControl*>(backend().controlWidget(w.number, kList));
      overflow = list->header()->length() - list->table()->viewport()->width();
    }
    taken = GetPropV(prop::WindowWidth);
    return taken == units.toUnitsX(opened) ? -1 : 0;
  });
  EXPECT_FALSE(timedOut());
  EXPECT_GE(opened, designed) << "never narrower than designed";
  if (c.kept || overflow <= 0) {
    EXPECT_EQ(opened, designed);
  } else {
    EXPECT_EQ(opened, std::max(designed, std::min(designed + overflow, screen)));
    if (screen > designed) {
      EXPECT_GT(opened, designed) << "the columns need more room";
    }
  }
  EXPECT_LE(opened, std::max(designed, screen)) << "never wider than the screen";
  EXPECT_EQ(taken, units.toUnitsX(opened)) << "the runtime knows the width";
}

INSTANTIATE_TEST_SUITE_P(Sizes, QtWindowSizeTest,
                         ::testing::Values(SizeCase{"ColumnsFit", ListWindow(200, 2), false},
                                           SizeCase{"ColumnsNeedMore", ListWindow(140, 5), false},
                                           SizeCase{"ColumnsWiderThanTheScreen", ListWindow(200, 60), false},
                                           SizeCase{"TheBrowseWindow", quillet::BrowseWindowResource(), false},
                                           SizeCase{"AKeptSizeWins", ListWindow(140, 5), true}),
                         SizeCaseName);

}  // namespace
}  // namespace qor::testing

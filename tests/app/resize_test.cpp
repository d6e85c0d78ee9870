// The browse window resized by the person: its controls follow (the sheet and the list
// stretch, the buttons keep their size and move with the bottom right corner, the status
// line stays below the list and grows with it), going back to the first size puts every
// control back, and the window is never smaller than at its start.
#include <QWidget>
#include <map>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/geometry.h"
#include "platform/ui/windows.h"
#include "resources/window_resources.h"
#include "tests/app/app_fixture.h"

namespace qor {
// Found by the test's messages through the rectangle's own namespace.
void PrintTo(const Rect& r, std::ostream* os) {
  *os << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}
}  // namespace qor

namespace quillet::testing {
namespace {

namespace bw = browse_window;
using Layout = std::map<qor::ControlId, qor::Rect>;

constexpr int kWidth = 358, kHeight = 188;
// The status line, in the layouts.
constexpr qor::ControlId kStatus = -1;

class ResizeTest : public ProgramTest {
 public:
  // The runtime's rectangle of each moved control, and where its widget is drawn.
  Layout Runtime() const {
    Layout layout;
    qor::SETTARGET(qor::Window{BrowseWindow()});
    for (qor::ControlId c : {bw::List, bw::AutofitAll, bw::Sheet, bw::Close}) layout[c] = qor::GetPosition(c);
    layout[kStatus] = qor::GetPosition(StatusLine());
    return layout;
  }
  Layout Drawn() const {
    Layout layout;
    QWidget* window = backend().window(BrowseWindow());
    const auto& units = backend().window(BrowseWindow())->units();
    for (qor::ControlId c : {bw::List, bw::AutofitAll, bw::Close}) {
      QWidget* widget = Widget(c);
      const QPoint at = widget->mapTo(window, QPoint(0, 0));
      layout[c] = {units.toUnitsX(at.x()), units.toUnitsY(at.y()), units.toUnitsX(widget->width()),
                   units.toUnitsY(widget->height())};
    }
    return layout;
  }
  void ResizeTo(const std::string& name, int width, int height, Layout& runtime, Layout& drawn) {
    Do(name, [this, width, height] {
      const auto& units = backend().window(BrowseWindow())->units();
      backend().window(BrowseWindow())->resize(units.toPixelsX(width), units.toPixelsY(height));
    });
    Then(name + ": the controls follow", [this, width, height, &runtime, &drawn] {
      const qor::Rect window = qor::GetPosition(0);
      if (window.width != width || window.height != height) return false;
      runtime = Runtime();
      drawn = Drawn();
      return runtime.at(bw::Close) == drawn.at(bw::Close);
    });
  }
};

TEST_F(ResizeTest, GrowingBy100By50StretchesTheListAndMovesTheButtonsAndShrinkingBackRestoresAll) {
  MakeDataFile(100);
  Layout recorded, grownRuntime, grownDrawn, backRuntime, backDrawn;
  Then("the window is shown", [&] { return List() != nullptr && List()->model()->rowCount() > 0; });
  Do("record", [&] { recorded = Runtime(); });
  ResizeTo("grow", kWidth + 100, kHeight + 50, grownRuntime, grownDrawn);
  ResizeTo("shrink back", kWidth, kHeight, backRuntime, backDrawn);
  CloseWithButton();
  RunProgram();

  // The status line under the list, level with the buttons, ends 5 units before them and
  // stretches with the window.
  const Layout atStart = {{bw::List, {8, 20, 342, 146}},
                          {bw::AutofitAll, {245, 171, 45, 14}},
                          {bw::Sheet, {4, 4, 350, 162}},
                          {bw::Close, {300, 171, 45, 14}},
                          {kStatus, {8, 174, 232, 8}}};
  const Layout grown = {{bw::List, {8, 20, 442, 196}},
                        {bw::AutofitAll, {345, 221, 45, 14}},
                        {bw::Sheet, {4, 4, 450, 212}},
                        {bw::Close, {400, 221, 45, 14}},
                        {kStatus, {8, 224, 332, 8}}};
  EXPECT_EQ(recorded, atStart);
  EXPECT_EQ(grownRuntime, grown);
  EXPECT_EQ(backRuntime, atStart);
  for (qor::ControlId c : {bw::List, bw::AutofitAll, bw::Close}) {
    SCOPED_TRACE("control " + std::to_string(c));
    EXPECT_EQ(grownDrawn.at(c), grown.at(c)) << "the widget is not where the runtime put the control";
    EXPECT_EQ(backDrawn.at(c), atStart.at(c));
  }
}

TEST_F(ResizeTest, TheWindowCannotBeMadeSmallerThanAtItsStart) {
  MakeDataFile(20);
  QSize minimum, start, pixels;
  Then("the window is shown", [&] { return List() != nullptr; });
  Do("shrink", [&] {
    QWidget* window = backend().window(BrowseWindow());
    const auto& units = backend().window(BrowseWindow())->units();
    start = window->size();
    pixels = {units.toPixelsX(kWidth), units.toPixelsY(kHeight)};
    minimum = window->minimumSize();
    window->resize(start.width() - 40, start.height() - 30);
    start = window->size();
  });
  CloseWithButton();
  RunProgram();
  EXPECT_EQ(minimum, pixels);
  EXPECT_EQ(start, pixels);
}

}  // namespace
}  // namespace quillet::testing

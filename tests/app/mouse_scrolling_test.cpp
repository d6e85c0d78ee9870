// The mouse on the browse window's list, on the real widgets: a wheel notch moves as many
// rows as the desktop's wheel setting says (3 by default), and the scroll thumb moves the
// list while it is dragged, landing where it is released.
#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <algorithm>
#include <vector>

#include "platform/ui/input.h"
#include "resources/window_resources.h"
#include "tests/app/app_fixture.h"

namespace quillet::testing {
namespace {

// Drives the list with synthetic wheel and mouse events and compares the rows it shows with the
// records expected at that position. The Do and Then steps are queued first and run inside
// RunProgram, so their lambdas fill locals that are checked after it returns. The thumb test runs
// the program twice: a stepwise drag yields a release position, and the second run jumps straight
// there and must show the same page.
constexpr int kRecords = 2000;

class MouseScrollingTest : public ProgramTest {
 public:
  struct Shown {
    std::vector<Person> rows;
    int selection = 0;
  };
  Shown Now() const { return {ShownRows(), ShownSelection()}; }
  void WaitForFirstPage() {
    // Requires a full page, so the data must hold more records than the page has rows; the test
    // for more than 0 stops an empty list from matching a page size of 0.
    Then("the first page is shown",
         [this] { return PageRows() > 0 && static_cast<int>(ShownRows().size()) == PageRows(); });
  }
  void WheelNotch(int notches) {
    QWidget* viewport = List()->table()->viewport();
    const QPointF at(10, 10);
    // Qt counts 120 angle units per notch, negative for down, so -4 sends one event of -480 rather
    // than four events.
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
  }
  QScrollBar* Bar() const { return List()->scrollBar(); }
  QPoint ThumbCentre() const {
    // The option is filled by hand because QScrollBar's initStyleOption is protected. The style
    // then gives the thumb's rectangle in the bar's own coordinates, which Mouse expects.
    QStyleOptionSlider option;
    option.initFrom(Bar());
    option.orientation = Qt::Vertical;
    option.minimum = Bar()->minimum();
    option.maximum = Bar()->maximum();
    option.sliderPosition = Bar()->sliderPosition();
    option.sliderValue = Bar()->value();
    option.pageStep = Bar()->pageStep();
    return Bar()->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, Bar()).center();
  }
  void Mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    // Qt reports no causing button for a move; the buttons argument is the state after the event,
    // hence none on release.
    QMouseEvent event(type, at, Bar()->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(Bar(), &event);
  }
};

TEST_F(MouseScrollingTest, AWheelNotchMovesThreeRows) {
  // The 4 and 15 below rest on three rows a notch.
  ASSERT_EQ(QGuiApplication::styleHints()->wheelScrollLines(), 3) << "the desktop's default";
  MakeDataFile(kRecords);
  Shown afterOne, afterFive;
  int page = 0;
  WaitForFirstPage();
  Do("one notch down", [&] {
    page = PageRows();
    WheelNotch(-1);
  });
  Then("the selection moved", [&] {
    afterOne = Now();
    return afterOne.selection != 1;
  });
  Do("four notches more", [&] { WheelNotch(-4); });
  Then("the page moved", [&] {
    afterFive = Now();
    return !afterFive.rows.empty() && afterFive.rows != afterOne.rows;
  });
  CloseWithButton();
  RunProgram();

  EXPECT_EQ(afterOne.selection, 4);
  EXPECT_EQ(afterOne.rows, Expected(0, static_cast<std::size_t>(page)));
  // Fifteen rows down from row 1: the selection stays on the last row, the page has
  // moved by the rest.
  EXPECT_EQ(afterFive.selection, page);
  // With a page of 12, 11 of the 15 rows take the selection to the last row and the other 4 scroll
  // the page. The sum needs a page of at most 15 rows.
  EXPECT_EQ(afterFive.rows, Expected(static_cast<std::size_t>(15 - (page - 1)), static_cast<std::size_t>(page)));
}

TEST_F(MouseScrollingTest, TheListFollowsTheThumbWhileItIsDraggedAndLandsWhereItIsReleased) {
  MakeDataFile(kRecords);
  QPoint grab;
  std::vector<std::vector<Person>> whileHeld;
  std::vector<Person> landed, direct;
  int releasedAt = -1;
  WaitForFirstPage();
  Do("grab the thumb", [&] {
    grab = ThumbCentre();
    Mouse(QEvent::MouseButtonPress, grab, Qt::LeftButton);
  });
  for (int part = 1; part <= 3; ++part) {
    // The step runs after the loop has ended, so part is captured by value. A bar 200 pixels high
    // gives moves of 40, 80 and 120 from the grab point.
    Do("move the thumb",
       [&, part] { Mouse(QEvent::MouseMove, grab + QPoint(0, Bar()->height() * part / 5), Qt::LeftButton); });
    Then("the list follows while the button is held", [&] {
      const std::vector<Person> rows = ShownRows();
      // Waits for rows that differ from both the previous stop and the first page, so each stop
      // adds one new page to whileHeld.
      if (rows.empty() || (!whileHeld.empty() && rows == whileHeld.back()) || rows == Expected(0, rows.size()))
        return false;
      EXPECT_TRUE(Bar()->isSliderDown());
      whileHeld.push_back(rows);
      return true;
    });
  }
  Do("release", [&] {
    // Read before the release, which comes at the last move's point and so should not scroll
    // further.
    releasedAt = Bar()->sliderPosition();
    Mouse(QEvent::MouseButtonRelease, grab + QPoint(0, Bar()->height() * 3 / 5), Qt::NoButton);
  });
  Then("settled", [&] {
    landed = ShownRows();
    return !landed.empty();
  });
  CloseWithButton();
  RunProgram();
  ASSERT_EQ(whileHeld.size(), 3u);
  // Still -1 if the release step never ran; at 0 the second run would wait in vain for a page
  // other than the first.
  ASSERT_GT(releasedAt, 0);

  // The same program with the thumb put straight at the release position.
  WaitForFirstPage();
  Do("the thumb at once", [&] { qor::input::ThumbDragged(BrowseWindow(), browse_window::List, releasedAt); });
  Then("the list moved", [&] {
    direct = ShownRows();
    return !direct.empty() && direct != Expected(0, direct.size());
  });
  CloseWithButton();
  RunProgram();
  EXPECT_EQ(landed, direct);
  EXPECT_EQ(landed, whileHeld.back());
}

}  // namespace
}  // namespace quillet::testing

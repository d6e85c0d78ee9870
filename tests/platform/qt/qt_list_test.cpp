// The list box on Qt: the rows of its queue in the columns of its format, and the
// events its keys, mouse, wheel, scroll bar and dividers give.
#include "platform/qt/qt_list.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollBar>
#include <QStyleHints>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <QtTest/QTest>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>

#include "platform/core/queue.h"
#include "platform/core/text.h"
#include "platform/qt/qt_fonts.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/list_format.h"
#include "platform/ui/properties.h"
#include "resources/window_resources.h"
#include "tests/platform/qt/qt_fixture.h"

namespace qor::testing {
namespace {

// Drives the browse window's list box with real keys, clicks, drags and wheel turns, and checks
// the events and properties the program sees. QtListTest fills a queue of fixed-width records,
// opens the window over it and gives access to the Qt parts of the list. Cases queue input with
// Later from inside RunLoop, so that it arrives when the loop waits. What they check is read while
// the loop still runs, in the handler of the expected event or in the queued action, and compared
// after the loop has ended.
constexpr ControlId kList = quillet::browse_window::List;

// The browse window's list queue record.
struct ListRow {
  // The text fields hold no terminating zero: Fixed pads them with blanks to their full size, and
  // readers have to go by that size.
  char lname[20], fname[20], add1[20], city[20], state[20], zip[20], country[20];
  char sex[1];
  std::int32_t date;
  std::uint8_t mark;
  char position[1024];
};

// The static layout is made once and lives as long as the program, so the reference stays valid
// for the queues built on it. The fields are added in the order of the record, and the first nine
// come out as the nine columns of the list.
const RecordLayout& ListRowLayout() {
  static const RecordLayout layout = RecordLayout::Of<ListRow>()
                                         .add("DAT:LNAME", &ListRow::lname)
                                         .add("DAT:FNAME", &ListRow::fname)
                                         .add("DAT:ADD1", &ListRow::add1)
                                         .add("DAT:CITYFROM", &ListRow::city)
                                         .add("DAT:STATEFROM", &ListRow::state)
                                         .add("DAT:ZIPFROM", &ListRow::zip)
                                         .add("DAT:COUNTRYFROM", &ListRow::country)
                                         .add("DAT:SEX", &ListRow::sex)
                                         .add("DAT:LA_DATE", &ListRow::date)
                                         .add("MARK", &ListRow::mark)
                                         .add("VIEWPOSITION", &ListRow::position);
  return layout;
}

// The runtime's day number of a date: day 4 is 1801-01-01.
std::int32_t Day(int year, unsigned month, unsigned day) {
  using namespace std::chrono;
  // 1801-01-01 is 0 days from itself and gives 4; 2024-03-05 is 81513 days later and gives 81517.
  // The rows use 0 for no date, which no day from 1801 on can give.
  return static_cast<std::int32_t>(
      (sys_days{std::chrono::year{year} / month / day} - sys_days{std::chrono::year{1801} / 1 / 1}).count() + 4);
}

// A text longer than the field is cut at its size and a shorter one keeps the blanks behind it:
// Adams in 20 bytes is 5 letters and 15 blanks.
void Fixed(char* field, std::size_t size, const char* text) {
  std::memset(field, ' ', size);
  std::memcpy(field, text, std::min(size, std::strlen(text)));
}

// The helpers are public because functions outside the class call them: RowCentre, Wheel and the
// lambdas in the table of input cases.
class QtListTest : public QtTest {
 public:
  // The browse window over three rows (or `count`, the three again and again); row
  // `selected` selected, the thumb at 40.
  Window OpenWithRows(int count = 3, int selected = 2) {
    const struct {
      const char *lname, *fname, *sex;
      std::int32_t date;
    } rows[] = {
        {"Adams", "Ann", "F", Day(2024, 3, 5)}, {"Baker", "Bob", "M", 0}, {"Clark", "Cy", "M", Day(1999, 12, 31)}};
    // The rows repeat in threes, so of 8 rows the sixth is Clark again. The queue is a member that
    // is not emptied here: a second call within one case adds to the rows already there.
    for (int n = 0; n < count; ++n) {
      const auto& r = rows[n % 3];
      ListRow& buffer = *static_cast<ListRow*>(queue_.buffer());
      // The blanks also fill the numbers of the record, where four of them would read as the date
      // 538976288. The date and the mark therefore have to be set after this.
      std::memset(&buffer, ' ', sizeof buffer);
      Fixed(buffer.lname, sizeof buffer.lname, r.lname);
      Fixed(buffer.fname, sizeof buffer.fname, r.fname);
      Fixed(buffer.state, sizeof buffer.state, "Oregon");
      Fixed(buffer.sex, sizeof buffer.sex, r.sex);
      buffer.date = r.date;
      buffer.mark = 0;
      ADDqueue(queue_);
    }
    Window w;
    // EXPECT rather than ASSERT, since ASSERT works only in a function that returns nothing and
    // this one returns the window.
    EXPECT_TRUE(pwopen(w, quillet::kBrowseWindow, "QUICKWINDOW", {&queue_}));
    // The selection and the thumb are set before OPENwindow, so that the list has them when the
    // loop starts.
    SetPropV(prop::Selection, kList, selected);
    SetPropV(prop::ThumbPosition, kList, 40);
    OPENwindow(w);
    window_ = w;
    return w;
  }
  // Looked up by the window's number at every call, so OpenWithRows must have run first, and no
  // pointer to a control of an earlier window is kept.
  qt::ListControl* List() { return backend().listControl(window_.number, kList); }

  // Runs the loop; `act` runs once the window is shown and waits for input; the loop
  // ends at the first event `until` of the list (answered -1). Returns every event.
  std::vector<SeenEvent> ActUntil(std::function<void()> act, int until,
                                  const std::function<void(const SeenEvent&)>& atUntil = {}) {
    // The input itself causes events, and `decide` sees those too; without this flag each of them
    // would queue the input again.
    bool acted = false;
    return RunLoop([&](const SeenEvent& e) {
      if (!acted) {
        acted = true;
        Later(act);
      }
      // The same event number from another control does not end the loop. If the list's event does
      // not come, the watchdog closes the window and timedOut() tells the case.
      if (e.event == until && e.field == kList) {
        // Called before the answer that ends the loop, so the properties are read as the program
        // would find them while handling the event.
        if (atUntil) atUntil(e);
        return -1;
      }
      return 0;
    });
  }

  // The centre of a part of the list's scroll bar.
  QPoint ScrollBarPart(QStyle::SubControl part) {
    // QScrollBar keeps its own way of filling this option protected, so it is filled here by hand.
    // The style places the thumb and the track from the range, page step and position; leaving one
    // out would move the point that is clicked.
    QScrollBar* bar = List()->scrollBar();
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.subControls = QStyle::SC_All;
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar).center();
  }

  // A point on the right divider of column `column` (1-based) in the header's viewport.
  QPoint Divider(int column) {
    QHeaderView* header = List()->header();
    const int section = column - 1;
    // The last pixel that still belongs to the section: one that starts at 100 and is 80 wide
    // gives 179. Half the header's height keeps the point away from the top and bottom edges.
    return {header->sectionViewportPosition(section) + header->sectionSize(section) - 1, header->height() / 2};
  }

 private:
  Queue queue_{ListRowLayout()};
  Window window_;
};

TEST_F(QtListTest, RowsAreDrawnInTheColumnsOfTheFormat) {
  OpenWithRows();
  // Expected sizes are converted from window units with this font, so the checks hold whatever
  // pixel size the font has on the machine.
  const qt::WindowUnits units(FontSpec{"Arial", 8, 400, -1});
  bool acted = false;
  RunLoop([&](const SeenEvent&) {
    if (acted) return 0;
    acted = true;
    Later([&] {
      qt::ListControl* list = List();
      ASSERT_NE(list, nullptr);
      const qt::ListModel& model = *list->model();
      ASSERT_EQ(model.rowCount(), 3);
      ASSERT_EQ(model.columnCount(), 9);
      // The test counts rows and columns from 1 and the model from 0, so cell(1, 1) is index(0,
      // 0).
      const auto cell = [&](int row, int column) { return model.index(row - 1, column - 1).data().toString(); };
      EXPECT_EQ(cell(1, 1), "Adams");
      EXPECT_EQ(cell(1, 2), "Ann");
      EXPECT_EQ(cell(1, 5), "Oregon");
      EXPECT_EQ(cell(2, 8), "M");           // @s1
      EXPECT_EQ(cell(1, 9), "03/05/2024");  // @d02b: mm/dd/yyyy
      EXPECT_EQ(cell(3, 9), "12/31/1999");
      EXPECT_EQ(cell(2, 9), "");  // @d02b: blank for no date

      const QStringList headers = {"LName", "FName",   "Address", "City", "State name with a very long header",
                                   "Zip",   "Country", "Sex",     "Date"};
      const int widths[] = {80, 80, 80, 80, 80, 80, 80, 16, 64};
      int left = 0;
      for (int c = 0; c < 9; ++c) {
        SCOPED_TRACE(c + 1);
        EXPECT_EQ(model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), headers[c]);
        // A width is the difference between two converted edges, not a converted width, so
        // rounding does not add up along the row. For the eighth column it is the pixels of 576
        // less those of 560.
        EXPECT_EQ(list->header()->sectionSize(c), units.toPixelsX(left + widths[c]) - units.toPixelsX(left));
        EXPECT_EQ(list->header()->sectionResizeMode(c), QHeaderView::Interactive);
        left += widths[c];
        // The date column is the exception: its cells are aligned right, and its header is centred
        // and so has no indent.
        const bool date = c == 8;
        // The alignment may hold a vertical part as well; the mask leaves the horizontal part to
        // compare.
        EXPECT_EQ(model.index(0, c).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignHorizontal_Mask,
                  date ? Qt::AlignRight : Qt::AlignLeft);
        EXPECT_EQ(model.index(0, c).data(qt::ListModel::kIndentRole).toInt(), units.toPixelsX(2));
        EXPECT_EQ(model.headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>() &
                      Qt::AlignHorizontal_Mask,
                  date ? Qt::AlignHCenter : Qt::AlignLeft);
        EXPECT_EQ(model.headerData(c, Qt::Horizontal, qt::ListModel::kIndentRole).toInt(),
                  date ? 0 : units.toPixelsX(2));
        EXPECT_TRUE(model.index(0, c).data(qt::ListModel::kDividerRole).toBool());
      }
      // One row and the header are 10 units high (a line of the window's font and 2).
      EXPECT_EQ(list->table()->rowHeight(0), units.toPixelsY(10));
      EXPECT_TRUE(list->header()->isVisible());
      EXPECT_EQ(list->header()->height(), units.toPixelsY(10));
      // The runtime's scroll bar, not the table's.
      EXPECT_EQ(list->table()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
      EXPECT_TRUE(list->scrollBar()->isVisible());
      EXPECT_EQ(list->scrollBar()->minimum(), 0);
      EXPECT_EQ(list->scrollBar()->maximum(), 100);
      EXPECT_EQ(list->scrollBar()->value(), 40);
      const QModelIndexList selected = list->table()->selectionModel()->selectedRows();
      ASSERT_EQ(selected.size(), 1);
      // Row 1 of the model is the row 2 that OpenWithRows selects.
      EXPECT_EQ(selected.front().row(), 1);
      EXPECT_EQ(list->geometry(), units.toPixels({8, 20, 342, 146}));
      POST(event::CloseWindow);
    });
    return 0;
  });
  EXPECT_FALSE(timedOut());
}

struct ListInputCase {
  const char* name;
  std::function<void(QtListTest&)> act;
  SeenEvent expected;  // the first event of the list with this number ends the case
  int selection = 0;   // CHOICE at that event; 0: not checked
  int mouseRow = 0;    // property 31776 at that event; 0: not checked
  int alert = 0;       // a code alerted on the list first
};

class QtListInputTest : public QtListTest, public ::testing::WithParamInterface<ListInputCase> {};

TEST_P(QtListInputTest, InputOnTheListGivesItsEvent) {
  const ListInputCase& c = GetParam();
  OpenWithRows();
  // Set after the window is open and before the loop runs, so the alert is in place when the input
  // comes.
  if (c.alert) SetPropV(prop::AlertKey, kList, c.alert, 1);
  int selection = 0, mouseRow = 0;
  // ActUntil gets just the event number. An event with the right number but a wrong key code or
  // character thus ends the loop at once and fails the comparison below, instead of running into
  // the time limit.
  std::vector<SeenEvent> seen = ActUntil([&] { c.act(*this); }, c.expected.event,
                                         [&](const SeenEvent&) {
                                           // Both are read inside the handler, where they belong
                                           // to this event.
                                           selection = CHOICE(kList);
                                           mouseRow = static_cast<int>(GetPropV(prop::MouseRow, kList));
                                         });
  EXPECT_FALSE(timedOut());
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), c.expected);
  if (c.selection) {
    EXPECT_EQ(selection, c.selection);
  }
  if (c.mouseRow) {
    EXPECT_EQ(mouseRow, c.mouseRow);
  }
}

// The point is in the coordinates of the table's viewport, so the clicks have to go to the
// viewport and not to the table. Row 1 is the first.
QPoint RowCentre(QtListTest& test, int row) {
  return test.List()->table()->visualRect(test.List()->model()->index(row - 1, 0)).center();
}

// The event is sent straight to the viewport, with the turn in the angle delta: 120 is one notch,
// and a negative value turns down. The pixel delta is left empty, as with a plain mouse wheel.
void Wheel(QtListTest& test, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* viewport = test.List()->table()->viewport();
  const QPointF at(10, 10);
  QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(viewport, &wheel);
}

// Letters arrive as AlertKey without having been alerted: B gives the key code of the capital and
// the character b, and Shift is added to the code. The wheel and the arrow of the scroll bar give
// the scroll events without a key code, but a click on the track carries PgUp. The right button
// leaves row 2 selected while the mouse row is 3, which tells the two properties apart.
const ListInputCase kListInputCases[] = {
    {"PageDown",
     [](QtListTest& t) { QTest::keyClick(t.List()->table(), Qt::Key_PageDown); },
     {event::PageDown, kList, 0, key::PgDn, 0}},
    {"PageUp",
     [](QtListTest& t) { QTest::keyClick(t.List()->table(), Qt::Key_PageUp); },
     {event::PageUp, kList, 0, key::PgUp, 0}},
    {"Down",
     [](QtListTest& t) { QTest::keyClick(t.List()->table(), Qt::Key_Down); },
     {event::ScrollDown, kList, 0, key::Down, 0}},
    {"Home",
     [](QtListTest& t) { QTest::keyClick(t.List()->table(), Qt::Key_Home); },
     {event::ScrollTop, kList, 0, key::Home, 0}},
    {"End",
     [](QtListTest& t) { QTest::keyClick(t.List()->table(), Qt::Key_End); },
     {event::ScrollBottom, kList, 0, key::End, 0}},
    {"ALetter",
     [](QtListTest& t) { QTest::keyClick(t.List()->table(), Qt::Key_B); },
     {event::AlertKey, kList, 0, 'B', 'b'}},
    {"AShiftedLetter",
     [](QtListTest& t) { QTest::sendKeyEvent(QTest::Click, t.List()->table(), Qt::Key_C, "C", Qt::ShiftModifier); },
     {event::AlertKey, kList, 0, 'C' + key::Shift, 'C'}},
    {"AnAlertedKey",
     [](QtListTest& t) { QTest::keyClick(t.List()->table(), Qt::Key_Insert); },
     {event::AlertKey, kList, 0, key::Insert, 0},
     0,
     0,
     key::Insert},
    {"ClickOnARow",
     [](QtListTest& t) { QTest::mouseClick(t.List()->table()->viewport(), Qt::LeftButton, {}, RowCentre(t, 3)); },
     {event::NewSelection, kList, 0, key::MouseLeft, 0},
     3,
     3},
    {"DoubleClickOnARow",
     [](QtListTest& t) { QTest::mouseDClick(t.List()->table()->viewport(), Qt::LeftButton, {}, RowCentre(t, 1)); },
     {event::NewSelection, kList, 0, key::MouseDouble, 0},
     1,
     1},
    {"AlertedRightButtonOnARow",
     [](QtListTest& t) { QTest::mouseClick(t.List()->table()->viewport(), Qt::RightButton, {}, RowCentre(t, 3)); },
     {event::AlertKey, kList, 0, key::MouseRightUp, 0},
     2,
     3,
     key::MouseRightUp},
    {"WheelUp", [](QtListTest& t) { Wheel(t, 120); }, {event::ScrollUp, kList, 0, 0, 0}},
    {"WheelDown", [](QtListTest& t) { Wheel(t, -120); }, {event::ScrollDown, kList, 0, 0, 0}},
    {"ScrollBarDownArrow",
     [](QtListTest& t) {
       QTest::mouseClick(t.List()->scrollBar(), Qt::LeftButton, {}, t.ScrollBarPart(QStyle::SC_ScrollBarAddLine));
     },
     {event::ScrollDown, kList, 0, 0, 0}},
    {"ScrollBarTrackAboveTheThumb",
     [](QtListTest& t) {
       // The thumb stands at 40 of 100, so there is track above it to click.
       QTest::mouseClick(t.List()->scrollBar(), Qt::LeftButton, {}, t.ScrollBarPart(QStyle::SC_ScrollBarSubPage));
     },
     {event::PageUp, kList, 0, key::PgUp, 0}},
};

std::string ListInputName(const ::testing::TestParamInfo<ListInputCase>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(Input, QtListInputTest, ::testing::ValuesIn(kListInputCases), ListInputName);

TEST_F(QtListTest, DraggingTheThumbGivesItsPosition) {
  OpenWithRows();
  int thumb = -1, released = -1;
  std::vector<SeenEvent> seen = ActUntil(
      [&] {
        QScrollBar* bar = List()->scrollBar();
        const QPoint from = ScrollBarPart(QStyle::SC_ScrollBarSlider);
        QTest::mousePress(bar, Qt::LeftButton, {}, from);
        QTest::mouseMove(bar, from + QPoint(0, bar->height() / 4));
        // Read while the button is still down, so it is the position of the drag itself that the
        // reported one is compared with.
        released = bar->sliderPosition();
        QTest::mouseRelease(bar, Qt::LeftButton, {}, from + QPoint(0, bar->height() / 4));
      },
      event::ScrollDrag, [&](const SeenEvent&) { thumb = static_cast<int>(GetPropV(prop::ThumbPosition, kList)); });
  EXPECT_FALSE(timedOut());
  // Without this check a thumb that had not moved would pass, as both values would be 40.
  EXPECT_GT(released, 40);
  EXPECT_EQ(thumb, released);
}

TEST_F(QtListTest, AWheelNotchScrollsAsManyRowsAsTheDesktopSays) {
  // Each case: the desktop's lines per notch, the wheel's turns (120 a notch), the rows.
  struct Case {
    int lines;
    std::vector<int> deltas;
    int rowsDown;
  };
  // With 3 lines a notch, two half turns of 60 add up to 3 rows and a turn of 40, a third of a
  // notch, gives 1. In the last case one row down and one up cancel out.
  const Case cases[] = {{3, {-120}, 3}, {5, {-120}, 5}, {3, {-60, -60}, 3}, {3, {-40}, 1}, {1, {-120, 120}, 0}};
  QStyleHints* hints = QGuiApplication::styleHints();
  // The setting belongs to the application, which the cases share, so it is put back at the end.
  const int before = hints->wheelScrollLines();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.lines << " lines a notch, " << c.deltas.size() << " turns");
    OpenWithRows();
    hints->setWheelScrollLines(c.lines);
    bool acted = false;
    std::vector<SeenEvent> seen = RunLoop([&](const SeenEvent&) {
      if (!acted) {
        acted = true;
        Later([&] {
          for (int delta : c.deltas) Wheel(*this, delta);
          POST(event::CloseWindow);
        });
      }
      return 0;
    });
    // One scroll event stands for one row, so the rows moved are the downs less the ups.
    EXPECT_EQ(static_cast<int>(EventsOf(seen, event::ScrollDown).size()) -
                  static_cast<int>(EventsOf(seen, event::ScrollUp).size()),
              c.rowsDown);
    // The fixture does this between cases; here every pass opens the window anew, so it is done
    // between passes too.
    ResetWindowServices();
  }
  hints->setWheelScrollLines(before);
}

// Shift with the wheel moves the columns sideways, not the rows; Ctrl with it is Ctrl++ or
// Ctrl+- for the program, once a notch.
TEST_F(QtListTest, ShiftWithTheWheelScrollsSidewaysAndCtrlWithItZooms) {
  OpenWithRows();
  // The two keys are alerted under different indexes, 1 and 2, so that both hold at once.
  SetPropV(prop::AlertKey, kList, key::Ctrl + 0xBB, 1);
  SetPropV(prop::AlertKey, kList, key::Ctrl + 0xBD, 2);
  int sideways = 0;
  std::vector<SeenEvent> seen = RunLoop([&](const SeenEvent& e) {
    if (e.event != event::OpenWindow) return 0;
    Later([&] {
      QScrollBar* bar = List()->table()->horizontalScrollBar();
      const int before = bar->value();
      Wheel(*this, -120, Qt::ShiftModifier);
      sideways = bar->value() - before;
      Wheel(*this, 120, Qt::ControlModifier);
      // Two half turns make one notch, so they must give a single key; the whole turn before them
      // gives the other one.
      Wheel(*this, -60, Qt::ControlModifier);
      Wheel(*this, -60, Qt::ControlModifier);
      POST(event::CloseWindow);
    });
    return 0;
  });
  EXPECT_GT(sideways, 0) << "the columns did not move sideways";
  EXPECT_TRUE(EventsOf(seen, event::ScrollDown).empty()) << "the rows moved";
  std::vector<int> keys;
  // Just the key codes of the list's alerts are kept, in the order they came, so a key sent once
  // too often shows as an extra entry.
  for (const SeenEvent& e : seen)
    if (e.event == event::AlertKey && e.field == kList) keys.push_back(e.keyCode);
  EXPECT_EQ(keys, (std::vector<int>{key::Ctrl + 0xBB, key::Ctrl + 0xBD}));
}

TEST_F(QtListTest, TheThumbIsReportedWhileItIsDraggedAndWhereItIsReleased) {
  OpenWithRows();
  QScrollBar* bar = nullptr;
  QPoint from;
  std::vector<int> positions;    // the thumb at each event 20
  std::vector<bool> buttonDown;  // whether the thumb was still held then
  int released = -1;
  // Counts the stages of the drag: 1 once the first move is queued, then one more at each
  // ScrollDrag. At 2 and 3 the next move is queued, at 4 the release. A move is thus made after
  // the one before it has been reported, and an event caused by the release would add a fourth
  // position.
  int step = 0;
  RunLoop([&](const SeenEvent& e) {
    if (step == 0) {
      step = 1;
      Later([&] {
        bar = List()->scrollBar();
        from = ScrollBarPart(QStyle::SC_ScrollBarSlider);
        QTest::mousePress(bar, Qt::LeftButton, {}, from);
        QTest::mouseMove(bar, from + QPoint(0, bar->height() / 8));
      });
    }
    if (e.event == event::ScrollDrag && e.field == kList) {
      positions.push_back(static_cast<int>(GetPropV(prop::ThumbPosition, kList)));
      buttonDown.push_back(bar->isSliderDown());
      ++step;
      if (step == 2) {
        Later([&] { QTest::mouseMove(bar, from + QPoint(0, bar->height() / 4)); });
      } else if (step == 3) {
        Later([&] { QTest::mouseMove(bar, from + QPoint(0, bar->height() / 3)); });
      } else if (step == 4) {
        Later([&] {
          released = bar->sliderPosition();
          // Released at the very point of the last move, so the release has no new position to
          // report.
          QTest::mouseRelease(bar, Qt::LeftButton, {}, from + QPoint(0, bar->height() / 3));
          Later([] { POST(event::CloseWindow); });  // after anything the release reports
        });
      }
    }
    return 0;
  });
  EXPECT_FALSE(timedOut());
  ASSERT_EQ(positions.size(), 3u) << "three moves, and a release where the last one left the thumb";
  EXPECT_EQ(buttonDown, (std::vector<bool>{true, true, true})) << "each move is reported while the button is held";
  EXPECT_LT(40, positions[0]);
  EXPECT_LT(positions[0], positions[1]);
  EXPECT_LT(positions[1], positions[2]);
  EXPECT_EQ(positions[2], released) << "the list lands where the thumb is released";
}

TEST_F(QtListTest, DraggingADividerGivesTheColumnItsNewWidth) {
  OpenWithRows();
  const qt::WindowUnits units(FontSpec{"Arial", 8, 400, -1});
  int before = 0, width = 0, clicked = 0;
  std::vector<SeenEvent> seen = ActUntil(
      [&] {
        // The header takes its mouse input through its viewport, and Divider gives points in the
        // viewport's coordinates. The divider is worked out before the drag, since it moves with
        // the column.
        QWidget* header = List()->header()->viewport();
        before = List()->header()->sectionSize(1);
        const QPoint divider = Divider(2);
        QTest::mousePress(header, Qt::LeftButton, {}, divider);
        QTest::mouseMove(header, divider + QPoint(15, 0));
        QTest::mouseMove(header, divider + QPoint(30, 0));
        QTest::mouseRelease(header, Qt::LeftButton, {}, divider + QPoint(30, 0));
      },
      event::ColumnResize,
      [&](const SeenEvent&) {
        width = static_cast<int>(GetPropV(prop::ColumnWidth, kList, 2));
        clicked = static_cast<int>(GetPropV(prop::ClickedColumn, kList));
      });
  EXPECT_FALSE(timedOut());
  // The property is in window units, so the old pixel width plus the 30 pixels of the drag is
  // converted before comparing.
  EXPECT_EQ(width, units.toUnitsX(before + 30));
  EXPECT_EQ(clicked, 2);
}

TEST_F(QtListTest, DoubleClickingADividerGivesColumnResizeThenKeyCodeFiveAndFitsNothingItself) {
  OpenWithRows();
  int clicked = 0, sectionBefore = 0, sectionAfter = 0;
  bool acted = false, checked = false;
  std::vector<SeenEvent> seen = RunLoop([&](const SeenEvent& e) {
    if (!acted) {
      acted = true;
      Later([&] {
        // Section 4 is column 5, the one with the very long header; if the list fitted the column
        // itself, this width would change.
        sectionBefore = List()->header()->sectionSize(4);
        QTest::mouseDClick(List()->header()->viewport(), Qt::LeftButton, {}, Divider(5));
      });
    }
    if (e.event == event::ColumnResize && !checked) {
      checked = true;
      clicked = static_cast<int>(GetPropV(prop::ClickedColumn, kList));
      // The width is read in a queued action, after the event has been handled, so a change made
      // in answer to it would be seen as well.
      Later([&] {
        sectionAfter = List()->header()->sectionSize(4);
        POST(event::CloseWindow);
      });
    }
    return 0;
  });
  EXPECT_FALSE(timedOut());
  ASSERT_EQ(EventsOf(seen, event::ColumnResize).size(), 1u);
  EXPECT_EQ(clicked, 5);
  EXPECT_EQ(sectionAfter, sectionBefore);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().event, event::CloseWindow);
  EXPECT_EQ(seen.back().keyCode, key::MouseDouble);  // the key code that followed event 30
}

TEST_F(QtListTest, AnEditorOverACellIsShownFocusedWithItsTextSelectedAndTakesWhatIsTyped) {
  Window w = OpenWithRows();  // row 2 selected
  char edited[20];
  Fixed(edited, sizeof edited, "Baker");
  const ControlId editor = CREATE(0, ctl::Entry);  // made hidden
  SetPropS(prop::Picture, editor, "@s20");
  // Ties the entry to `edited`: the field supplies the text shown, and UPDATE later writes what
  // was typed back into it. The array therefore has to outlive the loop.
  SetPropF(prop::Use, editor, FieldRef::Of(edited));
  // Alerted, so that Tab reaches the program as an event of the editor, which is what ends the
  // loop below.
  SetPropV(prop::AlertKey, editor, key::Tab, 1);
  SetPropV(prop::ColumnEditor, kList, editor, 1);  // laid over the cell: shown there
  DISPLAY(editor);
  SELECT(editor);
  QRect placed, cell;
  bool visible = false, focused = false, acted = false;
  QString selected;
  std::string typed;
  std::vector<SeenEvent> seen = RunLoop([&](const SeenEvent& e) {
    if (!acted) {
      acted = true;
      Later([&] {
        auto* entry = qobject_cast<QLineEdit*>(backend().controlWidget(w.number, editor));
        ASSERT_NE(entry, nullptr);
        visible = entry->isVisible();
        focused = backend().window(w.number)->focusWidget() == entry;
        selected = entry->selectedText();
        placed = entry->geometry();
        const QRect inList = List()->cellRect(2, 1);
        // cellRect is in the list's coordinates and the editor's geometry in the window's, so the
        // cell is moved into the window before the two are compared.
        cell = QRect(List()->mapTo(backend().window(w.number), inList.topLeft()), inList.size());
        QTest::keyClicks(entry, "Brown");
        QTest::keyClick(entry, Qt::Key_Tab);
      });
    }
    if (e.event == event::AlertKey && e.field == editor) {
      // The typed text is still in the control; without UPDATE the field would go on holding
      // Baker.
      UPDATE(editor);
      // The field has no terminating zero, so it is read by its size and the blanks behind the
      // text are cut off.
      typed = std::string(TrimRight(std::string_view(edited, sizeof edited)));
      return -1;
    }
    return 0;
  });
  EXPECT_FALSE(timedOut());
  EXPECT_TRUE(visible);
  EXPECT_TRUE(focused);
  EXPECT_EQ(selected, "Baker");  // wholly selected: typing replaces it
  EXPECT_FALSE(cell.isEmpty());
  EXPECT_EQ(placed, cell);
  EXPECT_EQ(typed, "Brown");
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), (SeenEvent{event::AlertKey, editor, 0, key::Tab, 0}));
}

TEST_F(QtListTest, AColumnInTheSystemsGreyTextColourIsPaintedGrey) {
  OpenWithRows();
  SetPropV(prop::ColumnTextColor, kList, kSystemGrayText, 2);
  // The darkest pixel of a cell's text: the text's colour where the glyphs are solid
  // (small text is antialiased, so few pixels are exactly the pen's colour).
  int plain = 0, greyed = 0, grey = 0, text = 0;
  bool acted = false;
  RunLoop([&](const SeenEvent&) {
    if (acted) return 0;
    acted = true;
    Later([&] {
      QTableView* table = List()->table();
      // A picture of the viewport alone, so that the rectangles visualRect gives fit it without an
      // offset.
      const QImage image = table->viewport()->grab().toImage();
      const auto darkest = [&](int column) {
        int found = 255;
        const QRect r = table->visualRect(List()->model()->index(0, column - 1));  // row 1: not selected
        // QRect::right() is the last pixel inside the rectangle, so the inner loop stops one
        // column short of it and keeps the divider at the right edge out of the search.
        for (int y = r.top(); y <= r.bottom(); ++y)
          for (int x = r.left(); x < r.right(); ++x) found = std::min(found, qGray(image.pixel(x, y)));
        return found;
      };
      plain = darkest(1);
      greyed = darkest(2);
      grey = qGray(table->palette().color(QPalette::Disabled, QPalette::Text).rgb());
      text = qGray(table->palette().color(QPalette::Normal, QPalette::Text).rgb());
      POST(event::CloseWindow);
    });
    return 0;
  });
  EXPECT_FALSE(timedOut());
  // The limits below rest on this gap. With the grey more than 64 above the text colour, plain may
  // reach text + 32 while greyed starts above text + 56, so no single shade passes both.
  ASSERT_GT(grey - text, 64);  // the style's grey text is told apart from its text
  EXPECT_LE(plain, text + 32);
  EXPECT_GE(greyed, grey - 8);
  EXPECT_LE(greyed, grey + 8);
}

// A message box asked over the list stays off its selected row (a delete's question lets
// the person see the record it is about), has no minimise or maximise button, and Ctrl+C
// copies its text.
TEST_F(QtListTest, AMessageBoxOverTheListLeavesTheSelectedRowInSightAndCopiesItsText) {
  Window w = OpenWithRows(8, 6);
  QRect row, box;
  Qt::WindowFlags flags;
  QString copied;
  RunLoop([&](const SeenEvent& e) {
    if (e.event != event::OpenWindow) return 0;
    // Looked at once the box is shown and Qt has processed what followed its showing.
    Later([&] {
      const QRect cell = List()->cellRect(6, 1);
      // The whole width of the list at the height of the cell, in screen coordinates, because
      // frameGeometry() of the box is in those.
      row = QRect(List()->mapToGlobal(QPoint(0, cell.top())), QSize(List()->width(), cell.height()));
      auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (shown == nullptr) return;
      // Waited for boundedly; where it ends is what the test checks below.
      static_cast<void>(QTest::qWaitFor([&] { return !shown->frameGeometry().intersects(row); }, 2000));
      box = shown->frameGeometry();
      flags = shown->windowFlags();
      QTest::keyClick(shown, Qt::Key_C, Qt::ControlModifier);
      // Read before the box is accepted, while the answer to Ctrl+C is fresh.
      copied = QGuiApplication::clipboard()->text();
      shown->accept();
    });
    // Blocks until the action queued above accepts the box; that action runs inside the box's own
    // event loop, which is why it has to be queued first.
    MessageBox("Are you sure you want to delete the highlighted record?", "Confirm Delete", icon::Exclamation,
               button::Yes + button::No, button::No);
    return -1;
  });
  // An empty rectangle intersects nothing, so without this check and the next one the case would
  // pass with no box or no row at all.
  ASSERT_FALSE(box.isEmpty()) << "no message box was shown";
  EXPECT_FALSE(row.isEmpty());
  EXPECT_FALSE(box.intersects(row)) << "the box covers the selected row";
  EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_EQ(copied, "Are you sure you want to delete the highlighted record?");
  (void)w;
}

// Through Qt's accessibility interfaces: the list is named and described, the window is
// a window, and a text (the status line) reads as it was last set.
TEST_F(QtListTest, TheListIsNamedAndDescribedTheWindowIsAWindowAndATextReadsAsSet) {
  Window w = OpenWithRows();
  const ControlId status = CREATE(20, ctl::Text);
  SETPOSITION(status, 8, 171, 200, 8);
  UNHIDE(status);
  QString name, description, statusName;
  QAccessible::Role windowRole = QAccessible::NoRole;
  RunLoop([&](const SeenEvent& e) {
    if (e.event != event::OpenWindow) return 0;
    // Set once the window is open, so the name read below has to follow a text that changed after
    // the control was made.
    SetPropS(prop::Text, status, "3 records");
    Later([&] {
      // The table inside the list is the widget asked, so the name and description have to be on
      // it and not just on the control around it.
      QAccessibleInterface* list = QAccessible::queryAccessibleInterface(List()->table());
      name = list->text(QAccessible::Name);
      description = list->text(QAccessible::Description);
      windowRole = QAccessible::queryAccessibleInterface(backend().window(w.number))->role();
      statusName =
          QAccessible::queryAccessibleInterface(backend().controlWidget(w.number, status))->text(QAccessible::Name);
      POST(event::CloseWindow);
    });
    return 0;
  });
  EXPECT_EQ(name, "Browsing Records");
  EXPECT_TRUE(description.contains("LName")) << description.toStdString();
  EXPECT_EQ(windowRole, QAccessible::Window);
  EXPECT_EQ(statusName, "3 records");
}

}  // namespace
}  // namespace qor::testing

// Real windows from resources on Qt's offscreen platform, driven with real Qt input.
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest/QTest>
#include <functional>
#include <limits>
#include <string>

#include "platform/qt/qt_fonts.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/properties.h"
#include "platform/ui/window_resource.h"
#include "resources/window_resources.h"
#include "tests/platform/qt/qt_fixture.h"

namespace qor::testing {
namespace {

// A small form: an entry, a default button, another button, a text, and a sheet with
// two tabs, each with a button on it.
const WindowResource& FormResource() {
  // Built at the first call and shared by the tests that follow in the same process. It is handed
  // out as a const reference, so a test changes the opened window and not this description.
  static const WindowResource resource = [] {
    WindowResource r;
    r.name = "QtTest$FORM";
    r.title = "Form";
    r.font = {"Arial", 8, 400, -1};
    r.rect = {kUnchanged, kUnchanged, 200, 120};
    r.resizable = true;
    // Ids and order matter to the tests. Button 2 stands right before button 3, which Shift+Tab
    // from 3 relies on, and button 8 lies on the second tab while 9 lies on the first, so 9 is the
    // one visible at opening.
    r.controls = {
        {.id = 1, .type = ctl::Entry, .rect = {8, 8, 100, 12}, .text = "start"},
        {.id = 2, .type = ctl::Button, .rect = {8, 24, 40, 14}, .text = "&OK", .isDefault = true},
        {.id = 3, .type = ctl::Button, .rect = {52, 24, 40, 14}, .text = "Cancel"},
        {.id = 4, .type = ctl::Text, .rect = {120, 10, kDefaultSize, kDefaultSize}, .text = "Name:"},
        {.id = 5, .type = ctl::Sheet, .rect = {4, 44, 190, 70}},
        {.id = 6, .type = ctl::Tab, .text = "First", .parent = 5},
        {.id = 7, .type = ctl::Tab, .text = "Second", .parent = 5},
        {.id = 8, .type = ctl::Button, .rect = {10, 70, 60, 14}, .text = "On second", .parent = 7},
        {.id = 9, .type = ctl::Button, .rect = {80, 70, 60, 14}, .text = "On first", .parent = 6},
    };
    return r;
  }();
  return resource;
}

// Tests that run the loop share one pattern. RunLoop calls the handler for the runtime's events,
// and the handler hands real input to Later so that it happens while the loop runs; flags or
// counters keep a step from being queued twice. Returning 0 lets the loop go on; returning -1 ends
// it, with that event the last one seen.
class QtWindowTest : public QtTest {
 public:
  // EXPECT and not ASSERT, since a fatal assertion returns without a value and so cannot stand in
  // a function that returns a Window. A failed pwopen is recorded and the test goes on.
  Window Open(const WindowResource& resource) {
    Window w;
    EXPECT_TRUE(pwopen(w, resource, resource.name));
    OPENwindow(w);
    return w;
  }
  template <typename T = QWidget>
  T* Widget(Window w, ControlId control) {
    return qobject_cast<T*>(backend().controlWidget(w.number, control));
  }
};

// Two steps in turn: the click on Close must give Accepted without ending the loop, and closing
// the window after that must end it. The handler returns 0 throughout, so the end comes from the
// window and not from the handler.
TEST_F(QtWindowTest, ClickingCloseGivesAcceptedForItAndTheCloseBoxEndsTheLoop) {
  Window w;
  ASSERT_TRUE(pwopen(w, quillet::kBrowseWindow, "QUICKWINDOW"));
  OPENwindow(w);
  bool clicked = false, closing = false;
  QString title;
  std::vector<SeenEvent> seen = RunLoop([&](const SeenEvent& e) {
    if (!clicked) {
      clicked = true;
      Later([&] {
        auto* close = Widget<QPushButton>(w, quillet::browse_window::Close);
        // A fatal assertion in here leaves this lambda, not the test: the click is skipped, title
        // stays empty, and the checks after the loop fail too.
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->text(), "C&lose");
        title = backend().window(w.number)->windowTitle();
        QTest::mouseClick(close, Qt::LeftButton);
      });
    }
    if (e.event == event::Accepted && !closing) {
      closing = true;
      Later([&] { backend().window(w.number)->close(); });  // the close box
    }
    return 0;
  });
  EXPECT_FALSE(timedOut());
  EXPECT_EQ(title, "Browse the Data File");
  ASSERT_EQ(EventsOf(seen, event::Accepted).size(), 1u);
  const SeenEvent accepted = EventsOf(seen, event::Accepted).front();
  EXPECT_EQ(accepted.field, quillet::browse_window::Close);
  EXPECT_EQ(accepted.accepted, quillet::browse_window::Close);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().event, event::CloseWindow);
  EXPECT_EQ(seen.back().field, 0);
  EXPECT_FALSE(IsWindowOpen(w));
  EXPECT_EQ(backend().window(w.number), nullptr);
}

struct AcceptCase {
  const char* name;
  std::function<void(QtWindowTest&, Window)> act;
  ControlId accepted;
};

class QtAcceptTest : public QtWindowTest, public ::testing::WithParamInterface<AcceptCase> {};

// Exactly one Accepted is expected for one input. Return on button 3 would fail here if it also
// pressed the default button 2, since the list would then hold two events.
TEST_P(QtAcceptTest, TheControlThatTheInputAcceptsGivesEventOne) {
  Window w = Open(FormResource());
  bool acted = false, closing = false;
  std::vector<SeenEvent> seen = RunLoop([&](const SeenEvent& e) {
    if (!acted) {
      acted = true;
      Later([&] { GetParam().act(*this, w); });
    }
    if (e.event == event::Accepted && !closing) {
      closing = true;
      Later([&] { backend().window(w.number)->close(); });
    }
    return 0;
  });
  EXPECT_FALSE(timedOut());
  const std::vector<SeenEvent> accepted = EventsOf(seen, event::Accepted);
  ASSERT_EQ(accepted.size(), 1u);
  EXPECT_EQ(accepted[0].field, GetParam().accepted);
  EXPECT_EQ(accepted[0].accepted, GetParam().accepted);
}

// Return in the entry accepts the entry itself, id 1, and not the default button. On the tab bar
// the key falls to the default button, id 2.
const AcceptCase kAcceptCases[] = {
    {"MouseOnAButton", [](QtWindowTest& test, Window w) { QTest::mouseClick(test.Widget(w, 3), Qt::LeftButton); }, 3},
    {"SpaceOnAButton", [](QtWindowTest& test, Window w) { QTest::keyClick(test.Widget(w, 3), Qt::Key_Space); }, 3},
    {"EnterOnAButton", [](QtWindowTest& test, Window w) { QTest::keyClick(test.Widget(w, 3), Qt::Key_Return); }, 3},
    {"EnterInAnEntry", [](QtWindowTest& test, Window w) { QTest::keyClick(test.Widget(w, 1), Qt::Key_Return); }, 1},
    {"EnterElsewherePressesTheDefaultButton",
     [](QtWindowTest& test, Window w) { QTest::keyClick(test.Widget<QTabWidget>(w, 5)->tabBar(), Qt::Key_Enter); }, 2},
};

// GoogleTest builds the test's name from this, so case names must be unique and hold no spaces.
std::string AcceptCaseName(const ::testing::TestParamInfo<AcceptCase>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(Input, QtAcceptTest, ::testing::ValuesIn(kAcceptCases), AcceptCaseName);

TEST_F(QtWindowTest, TypedTextAndTheLastKeyReachTheRuntime) {
  Window w = Open(FormResource());
  bool acted = false;
  std::string text;
  std::vector<SeenEvent> seen = RunLoop([&](const SeenEvent& e) {
    if (!acted) {
      acted = true;
      Later([&] {
        auto* entry = Widget<QLineEdit>(w, 1);
        // Puts the cursor behind the old text without selecting it, so that typing adds to it: the
        // five characters of start become seven with ab and eight with the accented letter.
        entry->end(false);
        QTest::keyClicks(entry, "ab");
        QTest::sendKeyEvent(QTest::Click, entry, Qt::Key_Eacute, QString::fromUtf8("\xC3\xA9"), Qt::NoModifier);
        QTest::keyClick(entry, Qt::Key_Return);
      });
    }
    if (e.event == event::Accepted) {
      text = GetPropS(prop::Text, 1);
      return -1;
    }
    return 0;
  });
  EXPECT_FALSE(timedOut());
  EXPECT_EQ(text, "startab\xE9");  // Windows-1252
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().event, event::Accepted);
  EXPECT_EQ(seen.back().keyCode, key::Enter);
}

TEST_F(QtWindowTest, AnAlertedKeyGoesToTheRuntimeInsteadOfTheButton) {
  Window w = Open(FormResource());
  // Set before the loop starts, so that it is in force when Space arrives. Without the alert the
  // same key on the same button gives Accepted, as the SpaceOnAButton case shows.
  SetPropV(prop::AlertKey, 3, key::Space, 1);
  bool acted = false;
  std::vector<SeenEvent> seen = RunLoop([&](const SeenEvent& e) {
    if (!acted) {
      acted = true;
      Later([&] { QTest::keyClick(Widget(w, 3), Qt::Key_Space); });
    }
    return e.event == event::AlertKey ? -1 : 0;
  });
  EXPECT_FALSE(timedOut());
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), (SeenEvent{event::AlertKey, 3, 0, key::Space, ' '}));
  EXPECT_TRUE(EventsOf(seen, event::Accepted).empty());
}

TEST_F(QtWindowTest, ControlsArePlacedInWindowUnitsOfTheWindowFont) {
  Window w = Open(FormResource());
  // Must name the same font as FormResource, for the expected pixels are worked out from it.
  const qt::WindowUnits units(FontSpec{"Arial", 8, 400, -1});
  QSize client;
  QRect entry, button;
  int labelPixels = 0, textPixels = 0;
  bool acted = false;
  RunLoop([&](const SeenEvent&) {
    if (acted) return 0;
    acted = true;
    Later([&] {
      client = backend().window(w.number)->size();
      entry = Widget(w, 1)->geometry();
      button = Widget(w, 3)->geometry();
      labelPixels = Widget(w, 4)->width();
      textPixels = QFontMetrics(Widget(w, 4)->font()).horizontalAdvance("Name:");
      POST(event::CloseWindow);
    });
    return 0;
  });
  EXPECT_FALSE(timedOut());
  EXPECT_EQ(client, QSize(units.toPixelsX(200), units.toPixelsY(120)));
  // The width is the difference of two converted edges, not a converted width: the entry spans
  // units 8 to 108 across and 8 to 20 down. Converting 100 by itself could round to another pixel.
  EXPECT_EQ(entry, QRect(units.toPixelsX(8), units.toPixelsY(8), units.toPixelsX(108) - units.toPixelsX(8),
                         units.toPixelsY(20) - units.toPixelsY(8)));
  EXPECT_EQ(button.left(), units.toPixelsX(52));
  // A text of default size is as wide as its text, in whole units.
  EXPECT_GE(labelPixels, textPixels);
  EXPECT_LT(labelPixels, textPixels + units.averageCharWidth());
}

TEST_F(QtWindowTest, ChoosingATabShowsTheControlsOnItOnly) {
  Window w = Open(FormResource());
  // Each starts at the opposite of what is expected, so a step that does not run fails the test
  // instead of passing by default.
  bool before8 = true, before9 = false, after8 = false, after9 = true;
  int selectedTab = 0;
  bool acted = false;
  std::vector<SeenEvent> seen = RunLoop([&](const SeenEvent& e) {
    if (!acted) {
      acted = true;
      Later([&] {
        before8 = Widget(w, 8)->isVisible();
        before9 = Widget(w, 9)->isVisible();
        QTabBar* tabs = Widget<QTabWidget>(w, 5)->tabBar();
        // Qt counts tabs from 0, so tabRect(1) is the second tab; the runtime's Selection counts
        // from 1 and gives 2 for it. Without a point the click would go to the middle of the whole
        // bar.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
      });
    }
    if (e.event == event::NewSelection && e.field == 5) {
      selectedTab = static_cast<int>(GetPropV(prop::Selection, 5));
      Later([&] {
        after8 = Widget(w, 8)->isVisible();
        after9 = Widget(w, 9)->isVisible();
        POST(event::CloseWindow);
      });
    }
    return 0;
  });
  EXPECT_FALSE(timedOut());
  EXPECT_FALSE(before8);
  EXPECT_TRUE(before9);
  EXPECT_EQ(selectedTab, 2);
  EXPECT_TRUE(after8);
  EXPECT_FALSE(after9);
}

TEST_F(QtWindowTest, TheSizeThePersonGivesIsTheRuntimesAndItsLimitsBindThePerson) {
  Window w = Open(FormResource());
  const qt::WindowUnits units(FontSpec{"Arial", 8, 400, -1});
  int sizedEvents = 0;
  std::int64_t width = 0, height = 0;
  QSize minimum;
  std::vector<SeenEvent> seen = RunLoop([&](const SeenEvent& e) {
    if (e.event != event::Sized) return 0;
    // The first Sized belongs to the opening and starts the resize, the second reports the resize.
    // Exactly two are expected, so setting the limits below must not give a third.
    if (++sizedEvents == 1) {  // at opening
      Later([&] { backend().window(w.number)->resize(units.toPixelsX(300), units.toPixelsY(150)); });
    } else {
      width = GetPropV(prop::WindowWidth);
      height = GetPropV(prop::WindowHeight);
      SetPropV(prop::MinWidth, 0, 250);
      SetPropV(prop::MinHeight, 0, 140);
      Later([&] {
        minimum = backend().window(w.number)->minimumSize();
        POST(event::CloseWindow);
      });
    }
    return 0;
  });
  EXPECT_FALSE(timedOut());
  EXPECT_EQ(sizedEvents, 2);
  EXPECT_EQ(width, 300);
  EXPECT_EQ(height, 150);
  EXPECT_EQ(minimum, QSize(units.toPixelsX(250), units.toPixelsY(140)));
}

TEST_F(QtWindowTest, APlaceFromTheSettingsFitsTheScreenOnlyWithinItsRange) {
  const FontSpec font{"Arial", 8, 400, -1};
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  struct Case {
    Rect rect;
    bool fits;
  };
  // With x and width both at the 32-bit maximum, their sum does not fit 32 bits either. The last
  // case leaves the position open and is still refused: the size has to fit by itself.
  const Case cases[] = {
      {{0, 0, 200, 120}, true},
      {{kUnchanged, kUnchanged, 200, 120}, true},
      {{kMax, 0, kMax, 200}, false},  // would overflow when turned into pixels
      {{0, kMax, 200, kMax}, false},
      {{-kMax, 0, 200, 120}, false},
      {{kUnchanged, kUnchanged, kMax, kMax}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(backend().fitsScreen(font, c.rect), c.fits)
        << c.rect.x << "," << c.rect.y << "," << c.rect.width << "," << c.rect.height;
}

TEST_F(QtWindowTest, APresentationMadeBeforeTheRuntimeTookThePersonsSizeDoesNotUndoIt) {
  Window w = Open(FormResource());
  const qt::WindowUnits units(FontSpec{"Arial", 8, 400, -1});
  QSize kept;
  int sizedEvents = 0;
  std::int64_t width = 0;
  RunLoop([&](const SeenEvent& e) {
    if (e.event != event::Sized) return 0;
    if (++sizedEvents == 1) {
      Later([&] {
        QWidget* window = backend().window(w.number);
        window->resize(units.toPixelsX(300), units.toPixelsY(150));
        // Resize, present and measure happen in one step, so the runtime has no turn to take the
        // new size in between. The backend must keep 300 by 150 although the presentation holds
        // the old size; the second Sized then brings 300 to the runtime.
        backend().windowChanged(DescribeWindow(w.number));  // still 200 x 120: not taken yet
        kept = window->size();
      });
      return 0;
    }
    width = GetPropV(prop::WindowWidth);
    return -1;
  });
  EXPECT_FALSE(timedOut());
  EXPECT_EQ(kept, QSize(units.toPixelsX(300), units.toPixelsY(150)));
  EXPECT_EQ(width, 300);
}

TEST_F(QtWindowTest, FocusMovedByThePersonGivesSelected) {
  Window w = Open(FormResource());
  bool clicked = false, tabbed = false;
  std::vector<SeenEvent> seen = RunLoop([&](const SeenEvent& e) {
    if (e.event == event::GainFocus && !clicked) {  // the window is active: focus can move
      clicked = true;
      Later([&] { QTest::mouseClick(Widget(w, 3), Qt::LeftButton); });
    }
    if (e.event == event::Accepted && !tabbed) {
      tabbed = true;
      // Shift+Tab goes back from button 3 to button 2. It is sent to the widget that has the
      // focus, once Accepted shows that the click is done.
      Later([&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier); });
    }
    return e.event == event::Selected && e.field == 2 ? -1 : 0;
  });
  EXPECT_FALSE(timedOut());
  std::vector<SeenEvent> selected = EventsOf(seen, event::Selected);
  ASSERT_EQ(selected.size(), 2u);
  EXPECT_EQ(selected[0].field, 3);
  EXPECT_EQ(selected[1].field, 2);
  EXPECT_EQ(FOCUS(), 2);
}

TEST_F(QtWindowTest, TheCursorIsEveryWindowsAndTheDefaultComesBack) {
  SETCURSOR(std::string_view("\xFF\x01\x03\x7F", 4));  // the runtime's busy cursor
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  SETCURSOR(std::string_view("\xFF\x01\x01\x7F", 4));
  // Qt keeps override cursors as a stack. The second SETCURSOR has to replace the first and not
  // pile up on it, or the single SETCURSOR() below would bring the wait cursor back instead of
  // leaving none.
  ASSERT_NE(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::IBeamCursor);
  SETCURSOR();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(QtWindowTest, HaltEndsTheProcessWithItsLevel) {
  // The threadsafe style starts the test program afresh for the child process instead of only
  // forking, which suits a process that may have threads running. What the child does, such as
  // setHaltThrows(false), does not reach the other tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        backend().setHaltThrows(false);
        Open(FormResource());
        RunLoop([](const SeenEvent&) {
          HALT(3, "File Access Error");
          return 0;
        });
      },
      ::testing::ExitedWithCode(3), "");
}

TEST_F(QtWindowTest, TheProcessEndsCleanlyWithTheBackendStillInUse) {
  // Order inside the child: the old backend goes before the test's application, and the new one
  // comes after both, so that it finds no QApplication and has to make its own.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        // The program's way: the backend makes the QApplication and owns it.
        ResetWindowServices();
        UseBackend(nullptr);
        DropTestApplication();
        UseBackend(std::make_unique<qt::QtBackend>());
        Open(FormResource());
        RunLoop([](const SeenEvent& e) {
          // std::exit does not unwind the stack but does run the destructors of static objects. A
          // crash during that would end the child with a signal, and the test would fail for want
          // of exit code 0.
          if (e.event == event::Sized) std::exit(0);  // no CloseDown: windows still shown
          return 0;
        });
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace qor::testing

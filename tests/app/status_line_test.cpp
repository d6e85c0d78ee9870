// The browse window's status line: its text, the record count made on a thread of its
// own, and, on the real widgets, the count with the selected record's name under the list
// and "No records" in an empty list.
#include <QAccessible>
#include <QLabel>
#include <QTableView>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/browse_procedure.h"
#include "app/command_line.h"
#include "app/record_counter.h"
#include "platform/ui/controls.h"
#include "platform/ui/events.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/threads.h"
#include "platform/ui/windows.h"
#include "resources/window_resources.h"
#include "tests/app/accessibility_log.h"
#include "tests/app/app_fixture.h"
#include "tests/support/headless_session.h"
#include "tools/kvd/commands.h"

namespace quillet::testing {
namespace {

TEST(StatusTextTest, CountThenTheSelectedName) {
  struct Case {
    bool counting;
    std::int64_t count;
    const char *last, *first, *expected;  // Windows-1252
  };
  const Case cases[] = {
      {true, RecordCounter::kUnknown, "Adams", "Ann", "counting\x85  \x97  Adams, Ann"},
      {true, 12, "", "", "counting\x85"},  // the count of an earlier run is not shown while counting
      {false, 0, "", "", "0 records"},
      {false, 1, "Adams", "Ann", "1 record  \x97  Adams, Ann"},
      {false, 999, "O'Neil", "", "999 records  \x97  O'Neil"},
      {false, 1000, "", "Ann", "1,000 records  \x97  Ann"},
      {false, 10000000, "Adams", "Ann", "10,000,000 records  \x97  Adams, Ann"},
      {false, RecordCounter::kUnknown, "Adams", "Ann", "Adams, Ann"},  // a file that could not be counted
      {false, RecordCounter::kUnknown, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(BrowseDataFileProcedure::StatusText(c.counting, c.count, c.last, c.first), c.expected);
  }
}

// The longer form needs three things: a finished count, a known total and a query text. If the
// total is unknown or the query empty, the plain "12 records" is shown, and while counting no
// number appears at all. Zero matches take the plural, 1 of 1 the singular.
TEST(StatusTextTest, AnActiveQueryIsNamedWithTheFilesCount) {
  struct Case {
    bool counting;
    std::int64_t count, total;
    const char *query, *expected;
  };
  const Case cases[] = {
      {false, 12, 1000000, "LNAME *ann", "12 of 1,000,000 records match LNAME *ann  \x97  Adams, Ann"},
      {false, 1, 1, "LNAME *ann", "1 of 1 record matches LNAME *ann  \x97  Adams, Ann"},
      {false, 0, 20, "LNAME *ann", "0 of 20 records match LNAME *ann  \x97  Adams, Ann"},
      {true, 12, 1000000, "LNAME *ann", "counting\x85  \x97  Adams, Ann"},
      {false, 12, RecordCounter::kUnknown, "LNAME *ann", "12 records  \x97  Adams, Ann"},  // the whole not known
      {false, 12, 20, "", "12 records  \x97  Adams, Ann"},  // a filter without a query's values
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(BrowseDataFileProcedure::StatusText(c.counting, c.count, "Adams", "Ann", c.total, c.query), c.expected);
  }
}

// The first two arguments are edges, while a Span is a start and a length: with no buttons, 8 to
// 240 gives a length of 232. A button at 100 with width 45 leaves 8 to 95 on its left, 87 wide,
// and 150 to 240 on its right, 90 wide, so the right side wins. When nothing fits, the result is
// length 0 at the left edge, not a negative length.
TEST(StatusLinePlaceTest, TheWidestRoomBesideTheButtons) {
  using Span = BrowseDataFileProcedure::Span;
  struct Case {
    const char* name;
    std::vector<Span> buttons;
    Span expected;
  };
  // The row from the list's left edge (8) to 5 before "Autofit all" (240), 5 from buttons.
  const Case cases[] = {
      {"none", {}, {8, 232}},
      {"one at the left edge", {{8, 45}}, {58, 182}},
      {"three from the left", {{8, 45}, {63, 45}, {118, 45}}, {168, 72}},
      {"one in the middle: the wider side", {{100, 45}}, {150, 90}},
      {"given out of order", {{118, 45}, {8, 45}, {63, 45}}, {168, 72}},
      {"no room at all", {{8, 240}}, {8, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Span room = BrowseDataFileProcedure::WidestGap(8, 240, c.buttons, 5);
    EXPECT_EQ(room.start, c.expected.start);
    EXPECT_EQ(room.length, c.expected.length);
  }
}

// Runs the counter against a headless window, without the real widgets: the counter works on its
// own thread, and its event is received by the event loop that the test runs itself.
class RecordCounterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qor::testing::StartHeadlessSession({.windows = RegisterWindowResources});
    qor::pwopen(window_, kToolboxWindow, "COUNTER", {});
    qor::OPENwindow(window_);
  }
  void TearDown() override { qor::testing::EndHeadlessSession(); }

  // Runs the window's loop until the counter's event comes; false when it never does
  // (HeadlessStall when nothing at all comes within `stall`).
  bool WaitForTheCount(std::chrono::milliseconds stall = std::chrono::seconds(10)) {
    // The cast holds because SetUp has started a headless session, so the current backend is the
    // headless one.
    qor::HeadlessBackend& backend = static_cast<qor::HeadlessBackend&>(qor::CurrentBackend());
    backend.setStallTimeout(stall);
    bool counted = false;
    qor::StartEventLoop();
    // The loop is handed 0 and goes on until the counted event has been seen, then -1 to end it.
    // The flag stays set once true, so an event that follows cannot undo it.
    do {
      if (qor::EVENT() == kCountedEvent) counted = true;
    } while (!qor::EndEventLoop(counted ? -1 : 0));
    return counted;
  }

  // Start is given this number and WaitForTheCount looks for it; the two must agree, or the wait
  // would end in a stall.
  static constexpr int kCountedEvent = qor::event::FirstProgramEvent + 7;
  qor::testing::TempFolder folder_;
  qor::Window window_;
};

TEST_F(RecordCounterTest, CountsTheFileOnItsOwnThreadAndTellsTheWindow) {
  std::ostringstream out, err;
  kvd::Console console{out, err};
  const std::string path = folder_.file("Data.kvd");
  ASSERT_EQ(kvd::RunGenerate({path, 1234, 3}, console), kvd::kSuccess) << err.str();
  RecordCounter counter;
  EXPECT_EQ(counter.Count(), RecordCounter::kUnknown);
  counter.Start(path, "", qor::THREAD(), kCountedEvent);
  ASSERT_TRUE(WaitForTheCount());
  // Counting is already over when the window hears of it, so a handler of the event can read the
  // final count at once.
  EXPECT_FALSE(counter.Counting());
  EXPECT_EQ(counter.Count(), 1234);
}

TEST_F(RecordCounterTest, WithAFilterOnlyTheRecordsItLetsThroughAreCounted) {
  std::ostringstream out, err;
  kvd::Console console{out, err};
  const std::string path = folder_.file("Data.kvd");
  ASSERT_EQ(kvd::RunGenerate({path, 800, 5}, console), kvd::kSuccess) << err.str();
  // The expected number comes by another route, the kvd count command with a query by example, so
  // the counter's filter expression is checked against a separate count of the same file.
  kvd::CountOptions women;
  women.file = path;
  women.query.examples = {"SEX=F"};
  std::ostringstream counted;
  kvd::Console countConsole{counted, err};
  ASSERT_EQ(kvd::RunCount(women, countConsole), kvd::kSuccess) << err.str();
  const std::int64_t expected = std::stoll(counted.str());
  // The count must lie strictly between 0 and 800. Otherwise a counter that ignored its filter, or
  // let nothing through, could still agree with it.
  ASSERT_GT(expected, 0);
  ASSERT_LT(expected, 800);

  RecordCounter counter;
  counter.Start(path, "UPPER(DAT:SEX) = 'F'", qor::THREAD(), kCountedEvent);
  ASSERT_TRUE(WaitForTheCount());
  EXPECT_EQ(counter.Count(), expected);
  // The same counter is used again: after a refused filter its event still comes, and the earlier
  // good count must give way to kUnknown instead of staying.
  counter.Start(path, "DAT:NOSUCHFIELD = 1", qor::THREAD(), kCountedEvent);
  ASSERT_TRUE(WaitForTheCount());
  EXPECT_EQ(counter.Count(), RecordCounter::kUnknown) << "a filter the view refuses counts nothing";
}

TEST_F(RecordCounterTest, ACountReplacedBeforeItEndsIsGivenUpAndTellsNoWindow) {
  std::ostringstream out, err;
  kvd::Console console{out, err};
  const std::string path = folder_.file("Data.kvd");
  // With 100,000 records the first count is still at work when the second Start replaces it a
  // moment later.
  ASSERT_EQ(kvd::RunGenerate({path, 100000, 2}, console), kvd::kSuccess) << err.str();
  RecordCounter counter;
  // A filter that every record fails: the first count reads them all, unless given up.
  counter.Start(path, "DAT:LNAME = 'Nobody at all'", qor::THREAD(), kCountedEvent);
  counter.Start(path, "", qor::THREAD(), kCountedEvent);
  ASSERT_TRUE(WaitForTheCount());
  // The given-up count would have ended at 0, since its filter lets no record through, so 100,000
  // can only be the second count's result.
  EXPECT_EQ(counter.Count(), 100000);
  // Only the second count told the window.
  EXPECT_THROW(WaitForTheCount(std::chrono::milliseconds(300)), qor::HeadlessStall);
}

// Failure is reported by the same event as success, so a window waiting for the count is not left
// waiting; kUnknown is what tells the two apart.
TEST_F(RecordCounterTest, AFileThatCannotBeOpenedIsNotCountedButTheWindowIsTold) {
  RecordCounter counter;
  counter.Start(folder_.file("Missing.kvd"), "", qor::THREAD(), kCountedEvent);
  ASSERT_TRUE(WaitForTheCount());
  EXPECT_EQ(counter.Count(), RecordCounter::kUnknown);
  EXPECT_TRUE(std::filesystem::is_empty(folder_.path())) << "counting made a file";
}

using StatusLineTest = ProgramTest;

TEST_F(StatusLineTest, TheStatusLineShowsTheRecordCountAndTheSelectedName) {
  MakeDataFile(400);
  std::vector<std::string> seen;
  const auto named = [this](std::size_t n) { return byLastName[n].lastName + ", " + byLastName[n].firstName; };
  Then("the count and the first record", [&] {
    const std::string text = StatusText();
    // The check runs again and again while the count is made, so it also serves to sample the
    // line. A text is stored only when it differs from the last one stored.
    if (seen.empty() || seen.back() != text) seen.push_back(text);
    return text == "400 records  \u2014  " + named(0);
  });
  Do("Down", [&] { PressKey(List()->table(), Qt::Key_Down); });
  Then("the second record", [&] { return StatusText() == "400 records  \u2014  " + named(1); });
  CloseWithButton();
  RunProgram();
  ASSERT_FALSE(seen.empty());
  // Each sampled text must be either the counting text or the final count, so a partial count such
  // as "120 records" would fail here.
  for (const std::string& text : seen) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(text.starts_with("counting\u2026") || text.starts_with("400 records")) << "no other count shows";
  }
}

// As a screen reader hears it through Qt's accessibility: each new text of the status line
// is announced (a NameChanged of its label, whose name is then the new text), and the line
// re-placed by a resize or an event that leaves its text as it was announces nothing again.
TEST_F(StatusLineTest, EachNewTextIsAnnouncedOnceThroughQtsAccessibility) {
  MakeDataFile(400);
  // The log has to exist before the program runs, or the first announcements of the line would be
  // missed.
  const AccessibilityLog log;
  const auto shownWith = [this](std::size_t n) {
    return "400 records  \u2014  " + byLastName[n].lastName + ", " + byLastName[n].firstName;
  };
  QWidget* label = nullptr;
  int widthBefore = 0;
  std::size_t beforeDown = 0;
  std::vector<AccessibilityLog::Event> announced;
  // Filled in during the run and used afterwards only to compare addresses. The label's text is
  // copied to a string while the window is still open, because the widget does not outlast it.
  const QAccessibleInterface* labelInterface = nullptr;
  std::string textAtTheEnd;
  Then("counted, the first record", [&] { return StatusText() == shownWith(0); });
  Do("widen the window", [&] {
    label = Widget(StatusLine());
    widthBefore = label->width();
    QWidget* window = backend().window(BrowseWindow());
    window->resize(window->width() + 80, window->height());
  });
  Then("the status line stretched with it", [&] { return label->width() > widthBefore; });
  // The first row is already selected, so this key changes nothing in the text and must not cause
  // an announcement.
  Do("Up on the first row", [&] { PressKey(List()->table(), Qt::Key_Up); });
  Do("Down", [&] {
    // Taken just before the key is pressed, this number divides the log: with 2 entries so far,
    // those from index 2 on came after Down.
    beforeDown = log.nameChanges(label).size();
    PressKey(List()->table(), Qt::Key_Down);
  });
  Then("the second record", [&] { return StatusText() == shownWith(1); });
  Do("listen", [&] {
    announced = log.nameChanges(label);
    labelInterface = QAccessible::queryAccessibleInterface(label);
    textAtTheEnd = labelInterface->text(QAccessible::Name).toStdString();
  });
  CloseWithButton();
  RunProgram();

  ASSERT_FALSE(announced.empty()) << "the status line was never announced";
  ASSERT_GT(announced.size(), beforeDown);
  EXPECT_EQ(announced.back().name, textAtTheEnd) << "the last announcement is not the text shown";
  bool downAnnounced = false;
  for (std::size_t n = 0; n < announced.size(); ++n) {
    SCOPED_TRACE(announced[n].name);
    EXPECT_EQ(announced[n].interface, labelInterface);
    EXPECT_FALSE(announced[n].name.empty());
    // The count may be made again meanwhile (the file watched from its opening), so other
    // texts may come between; the same text twice in a row is never announced.
    if (n > 0) {
      EXPECT_NE(announced[n].name, announced[n - 1].name) << "announced again without a change";
    }
    // Only an entry from after the key press counts, so the second record's text must have been
    // announced because of Down.
    if (n >= beforeDown && announced[n].name == shownWith(1)) downAnnounced = true;
  }
  EXPECT_TRUE(downAnnounced) << "the second record's text was not announced";
}

TEST_F(StatusLineTest, WithAQueryButtonTheStatusLineStandsBesideIt) {
  MakeDataFile(50);
  // The options stay in force after the run, so they are set back to the defaults at the end for
  // the tests that follow.
  UseProgramOptions(ProgramOptions{.query = true});
  qor::Rect status, query, autofit;
  Then("the window is shown", [&] { return List() != nullptr && StatusLine() != 0; });
  Do("look", [&] {
    // GetPosition is asked for controls by number alone; the browse window has to be made the
    // target first.
    qor::SETTARGET(qor::Window{BrowseWindow()});
    status = qor::GetPosition(StatusLine());
    query = qor::GetPosition(browse_window::Query);
    autofit = qor::GetPosition(browse_window::AutofitAll);
  });
  CloseWithButton();
  RunProgram();
  UseProgramOptions({});
  // The line must begin at or after the right edge of Query and end at or before the left edge of
  // "Autofit all". The least width is checked too, since a line squeezed to nothing would satisfy
  // both.
  EXPECT_GE(status.x, query.x + query.width) << "the status line lies over the Query button";
  EXPECT_LE(status.x + status.width, autofit.x);
  EXPECT_GT(status.width, 100);
}

TEST_F(StatusLineTest, AnEmptyFileSaysNoRecordsInTheListAndZeroInTheStatusLine) {
  MakeDataFile(0);
  QString shown;
  Then("the window is shown and counted", [&] { return List() != nullptr && StatusText() == "0 records"; });
  Do("look", [&] {
    // "No records" is drawn by a label lying on the table's viewport, not by a row of the list.
    // Hidden labels are passed over, so the text must really be on show.
    for (const QLabel* label : List()->table()->viewport()->findChildren<QLabel*>())
      if (label->isVisible()) shown = label->text();
  });
  CloseWithButton();
  RunProgram();
  EXPECT_EQ(shown, "No records");
}

}  // namespace
}  // namespace quillet::testing

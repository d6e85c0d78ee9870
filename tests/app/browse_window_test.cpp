// The browse window over a generated data file, on the real widgets: the first page in
// last-name order, the scroll keys and the step locator moving the rows as the browse
// list says, and the two ways of closing it.
#include <QAbstractItemModel>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QWidget>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "app/program_variables.h"
#include "platform/core/collation.h"
#include "resources/window_resources.h"
#include "tests/app/app_fixture.h"

namespace quillet::testing {
namespace {

// Every case here works in two phases: it first queues script steps, then RunProgram runs the
// window while those steps act on the real widgets and store what they see in locals or members.
// The expectations that follow compare the stored values with the generated records, because the
// widgets can only be looked at while the window runs. The base class joins the two with a
// snapshot of rows and selection, which the waiting steps refresh and the later steps compare
// against. WaitForFirstPage therefore has to be queued before ThenChanged.
constexpr int kRecords = 400;

class BrowseWindowTest : public ProgramTest {
 public:
  // What the list shows: its rows and the selected row.
  struct Shown {
    std::vector<Person> rows;
    int selection = 0;
    // Compares rows and selection together, so a key that only moves the selection, such as Down
    // going from row 1 to row 2 of the same page, still counts as a change.
    friend bool operator==(const Shown&, const Shown&) = default;
    // GoogleTest finds this by argument-dependent lookup and uses it to spell out both sides of a
    // failed comparison.
    friend void PrintTo(const Shown& shown, std::ostream* os) {
      *os << "selection " << shown.selection << ", rows:";
      for (const Person& p : shown.rows) *os << " [" << p.lastName << ", " << p.firstName << "]";
    }
  };
  Shown Now() const { return {ShownRows(), ShownSelection()}; }

  // Waits until the list shows its first page, and notes the page size.
  void WaitForFirstPage() {
    // Waits for exactly a full page, so a half-filled list is asked again. A file with fewer
    // records than the list has visible rows would never satisfy this and would run into the
    // step's time limit.
    Then("the first page is shown", [this] {
      page = PageRows();
      shown = Now();
      return page > 0 && static_cast<int>(shown.rows.size()) == page;
    });
  }
  // Does `action`, then waits until what the list shows changes and keeps it in `shown`.
  void ThenChanged(const std::string& name, std::function<void()> action) {
    Do(name, [this, action = std::move(action)] { action(); });
    // The baseline is the snapshot left by the previous wait, not one taken just before the
    // action. An action that changes nothing leaves this step unfinished, which fails the case.
    Then(name + ": the list follows", [this] {
      const Shown now = Now();
      // A list caught without rows is not taken as the result; the step is asked again until rows
      // are there.
      if (now == shown || now.rows.empty()) return false;
      shown = now;
      return true;
    });
  }
  QWidget* Table() const { return List()->table(); }

  int page = 0;
  Shown shown;
};

TEST_F(BrowseWindowTest, OpensOnTheFirstRecordsByLastNameWithTheWindowsColumns) {
  MakeDataFile(kRecords);
  WaitForFirstPage();
  QStringList headers;
  Do("look", [&] {
    const QAbstractItemModel* model = List()->model();
    for (int column = 0; column < model->columnCount(); ++column)
      headers << model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
  });
  CloseWithButton();
  RunProgram();

  EXPECT_EQ(shown.rows, Expected(0, static_cast<std::size_t>(page)));
  EXPECT_EQ(shown.selection, 1);
  EXPECT_EQ(headers, QStringList({"LName", "FName", "Address", "City", "State name with a very long header", "Zip",
                                  "Country", "Sex", "Date"}));
  EXPECT_EQ(LastResponse, ResponseCode::Cancelled);
}

TEST_F(BrowseWindowTest, ScrollKeysMoveThePageThroughTheFileInKeyOrder) {
  MakeDataFile(kRecords);
  // Each key, pressed in this order on the list, and the first record and the row then
  // selected (the page size p and the record count n given).
  struct Move {
    const char* name;
    int key;
    std::function<std::size_t(std::size_t p, std::size_t n)> first;
    std::function<int(int p)> selection;
  };
  // Each move starts from where the one before it ended, and each must change the rows or the
  // selection or ThenChanged would not finish. With p = 10 and n = 400 the first records are 10,
  // 20, 10, 10, 390 and 0, and the selected rows 1, 1, 1, 2, 10 and 1.
  const std::vector<Move> moves = {
      {"Page Down", Qt::Key_PageDown, [](auto p, auto) { return p; }, [](int) { return 1; }},
      {"Page Down again", Qt::Key_PageDown, [](auto p, auto) { return 2 * p; }, [](int) { return 1; }},
      {"Page Up", Qt::Key_PageUp, [](auto p, auto) { return p; }, [](int) { return 1; }},
      {"Down", Qt::Key_Down, [](auto p, auto) { return p; }, [](int) { return 2; }},
      {"End", Qt::Key_End, [](auto p, auto n) { return n - p; }, [](int p) { return p; }},
      {"Home", Qt::Key_Home, [](auto, auto) { return std::size_t{0}; }, [](int) { return 1; }},
  };
  std::vector<Shown> seen;
  WaitForFirstPage();
  for (const Move& move : moves) {
    ThenChanged(move.name, [this, key = move.key] { PressKey(Table(), key); });
    // Copies the snapshot in a step of its own, before the next key's wait overwrites it.
    Do(std::string(move.name) + ": noted", [&] { seen.push_back(shown); });
  }
  CloseWithButton();
  RunProgram();

  ASSERT_EQ(seen.size(), moves.size());
  const auto p = static_cast<std::size_t>(page);
  for (std::size_t n = 0; n < moves.size(); ++n) {
    SCOPED_TRACE(moves[n].name);
    EXPECT_EQ(seen[n].rows, Expected(moves[n].first(p, byLastName.size()), p));
    EXPECT_EQ(seen[n].selection, moves[n].selection(page));
  }
}

TEST_F(BrowseWindowTest, AtItsFirstSizeAHorizontalBarReachesEveryColumnAndHidesNoRow) {
  MakeDataFile(kRecords);
  bool barShown = false;
  int lastRowBottom = 0, viewportHeight = 0, viewportWidth = 0, afterRight = 0;
  // The two start values differ on purpose: if the steps never ran, the equality check on the
  // offsets would fail instead of passing on matching defaults.
  int headerOffset = -1, tableOffset = -2;
  QRect lastColumn;
  WaitForFirstPage();
  Do("look and scroll to the right", [&] {
    QTableView* table = List()->table();
    QScrollBar* bar = table->horizontalScrollBar();
    barShown = bar->isVisible() && bar->maximum() > 0;
    lastRowBottom = List()->cellRect(page, 1).bottom();
    // Maps the viewport's lower edge into the list's coordinates, the ones cellRect answers in, so
    // that the two heights can be compared.
    viewportHeight = table->viewport()->mapTo(List(), QPoint(0, table->viewport()->height())).y();
    PressKey(table, Qt::Key_Right);
    // Read before the bar is pushed to its maximum, so this value is the effect of the Right key
    // alone.
    afterRight = bar->value();
    bar->setValue(bar->maximum());
  });
  Then("scrolled", [&] {
    QTableView* table = List()->table();
    tableOffset = table->horizontalScrollBar()->value();
    headerOffset = List()->header()->offset();
    // Column index 8 is the ninth and last column, Date. The rectangle is in viewport coordinates,
    // so it is wholly in view when it lies between 0 and the viewport's width.
    lastColumn = table->visualRect(List()->model()->index(0, 8));
    viewportWidth = table->viewport()->width();
    return tableOffset > 0;
  });
  CloseWithButton();
  RunProgram();

  EXPECT_TRUE(barShown) << "the columns are wider than the list at its first size";
  EXPECT_LE(lastRowBottom, viewportHeight) << "the page's last row is hidden under the bar";
  EXPECT_GT(afterRight, 0) << "the Right key scrolls the columns";
  EXPECT_EQ(headerOffset, tableOffset) << "the header scrolls with the rows";
  EXPECT_GE(lastColumn.left(), 0) << "the last column is not wholly in view at the far right";
  // QRect::right() is the last pixel inside the rectangle: in a viewport 800 wide, a column flush
  // with the edge ends at 799, hence the strict comparison.
  EXPECT_LT(lastColumn.right(), viewportWidth);
}

TEST_F(BrowseWindowTest, ALetterSelectsTheFirstLastNameWithItAndAgainTheNextOne) {
  MakeDataFile(kRecords);
  // A letter that several last names in the middle of the file begin with.
  const std::string middle = byLastName[byLastName.size() / 2].lastName;
  const auto initial = [](const std::string& name) {
    // The cast to unsigned char keeps characters above 127 from arriving as negative values.
    return static_cast<char>(qor::SortInitial(static_cast<unsigned char>(name[0])));
  };
  const char letter = initial(middle);
  // The search stops at the middle record at the latest, since that record's own initial is the
  // letter, so it cannot run past the end.
  std::size_t first = 0;
  while (initial(byLastName[first].lastName) < letter) ++first;
  // The second press needs a second name with the same initial to move to.
  ASSERT_EQ(initial(byLastName[first + 1].lastName), letter);

  std::vector<Person> selected;
  // Turns the 1-based selection into an index. With nothing selected, 0 - 1 wraps to a huge index
  // and at() throws instead of reading a wrong row.
  const auto noteSelected = [&] { selected.push_back(shown.rows.at(static_cast<std::size_t>(shown.selection - 1))); };
  WaitForFirstPage();
  const QString typed(QChar::fromLatin1(static_cast<char>(std::tolower(letter))));
  // Qt numbers its letter keys consecutively from Key_A, so 'C' gives Key_A + 2. This holds for
  // initials from A to Z.
  ThenChanged("the letter", [&] { PressKey(Table(), Qt::Key_A + (letter - 'A'), typed); });
  Do("noted", noteSelected);
  ThenChanged("the letter again", [&] { PressKey(Table(), Qt::Key_A + (letter - 'A'), typed); });
  Do("noted again", noteSelected);
  CloseWithButton();
  RunProgram();

  ASSERT_EQ(selected.size(), 2u);
  EXPECT_EQ(selected[0], byLastName[first]);
  EXPECT_EQ(selected[1], byLastName[first + 1]);
}

TEST_F(BrowseWindowTest, CloseButtonAndCloseBoxBothLeaveResponseCancelled) {
  const std::vector<std::pair<const char*, std::function<void(BrowseWindowTest&)>>> ways = {
      {"Close button", [](BrowseWindowTest& t) { t.CloseWithButton(); }},
      {"close box",
       [](BrowseWindowTest& t) { t.Do("close box", [&t] { t.backend().window(t.BrowseWindow())->close(); }); }},
  };
  MakeDataFile(50);
  for (const auto& [name, close] : ways) {
    SCOPED_TRACE(name);
    // Set to a different answer before each round, so a Cancelled found afterwards comes from this
    // run and not from the round before.
    LastResponse = ResponseCode::Completed;
    WaitForFirstPage();
    close(*this);
    RunProgram();
    EXPECT_EQ(LastResponse, ResponseCode::Cancelled);
  }
}

TEST_F(BrowseWindowTest, AnEmptyFileShowsTheWindowWithAnEmptyList) {
  MakeDataFile(0);
  int rows = -1;
  // WaitForFirstPage would never finish here, because it wants a full page of rows.
  Then("the window is shown", [&] { return List() != nullptr && PageRows() > 0; });
  Do("look", [&] { rows = List()->model()->rowCount(); });
  CloseWithButton();
  RunProgram();
  EXPECT_EQ(rows, 0);
}

}  // namespace
}  // namespace quillet::testing

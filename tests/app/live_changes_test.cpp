// Other stations' changes shown live: a record another station adds appears in the open
// window without a key press, the selected record staying selected and the status line
// counting again; a file another station keeps busy is waited for with the window alive.
#include <sqlite3.h>

#include <QtTest/QTest>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/app_fixture.h"
#include "tools/kvd/commands.h"

namespace quillet::testing {
namespace {

using LiveChangesTest = ProgramTest;

// Adds the people of `csv` (a header row, then rows) to Data.kvd as another station would.
void ImportAsAnotherStation(const std::string& csv) {
  { std::ofstream("more.csv") << csv; }
  std::ostringstream out, err;
  kvd::Console console{out, err};
  EXPECT_EQ(kvd::RunImport({"Data.kvd", "more.csv"}, console), kvd::kSuccess) << err.str();
}

bool Shows(const std::vector<Person>& rows, const Person& person) {
  return std::find(rows.begin(), rows.end(), person) != rows.end();
}

TEST_F(LiveChangesTest, ARecordAnotherStationAddsAppearsAndTheSelectionStays) {
  MakeDataFile(60);
  // Sorts right after the second record's last name: on the first page.
  const Person added{byLastName[1].lastName, "Zelda"};
  Person selected;
  Then("the window is counted", [&] { return StatusText().starts_with("60 records"); });
  Do("Down twice", [&] {
    PressKey(List()->table(), Qt::Key_Down);
    PressKey(List()->table(), Qt::Key_Down);
  });
  Then("the third record is selected", [&] { return ShownSelection() == 3; });
  Do("another station adds a record", [&] {
    selected = ShownRows()[2];
    ImportAsAnotherStation("LNAME,FNAME\n" + added.lastName + "," + added.firstName + "\n");
  });
  Then("it is shown and counted, no key pressed",
       [&] { return Shows(ShownRows(), added) && StatusText().starts_with("61 records"); });
  Do("look at the selection", [&] {
    const std::vector<Person> rows = ShownRows();
    EXPECT_EQ(rows[static_cast<std::size_t>(ShownSelection() - 1)], selected)
        << "the selection moved to another record";
    EXPECT_EQ(ShownSelection(), 3) << "the selected record left its row";
  });
  CloseWithButton();
  RunProgram();
}

// F5 reads the page again at once: the record shows in the step right after the key,
// long before the watcher's next look.
TEST_F(LiveChangesTest, F5ShowsARecordAnotherStationAddedAtOnce) {
  MakeDataFile(60);
  const Person added{byLastName[1].lastName, "Zelda"};
  Then("the window is counted", [&] { return StatusText().starts_with("60 records"); });
  Do("another station adds a record and the person presses F5", [&] {
    ImportAsAnotherStation("LNAME,FNAME\n" + added.lastName + "," + added.firstName + "\n");
    PressKey(List()->table(), Qt::Key_F5);
  });
  Do("look at once", [&] { EXPECT_TRUE(Shows(ShownRows(), added)) << "F5 did not read the page again"; });
  CloseWithButton();
  RunProgram();
}

TEST_F(LiveChangesTest, AFileAnotherStationKeepsBusyIsWaitedForWhileTheWindowGoesOn) {
  MakeDataFile(3000);
  sqlite3* station = nullptr;
  int ticks = 0;
  Then("the window is counted", [&] { return StatusText().starts_with("3,000 records"); });
  Do("another station locks the file and the person presses End", [&] {
    ASSERT_EQ(sqlite3_open("Data.kvd", &station), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(station, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    PressKey(List()->table(), Qt::Key_End);
  });
  // The script goes on only while the window is not frozen by the wait.
  Then("the window goes on while the read waits", [&] { return ++ticks == 5; });
  Do("the other station ends", [&] {
    const std::vector<Person> rows = ShownRows();
    EXPECT_TRUE(rows.empty() || rows.back() != byLastName.back()) << "the read did not wait";
    sqlite3_exec(station, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(station);
    station = nullptr;
  });
  Then("the last record is shown", [&] { return !ShownRows().empty() && ShownRows().back() == byLastName.back(); });
  CloseWithButton();
  RunProgram();
  if (station != nullptr) sqlite3_close(station);
}

}  // namespace
}  // namespace quillet::testing

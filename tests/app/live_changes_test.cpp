// Other stations' changes shown live: a record another station adds or deletes appears in,
// or leaves, the open window without a key press, the selected record staying selected
// and the status line counting again.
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

}  // namespace
}  // namespace quillet::testing

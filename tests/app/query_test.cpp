// quillet --query on the real widgets: the Query button opens the "Example values"
// window, and an example for the last name makes the list show only those names; a
// query that finds nothing says "searching…" until it knows.
#include <QLineEdit>
#include <QWidget>
#include <chrono>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "platform/core/busy.h"
#include "platform/core/text.h"
#include "query/example_values_window.h"
#include "resources/window_resources.h"
#include "tests/app/app_fixture.h"

namespace quillet::testing {
namespace {

constexpr int kRecords = 300;
// A file a search without an index reads for a while.
constexpr int kSearchedRecords = 20000;

// "searching… N%", N from 0 to 99.
bool IsSearchingText(const std::string& text) {
  static const std::regex searching("searching\u2026 [0-9]{1,2}%");
  return std::regex_match(text, searching);
}

class QueryTest : public ProgramTest {
 protected:
  void TearDown() override {
    if (busyIntervalBefore_) qor::SetBusyInterval(*busyIntervalBefore_);
    UseProgramOptions(ProgramOptions{});
    ProgramTest::TearDown();
  }
  // The program with --query over a file that a search without an index reads for a while,
  // the busy hook asked every millisecond so that the script runs during the search.
  void UseQueryOverALongSearch() {
    ProgramOptions options;
    options.query = true;
    UseProgramOptions(options);
    MakeDataFile(kSearchedRecords);
    busyIntervalBefore_ = qor::SetBusyInterval(std::chrono::milliseconds(1));
  }
  qor::WindowId ValuesWindow() const { return TargetLabelled(ExampleValuesWindow::kLabel); }
  // In the open Example values window: "qqqqqq" for the address (ADD1, no search index),
  // then OK.
  void AskForAnAddressNoOneHas() {
    QWidget* entry = WidgetOf(ValuesWindow(), ExampleValuesWindow::EntryOf(3, QueryValue::Example));
    entry->setFocus();
    for (int n = 0; n < 6; ++n) PressKey(entry, Qt::Key_Q, "q");
    QWidget* ok = WidgetOf(ValuesWindow(), query_window::Ok);
    Click(ok, ok->rect().center());
  }

 private:
  std::optional<std::chrono::milliseconds> busyIntervalBefore_;
};

TEST_F(QueryTest, AnExampleForTheLastNameShowsOnlyThoseNamesInKeyOrder) {
  ProgramOptions options;
  options.query = true;
  UseProgramOptions(options);
  MakeDataFile(kRecords);
  // A prefix of plain letters taken from the middle of the file.
  std::string prefix;
  // Starting halfway makes it likely that the matches differ from the unfiltered first page. A
  // name such as O'Brien is passed over, since the key codes below are worked out for letters
  // alone.
  for (std::size_t n = byLastName.size() / 2; n < byLastName.size() && prefix.empty(); ++n) {
    const std::string& name = byLastName[n].lastName;
    if (name.size() >= 3 && std::isalpha(name[0]) && std::isalpha(name[1]) && std::isalpha(name[2])) {
      prefix = name.substr(0, 2);
    }
  }
  ASSERT_FALSE(prefix.empty());
  std::vector<Person> matching;
  for (const Person& person : byLastName) {
    // Both sides are upper-cased because the example is typed in lower case. The matches keep
    // byLastName's order, which the list must show too.
    if (qor::Upper(person.lastName.substr(0, 2)) == qor::Upper(prefix)) matching.push_back(person);
  }
  ASSERT_FALSE(matching.empty());

  std::vector<Person> shown;
  std::string typed;
  Then("the first page is shown", [this] { return PageRows() > 0 && !ShownRows().empty(); });
  Do("press Query", [this] { ClickCentre(browse_window::Query); });
  Then("the Example values window opens", [this] { return ValuesWindow() != 0; });
  Do("type the example", [&] {
    QWidget* entry = WidgetOf(ValuesWindow(), ExampleValuesWindow::EntryOf(1, QueryValue::Example));
    entry->setFocus();
    // Letters follow one another in Qt's key codes, so 'c' becomes Key_A + 2.
    for (const char c : qor::Lower(prefix)) PressKey(entry, Qt::Key_A + (c - 'a'), QString(QChar(c)));
    PressKey(entry, Qt::Key_Asterisk, "*");
    // Read before OK is pressed, while the entry still exists.
    typed = static_cast<QLineEdit*>(entry)->text().toStdString();
  });
  Do("press OK", [this] {
    QWidget* ok = WidgetOf(ValuesWindow(), query_window::Ok);
    Click(ok, ok->rect().center());
  });
  Then("the list shows the matches", [&] {
    shown = ShownRows();
    const std::size_t expected = std::min(matching.size(), static_cast<std::size_t>(PageRows()));
    // The closed window, the row count and the first match together tell the filtered page from
    // the one before it.
    return ValuesWindow() == 0 && shown.size() == expected && shown.front() == matching.front();
  });
  CloseWithButton();
  RunProgram();
  EXPECT_EQ(typed, qor::Lower(prefix) + "*");
  // The list shows one page at most: with 20 matches and 12 rows, the first 12 are compared.
  matching.resize(std::min(matching.size(), shown.size()));
  EXPECT_EQ(shown, matching);
}

// A query that finds nothing in a field without a search index reads the whole file before
// it knows: from the moment it is asked the status line says so, and never the count of the
// records before it.
TEST_F(QueryTest, AQueryThatFindsNothingSaysSearchingFromTheFirstMoment) {
  UseQueryOverALongSearch();
  std::string before;
  std::vector<std::string> seen;
  Then("the file is counted", [&] {
    before = StatusText();
    return before.starts_with("20,000 records");
  });
  Do("press Query", [this] { ClickCentre(browse_window::Query); });
  Then("the Example values window opens", [this] { return ValuesWindow() != 0; });
  Do("type an address no one has and press OK", [this] { AskForAnAddressNoOneHas(); });
  Then("nothing is found and counted", [&] {
    if (ValuesWindow() == 0 && (seen.empty() || seen.back() != StatusText())) seen.push_back(StatusText());
    return ValuesWindow() == 0 && ShownRows().empty() && StatusText() == "0 of 20,000 records match ADD1 qqqqqq";
  });
  CloseWithButton();
  RunProgram();
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(IsSearchingText(seen.front())) << seen.front();
  for (const std::string& text : seen) EXPECT_NE(text, before) << "the count before the query was shown";
}

// Esc while a long search reads cancels it: the list shows again what it showed before,
// without the query, and the window stays open and answers.
TEST_F(QueryTest, EscCancelsALongSearchAndTheListShowsWhatItShowedBefore) {
  UseQueryOverALongSearch();
  std::string before;
  std::vector<Person> rowsBefore;
  std::string searching;
  Then("the file is counted", [&] {
    before = StatusText();
    rowsBefore = ShownRows();
    return before.starts_with("20,000 records") && !rowsBefore.empty();
  });
  Do("press Query", [this] { ClickCentre(browse_window::Query); });
  Then("the Example values window opens", [this] { return ValuesWindow() != 0; });
  Do("type an address no one has and press OK", [this] { AskForAnAddressNoOneHas(); });
  Then("the status line says how far the search got", [&] {
    searching = StatusText();
    return ValuesWindow() == 0 && IsSearchingText(searching);
  });
  Do("press Esc", [this] { PressKey(Widget(browse_window::List), Qt::Key_Escape); });
  Then("the list shows what it showed before the query",
       [&] { return ShownRows() == rowsBefore && StatusText() == before; });
  Do("press Query again", [this] { ClickCentre(browse_window::Query); });
  Then("the window still answers", [this] { return ValuesWindow() != 0; });
  Do("leave it with Esc", [this] {
    PressKey(WidgetOf(ValuesWindow(), ExampleValuesWindow::EntryOf(3, QueryValue::Example)), Qt::Key_Escape);
  });
  Then("the Example values window closes", [this] { return ValuesWindow() == 0; });
  CloseWithButton();
  RunProgram();
  EXPECT_TRUE(IsSearchingText(searching)) << searching;
  EXPECT_FALSE(searching.ends_with(" 99%")) << "cancelled before the search ended";
}

TEST_F(QueryTest, WithoutTheOptionTheWindowHasNoQueryButton) {
  MakeDataFile(20);
  // Both start as the opposite of what is expected, so a look that never ran fails the test.
  // Finding Close also shows that the lookup works when Query is absent.
  bool hasQuery = true, hasClose = false;
  Then("the first page is shown", [this] { return !ShownRows().empty(); });
  Do("look", [&] {
    hasQuery = Widget(browse_window::Query) != nullptr;
    hasClose = Widget(browse_window::Close) != nullptr;
  });
  CloseWithButton();
  RunProgram();
  EXPECT_FALSE(hasQuery);
  EXPECT_TRUE(hasClose);
}

}  // namespace
}  // namespace quillet::testing

// Query by example on a browse list over a real data file, with the real ExampleQuery and
// its "Example values" window: the list shows only the matching records, in key order,
// for the current or every sort order; the locator and the thumb work inside the result;
// an empty query shows everything again; a filter the view refuses is error 40 and the
// list stays as it was; quotes and SQL in the values match only what is really stored.
#include <algorithm>

#include "platform/core/collation.h"
#include "query/example_query.h"
#include "query/example_values_window.h"
#include "tests/browse/events/browse_fixture.h"

namespace quillet::testing {
namespace {

constexpr const char* kValuesWindow = "Example values";
enum Field { LastName = 1, FirstName, Date };

const std::vector<std::string> kNames = {"Adams", "Allen",    "Baker",  "Barnes",        "Bell",         "Brooks",
                                         "brown", "Brownlee", "Bryant", "Butler",        "Dixon",        "O'Brien",
                                         "Smith", "smith",    "Smythe", "x') OR 1=1 --", "'; DROP TABLE"};
// The names in the key's order (ignoring case, then by the exact text; equal names in the
// order written).
std::vector<std::string> InKeyOrder(std::vector<std::string> names) {
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    const int folded = qor::CompareBlankPadded(qor::SortFold(a), qor::SortFold(b));
    return folded != 0 ? folded < 0 : qor::CompareBlankPadded(a, b) < 0;
  });
  return names;
}

class BrowseQueryTest : public BrowseEventsTest {
 protected:
  void SetUp() override {
    BrowseEventsTest::SetUp();
    query.DeclareField("UPPER(DAT:LNAME)", kQueryTextKind, "DAT:LNAME", "Last name");
    query.DeclareField("DAT:FNAME", kQueryTextKind, "DAT:FNAME", "First name");
    query.DeclareField("DAT:LA_DATE", 'N', "DAT:LA_DATE", "Date");
    options.query = true;
    configure = [this](EventsBrowse& list) {
      list.QUERY = &query;
      list.QUERYSHARED = shared ? 1 : 0;
      if (secondOrder) list.DefineSortOrder(nullptr, &file_->key(1));  // current from now on
    };
  }

  // Presses Query, types `typed` into the Example values window and presses OK.
  void AskFor(const std::vector<std::pair<qor::ControlId, std::string>>& typed) {
    backend_->pressButton(kQuery);
    for (const auto& [entry, text] : typed) backend_->typeText(entry, text, kValuesWindow);
    backend_->pressButton(query_window::Ok, kValuesWindow);
  }
  void AskForLastName(const std::string& example) {
    AskFor({{ExampleValuesWindow::EntryOf(LastName, QueryValue::Example), example}});
  }
  // Notes the list's rows, and the record names of the whole result read by scrolling.
  void NoteRows(std::vector<std::string>& rows) {
    Check([this, &rows] { rows = Rows(); });
  }

  ExampleQuery query;
  bool shared = false;
  bool secondOrder = false;
};

class SharedQueryTest : public BrowseQueryTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SharedQueryTest, TheListShowsOnlyTheMatchesOfTheCurrentOrEveryOrderAndAnEmptyQueryShowsAllAgain) {
  shared = GetParam();
  secondOrder = true;
  Open({"Adams", "Baker", "brown", "Dixon", "Bell"});
  std::vector<std::string> matching, all;
  std::vector<bool> filtered;
  AskForLastName("b*");
  NoteRows(matching);
  Check([&] {
    const auto current = static_cast<std::uint8_t>(qor::POINTERqueue(*browse_->SORT));
    for (std::uint8_t order : {1, 2}) {
      browse_->SelectSortOrder(order);
      filtered.push_back(browse_->NamedFilterText(kQueryFilterId) == "(SUB(UPPER(DAT:LNAME),1,1) = 'B')");
    }
    browse_->SelectSortOrder(current);
  });
  AskForLastName("");
  NoteRows(all);
  CloseWindow();
  Run();
  EXPECT_EQ(matching, (std::vector<std::string>{"Baker", "Bell", "brown"}));
  EXPECT_EQ(filtered, (std::vector<bool>{shared, true}));
  EXPECT_EQ(all, (std::vector<std::string>{"Adams", "Baker", "Bell", "brown", "Dixon"}));
  EXPECT_EQ(query.ITEMS, nullptr) << "the browse list released its query";
  EXPECT_TRUE(Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Shared, SharedQueryTest, ::testing::Bool());

TEST_F(BrowseQueryTest, ScrollingTheLocatorAndTheThumbStayInsideTheResult) {
  options.thumbMode = ThumbLookup::Computed;
  Open(kNames);
  std::vector<std::string> firstPage, lastPage, afterLetter, atThumbEnd, atThumbStart;
  AskForLastName("b*");
  NoteRows(firstPage);
  backend_->key(qor::key::End, 0, kList);
  NoteRows(lastPage);
  backend_->key(qor::key::Home, 0, kList);
  backend_->typeChar('b', kList);
  backend_->typeChar('b', kList);
  Check([&] { afterLetter = {SelectedName()}; });
  backend_->typeChar('s', kList);  // no last name of the result begins with S
  Check([&] { afterLetter.push_back(SelectedName()); });
  backend_->dragThumb(kList, 100);
  NoteRows(atThumbEnd);
  backend_->dragThumb(kList, 0);
  NoteRows(atThumbStart);
  CloseWindow();
  Run();
  EXPECT_EQ(firstPage, (std::vector<std::string>{"Baker", "Barnes", "Bell", "Brooks", "brown"}));
  EXPECT_EQ(lastPage, (std::vector<std::string>{"Brooks", "brown", "Brownlee", "Bryant", "Butler"}));
  EXPECT_EQ(afterLetter, (std::vector<std::string>{"Bell", "Butler"}));
  EXPECT_EQ(atThumbEnd.back(), "Butler");
  EXPECT_EQ(atThumbStart.front(), "Baker");
}

TEST_F(BrowseQueryTest, AFilterTheViewRefusesIsErrorFortyAndTheListStaysAsItWas) {
  Open(kNames);
  std::vector<std::string> before, afterNumber, afterOperator;
  std::string filterAfter;
  AskForLastName("*o");
  NoteRows(before);
  // No number for a number field, then an operator the filter syntax does not know.
  AskFor({{ExampleValuesWindow::EntryOf(Date, QueryValue::Example), "soon"}});
  NoteRows(afterNumber);
  AskFor({{ExampleValuesWindow::EntryOf(Date, QueryValue::Example), ""},
          {ExampleValuesWindow::EntryOf(LastName, QueryValue::Example), "><b"}});
  NoteRows(afterOperator);
  Check([&] { filterAfter = browse_->NamedFilterText(kQueryFilterId); });
  CloseWindow();
  Run();
  EXPECT_EQ(before, (std::vector<std::string>{"'; DROP TABLE", "Brooks", "brown", "Brownlee", "Dixon"}));
  EXPECT_EQ(afterNumber, before);
  EXPECT_EQ(afterOperator, before);
  EXPECT_EQ(filterAfter, "(INSTRING('O',UPPER(DAT:LNAME),1,1) <> 0)");
  const std::vector<std::string> messages = Messages();
  ASSERT_EQ(messages.size(), 2u) << "one message for each refused query";
  for (const std::string& message : messages) {
    EXPECT_NE(message.find("attempting to open the current VIEW. Filter and Range Limits ignored."), std::string::npos)
        << message;
  }
  EXPECT_NE(messages[0].find("soon"), std::string::npos) << messages[0];
}

TEST_F(BrowseQueryTest, QuotesAndSqlInAValueMatchOnlyTheRecordsThatHoldThatText) {
  Open(kNames);
  std::vector<std::string> orMatch, dropMatch, containsMatch, quoteMatch, all;
  AskForLastName("x') OR 1=1 --");
  NoteRows(orMatch);
  AskForLastName("'; DROP TABLE");
  NoteRows(dropMatch);
  AskForLastName("*') OR");
  NoteRows(containsMatch);
  AskForLastName("o'b*");
  NoteRows(quoteMatch);
  AskForLastName("");
  backend_->key(qor::key::End, 0, kList);
  NoteRows(all);
  CloseWindow();
  Run();
  EXPECT_EQ(orMatch, std::vector<std::string>{"x') OR 1=1 --"});
  EXPECT_EQ(dropMatch, std::vector<std::string>{"'; DROP TABLE"});
  EXPECT_EQ(containsMatch, std::vector<std::string>{"x') OR 1=1 --"});
  EXPECT_EQ(quoteMatch, std::vector<std::string>{"O'Brien"});
  const std::vector<std::string> sorted = InKeyOrder(kNames);
  EXPECT_EQ(all, std::vector<std::string>(sorted.end() - kPageRows, sorted.end())) << "every record is still there";
}

TEST_F(BrowseQueryTest, ListEventNineAsksToo) {
  Open({"Adams", "Baker", "Dixon"});
  std::vector<std::string> rows;
  Check([] { qor::POST(qor::event::ListEvent9, kList); });
  backend_->typeText(ExampleValuesWindow::EntryOf(Date, QueryValue::Low), "70000", kValuesWindow);
  backend_->pressButton(query_window::Ok, kValuesWindow);
  NoteRows(rows);
  CloseWindow();
  Run();
  EXPECT_EQ(rows, (std::vector<std::string>{"Baker", "Dixon"})) << "dates after the first record's";
}

}  // namespace
}  // namespace quillet::testing

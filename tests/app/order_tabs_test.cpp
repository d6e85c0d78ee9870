// The tabs of the orders a data file declares, on the real widgets: a tab beside "By Name"
// reads the list in its order, the header shows the order, and a click on a column's
// header chooses that column's tab. A file that declares none keeps the window as it was.
#include <QHeaderView>
#include <QTabBar>
#include <QTabWidget>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/error_state.h"
#include "platform/core/text.h"
#include "platform/storage/properties.h"
#include "platform/storage/view.h"
#include "resources/window_resources.h"
#include "tests/app/app_fixture.h"
#include "tools/kvd/commands.h"
#include "tools/kvd/data_file_access.h"

namespace quillet::testing {
namespace {

constexpr int kRecords = 300;
// Columns count from 1 here, while the header's sections count from 0, so the city column is
// section 3.
constexpr int kCityColumn = 4;

// Do and Then put steps in a script that plays during RunProgram, so a test gathers what it sees
// in locals captured by reference and checks them once RunProgram has returned. DeclareOrder and
// PeopleInOrder work on Data.kvd directly, so MakeDataFile has to come first.
class OrderTabsTest : public ProgramTest {
 public:
  void DeclareOrder(const std::string& fields) {
    std::ostringstream out, err;
    kvd::Console console{out, err};
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(kvd::RunIndex({"Data.kvd", {fields}}, console), kvd::kSuccess) << err.str();
  }
  // Every record in the order of `orderText`, read through a view as the list reads.
  std::vector<Person> PeopleInOrder(const std::string& orderText) {
    std::vector<Person> people;
    kvd::DataFileAccess access("Data.kvd");
    EXPECT_EQ(access.openForReading(), "");
    qor::View view(access.file());
    qor::FILE_SET_PROPERTY(view, qor::prop::ViewOrder, 0, orderText);
    qor::FILE_OPEN(view);
    qor::VIEW_SETvl(view, 0);
    // A nonzero error code ends the loop, be it the end of the records or a failed read; the
    // caller compares the number of people with kRecords to notice a short list.
    for (qor::FILE_NEXT(view); qor::ERRCODE() == 0; qor::FILE_NEXT(view)) {
      const DataRecord& r = access.record();
      // The fields have a fixed width, so their length comes from sizeof. Trailing blanks go and
      // the text becomes UTF-8, to compare equal with the names the window shows.
      people.push_back({qor::Cp1252ToUtf8(qor::TrimRight({r.LNAME, sizeof r.LNAME})),
                        qor::Cp1252ToUtf8(qor::TrimRight({r.FNAME, sizeof r.FNAME}))});
    }
    qor::FILE_CLOSE(view);
    return people;
  }
  QTabWidget* Sheet() const { return qobject_cast<QTabWidget*>(Widget(browse_window::Sheet)); }
  QHeaderView* Header() const { return List()->table()->horizontalHeader(); }
  void ClickHeader(int column) {
    QHeaderView* header = Header();
    const int section = column - 1;
    Click(header->viewport(),
          {header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2});
  }
  // Whether the list shows `count` consecutive people of `order` with `selected` on its
  // selected row.
  bool ShowsAStretchOf(const std::vector<Person>& order, const Person& selected) const {
    const std::vector<Person> rows = ShownRows();
    // ShownSelection counts from 1; a value below 1 would wrap round as an index further down.
    if (rows.empty() || ShownSelection() < 1) return false;
    // Tries each place the page could start: 10 rows out of 300 people give starts 0 to 290.
    // Adding on the left, instead of subtracting the sizes, keeps the unsigned sum from wrapping
    // when there are more rows than people.
    for (std::size_t first = 0; first + rows.size() <= order.size(); ++first) {
      if (std::equal(rows.begin(), rows.end(), order.begin() + static_cast<std::ptrdiff_t>(first)))
        return rows[static_cast<std::size_t>(ShownSelection() - 1)] == selected;
    }
    return false;
  }
  void WaitForFirstPage() {
    Then("the first page is shown", [this] {
      page = PageRows();
      return page > 0 && static_cast<int>(ShownRows().size()) == page;
    });
  }
  // Rows that fit in the list; stays 0 until the script reaches WaitForFirstPage's step, so only
  // later steps may use it.
  int page = 0;
};

TEST_F(OrderTabsTest, AnOrderTabReadsTheListInItsOrderAndAHeaderClickChoosesIt) {
  MakeDataFile(kRecords);
  DeclareOrder("CITYFROM");
  // The last name decides between people of the same city, so the expected order is definite there
  // too.
  const std::vector<Person> byCity = PeopleInOrder("+UPPER(DAT:CITYFROM),+UPPER(DAT:LNAME)");
  ASSERT_EQ(byCity.size(), static_cast<std::size_t>(kRecords));
  // Were both orders equal, the list would look right without the tab having changed anything.
  ASSERT_NE(byCity, byLastName);
  WaitForFirstPage();
  QStringList tabs;
  bool indicatorOnName = false;
  Do("look at the sheet", [&] {
    for (int i = 0; i < Sheet()->count(); ++i) tabs << Sheet()->tabText(i);
    indicatorOnName = Header()->isSortIndicatorShown() && Header()->sortIndicatorSection() == 0;
  });
  Do("choose the city tab", [&] {
    QTabBar* bar = Sheet()->tabBar();
    Click(bar, bar->tabRect(1).center());
  });
  Then("the list reads by city from the selected record, the header shows it", [&] {
    // The selected record is kept across the change of tab, so the page may begin anywhere in the
    // city order as long as the first person by name is on the selected row.
    return ShowsAStretchOf(byCity, byLastName.front()) && Header()->sortIndicatorSection() == kCityColumn - 1;
  });
  // Moves the selection to the first person by city, whom the later tab changes must keep
  // selected.
  Do("Home", [&] { PressKey(List()->table(), Qt::Key_Home); });
  Then("the first people by city", [&] {
    return ShownRows() == std::vector<Person>(byCity.begin(), byCity.begin() + page) && ShownSelection() == 1;
  });
  bool addressLeftItAlone = false;
  Do("click the Address header, which has no order", [&] {
    ClickHeader(3);
    addressLeftItAlone = Sheet()->currentIndex() == 1 && Header()->sortIndicatorSection() == kCityColumn - 1;
  });
  Do("click the LName header", [&] { ClickHeader(1); });
  Then("the name tab is chosen again", [&] {
    return Sheet()->currentIndex() == 0 && Header()->sortIndicatorSection() == 0 &&
           ShowsAStretchOf(byLastName, byCity.front());
  });
  Do("click the City header", [&] { ClickHeader(kCityColumn); });
  Then("the city tab is chosen", [&] {
    return Sheet()->currentIndex() == 1 && Header()->sortIndicatorSection() == kCityColumn - 1 &&
           ShowsAStretchOf(byCity, byCity.front());
  });
  CloseWithButton();
  RunProgram();
  EXPECT_EQ(tabs, QStringList({"By Name", "By City"}));
  EXPECT_TRUE(indicatorOnName);
  EXPECT_TRUE(addressLeftItAlone);
}

TEST_F(OrderTabsTest, WithoutADeclaredOrderTheSheetHasItsOneTabAndTheHeaderNoIndicator) {
  MakeDataFile(20);
  WaitForFirstPage();
  int tabs = 0;
  // These start at the values the checks reject, so the test cannot pass if the look never
  // happens.
  bool indicator = true, clickable = true;
  Do("look", [&] {
    tabs = Sheet()->count();
    indicator = Header()->isSortIndicatorShown();
    clickable = Header()->sectionsClickable();
  });
  CloseWithButton();
  RunProgram();
  EXPECT_EQ(tabs, 1);
  EXPECT_FALSE(indicator);
  EXPECT_FALSE(clickable);
}

}  // namespace
}  // namespace quillet::testing

// A browse list with a second sort order over an order the data file declares (by first
// name), as the browse window's tab sets it up: switching to it keeps the selected
// record, and its own locator and thumb work in its order.
#include "browse_fixture.h"

namespace quillet::testing {
namespace {

// First names in the reverse order of the last names.
const std::vector<Person> kPeople = {{"Adams", "Zoe"},   {"Baker", "Yves"}, {"Clark", "Xena"}, {"Davis", "Walt"},
                                     {"Evans", "Vera"},  {"Fox", "Uma"},    {"Green", "Tom"},  {"Hill", "Sam"},
                                     {"Irving", "Rita"}, {"Jones", "Quinn"}};

class DeclaredOrderTest : public BrowseEventsTest {
 protected:
  void SetUp() override {
    BrowseEventsTest::SetUp();
    const std::string path = folder_.file("Data.kvd");
    WriteDataFile(TestDeclaration(path, false), kPeople);
    {
      DataRecord record{};
      qor::File file(TestDeclaration(path, false), &record);
      qor::FILE_ADD_ORDER(file, {{2, true}});
      ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
    }
    OpenExisting(path);
    ASSERT_EQ(file_->keyCount(), 2);
    options.thumbMode = ThumbLookup::Computed;
    configure = [this](EventsBrowse& list) {
      manager_.DeclareKey(file_->key(2), 0, "Dat:By_FName");
      byFirstThumb.Setup(thumbFlags, ThumbLookup::Computed);
      list.DefineSortOrder(&byFirstThumb, &file_->key(2));
      list.SetSortLocator(&byFirstLocator);
      byFirstLocator.Setup(0, qor::FieldRef::Of(record_.FNAME), true, list);
    };
  }
  void TearDown() override {
    byFirstLocator.Teardown();
    BrowseEventsTest::TearDown();
  }
  void Switch(std::uint8_t order) {
    Check([this, order] { browse_->SwitchSortOrder(order, false); });
  }
  void Note(std::vector<std::string>& rows, std::string& selected) {
    Check([this, &rows, &selected] {
      rows = Rows();
      selected = SelectedName();
    });
  }

  Locator byFirstLocator;
  StringThumb byFirstThumb;
};

TEST_F(DeclaredOrderTest, TheListChangesOrderAtTheSelectedRecordAndBack) {
  std::vector<std::string> byName, byFirst, atTop, back;
  std::string selectedByFirst, selectedAtTop, selectedBack;
  // Arming the keys leaves the last sort order current: a window chooses by its tab.
  Switch(1);
  backend_->key(qor::key::Home, 0, kList);
  Note(byName, selectedAtTop);
  Switch(2);
  Note(byFirst, selectedByFirst);
  backend_->key(qor::key::Home, 0, kList);
  Note(atTop, selectedAtTop);
  Switch(1);
  Note(back, selectedBack);
  CloseWindow();
  Run();
  EXPECT_EQ(byName, (std::vector<std::string>{"Adams", "Baker", "Clark", "Davis", "Evans"}));
  // Zoe, the selected record, comes last by first name: the page ends with her.
  EXPECT_EQ(byFirst, (std::vector<std::string>{"Evans", "Davis", "Clark", "Baker", "Adams"}));
  EXPECT_EQ(selectedByFirst, "Adams");
  EXPECT_EQ(atTop, (std::vector<std::string>{"Jones", "Irving", "Hill", "Green", "Fox"}));
  EXPECT_EQ(selectedAtTop, "Jones");
  // Back by last name, Quinn Jones stays selected.
  EXPECT_EQ(selectedBack, "Jones");
  EXPECT_EQ(back.back(), "Jones");
}

TEST_F(DeclaredOrderTest, TheOrdersLocatorAndThumbGoByItsOwnField) {
  std::string located, dragged;
  std::string firstSample, lastSample;
  std::int64_t thumbAtT = 0;
  Switch(2);
  backend_->key(qor::key::Home, 0, kList);
  backend_->typeChar('t', kList);
  Check([&] {
    located = SelectedName();
    thumbAtT = ListProperty(qor::prop::ThumbPosition);
    firstSample = byFirstThumb.ValueAt(1);
    lastSample = byFirstThumb.ValueAt(100);
  });
  backend_->dragThumb(kList, 99);
  Check([&] { dragged = Trimmed(std::string_view(record_.FNAME, sizeof record_.FNAME)); });
  CloseWindow();
  Run();
  EXPECT_EQ(located, "Green");  // Tom, the first first name with T
  // The samples lie between the order's first and last values, Quinn and Zoe.
  EXPECT_EQ(firstSample.substr(0, 1), "Q");
  EXPECT_LE(lastSample.substr(0, 1), "Z");
  EXPECT_GE(lastSample.substr(0, 1), "Y");
  EXPECT_GT(thumbAtT, 20);  // T stands well past Q
  EXPECT_LT(thumbAtT, 70);
  EXPECT_TRUE(dragged == "Zoe" || dragged == "Yves") << dragged;
}

}  // namespace
}  // namespace quillet::testing

// The step locator in a real browse window: typed characters step through the records
// whose last name begins with them.
#include "browse_fixture.h"

namespace quillet::testing {
namespace {

class LocatorTest : public BrowseEventsTest {
 protected:
  // Types `c` on the list and notes the selected name afterwards.
  void Type(char c, std::vector<std::string>& seen) {
    backend_->typeChar(c, kList);
    Check([this, &seen] { seen.push_back(SelectedName()); });
  }
};

TEST_F(LocatorTest, RepeatedLetterStepsThroughItsRecordsAndWrapsToTheFirst) {
  Open({"Dixon", "Brown", "Adams", "Baker"});
  std::vector<std::string> seen, buffer;
  Check([&] { seen.push_back(SelectedName()); });
  for (int i = 0; i < 3; ++i) {
    Type('b', seen);
    Check([&] { buffer.push_back(RecordName()); });
  }
  CloseWindow();
  Run();
  EXPECT_EQ(seen, (std::vector<std::string>{"Adams", "Baker", "Brown", "Baker"}));
  // The record buffer follows the selection.
  EXPECT_EQ(buffer, (std::vector<std::string>{"Baker", "Brown", "Baker"}));
}

TEST_F(LocatorTest, RepeatedLetterGetsPastRecordsOfTheSameName) {
  Open({"Adams", "Brown", "Brown", "Brown", "Dixon"});
  std::vector<std::string> seen;
  std::vector<std::string> firstNames;
  for (int i = 0; i < 4; ++i) {
    Type('b', seen);
    Check([&] { firstNames.push_back(Trimmed(std::string_view(record_.FNAME, sizeof record_.FNAME))); });
  }
  CloseWindow();
  Run();
  EXPECT_EQ(seen, (std::vector<std::string>{"Brown", "Brown", "Brown", "Brown"}));
  EXPECT_EQ(firstNames, (std::vector<std::string>{"F2", "F3", "F4", "F2"}));
}

TEST_F(LocatorTest, AccentedInitialsAreTheirBaseLetters) {
  // Windows-1252: Álvarez and Öberg, which the key orders with the A's and the O's.
  // (\326 is � in octal: a hex escape would run on into the b of "berg")
  Open({"Zuniga", "\xC1lvarez", "Adams", "\326berg", "Baker"});
  std::vector<std::string> seen;
  Type('a', seen);  // the next row, Álvarez, begins with an A
  Type('o', seen);  // found by the key: Öberg, before Zuniga
  CloseWindow();
  Run();
  EXPECT_EQ(seen, (std::vector<std::string>{"\xC1lvarez", "\326berg"}));
}

TEST_F(LocatorTest, LetterPastEveryInitialSelectsTheLastRecord) {
  Open({"Adams", "Baker", "Brown", "Dixon"});
  std::vector<std::string> seen;
  bool lastRow = false;
  Type('z', seen);
  Check([&] { lastRow = browse_->CURRENTCHOICE == listQueue_.records(); });
  CloseWindow();
  Run();
  EXPECT_EQ(seen, std::vector<std::string>{"Dixon"});
  EXPECT_TRUE(lastRow);
}

// Without NOCASE a lower-case "b" does not match the next row "Brown": the field becomes
// "b" and the view is positioned by the key (which ignores case), so the page is read
// again; with NOCASE the step alone selects Brown.
class LocatorCaseTest : public LocatorTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LocatorCaseTest, CaseRuleDecidesWhetherTheNextRowMatches) {
  const bool noCase = GetParam();
  options.noCase = noCase;
  Open({"Adams", "Brown", "Dixon"});
  std::vector<std::string> seen;
  int readsBefore = 0, readsAfter = 0;
  Check([&] { readsBefore = browse_->reads; });
  Type('b', seen);
  Check([&] { readsAfter = browse_->reads; });
  CloseWindow();
  Run();
  EXPECT_EQ(seen, std::vector<std::string>{"Brown"});
  if (noCase) {
    EXPECT_EQ(readsAfter, readsBefore);
  } else {
    EXPECT_GT(readsAfter, readsBefore);
  }
}

INSTANTIATE_TEST_SUITE_P(NoCase, LocatorCaseTest, ::testing::Bool());

TEST_F(LocatorTest, KeysWithoutCharacterAreNotTaken) {
  Open({"Adams", "Baker", "Brown"});
  int readsBefore = 0, readsAfter = 0;
  std::string selected;
  constexpr int kF2 = 113;
  Check([&] {
    // An alerted key reaches the browse list; F2 has no character.
    qor::SetPropV(qor::prop::AlertKey, kList, kF2, 1);
    readsBefore = browse_->reads;
  });
  backend_->key(kF2, 0, kList);
  Check([&] {
    readsAfter = browse_->reads;
    selected = SelectedName();
  });
  CloseWindow();
  Run();
  EXPECT_EQ(readsAfter, readsBefore);
  EXPECT_EQ(selected, "Adams");
}

TEST_F(LocatorTest, OnAnEmptyListALetterRepositionsAndTheFieldsInitialDoesNothing) {
  Open({});
  int readsAtStart = 0, readsAfterBlank = 0, readsAfterLetter = 0;
  Check([&] { readsAtStart = browse_->reads; });
  backend_->typeChar(' ', kList);  // equals the blank field's first character
  Check([&] { readsAfterBlank = browse_->reads; });
  backend_->typeChar('m', kList);
  Check([&] { readsAfterLetter = browse_->reads; });
  CloseWindow();
  Run();
  EXPECT_EQ(readsAfterBlank, readsAtStart);
  EXPECT_GT(readsAfterLetter, readsAfterBlank);  // the view was read again from "m"
  EXPECT_EQ(browse_->CURRENTCHOICE, 0);
}

class LocatorEntryTest : public LocatorTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LocatorEntryTest, EntryControlIsEnabledOnlyWhileTheListHasRows) {
  const bool empty = GetParam();
  options.locatorEntry = kEntry;
  Open(empty ? std::vector<std::string>{} : std::vector<std::string>{"Adams"});
  std::int64_t disabled = -1;
  Check([&] { disabled = Property(qor::prop::Disabled, kEntry); });
  CloseWindow();
  Run();
  EXPECT_EQ(disabled, empty ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(EmptyList, LocatorEntryTest, ::testing::Bool());

}  // namespace
}  // namespace quillet::testing

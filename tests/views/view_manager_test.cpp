// The view manager over a real data file: sort orders, named filters, range limits,
// composing, opening, positioning and reading, and its failures.
#include "views/view_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/buffered_pair_list.h"
#include "platform/core/collation.h"
#include "platform/core/text.h"
#include "tests/views/data_fixture.h"
#include "views/heap_text.h"

namespace quillet::testing {
namespace {

// Runs a view manager over a real data file and compares what it composes, sends to the view and
// reads back. A test opens the file with some people, changes the current sort order's filters,
// order text or range limit, then reads the view or asks for the composed text. The records arrive
// in the shared buffer of data_, and the message boxes collected by backend_ show which errors
// were reported. Repositioning opens the view when needed, so many tests read without calling
// OpenView.
class ViewManagerTest : public DataFileTest {
 protected:
  // The file has to be open before Setup, which needs data_'s view and relations. The last-name
  // key becomes order 1, and as the newest order it is the current one. Tests that want another
  // key or their own manager call Open directly instead.
  void OpenWith(const std::vector<Person>& people) {
    Open(people);
    views_.Setup(*data_->view, data_->relations);
    views_.AddKeyOrder(&data_->byName());
  }
  // The manager works on the view in data_, so it lets go before the base fixture ends. This also
  // runs after tests that tore views_ down themselves or never set it up, so both calls must do no
  // harm then.
  void TearDown() override {
    views_.Teardown();
    views_.CloseView();
    DataFileTest::TearDown();
  }

  // The last names the view reads from its start, forwards.
  std::vector<std::string> ReadAll() {
    std::vector<std::string> names;
    // Starting over makes the helper repeatable within a test. The loop ends at whatever outcome
    // is not Proceed, so a failed read looks like a short list here; tests that care also check
    // the message boxes.
    views_.RepositionAtStart();
    while (views_.ReadNext() == Outcome::Proceed) names.push_back(data_->lastName());
    return names;
  }
  // Asks the view itself, unlike ComposedFilterText, which only shows what the manager would send.
  std::string ViewFilter() const { return qor::FILE_GET_PROPERTY(*data_->view, qor::prop::ViewFilter); }
  std::vector<std::string> Captions() const {
    std::vector<std::string> captions;
    for (const auto& box : backend_->messageBoxes()) captions.push_back(box.request.caption);
    return captions;
  }

  ViewManager views_;
};

// First names are numbered by position, P1, P2 and so on, so records with equal last names still
// differ.
std::vector<Person> People(std::initializer_list<const char*> lastNames) {
  std::vector<Person> people;
  int n = 0;
  for (const char* last : lastNames) people.push_back({last, "P" + std::to_string(++n)});
  return people;
}

// Setup and adding an order do not open the view, hence OPENED is still 0.
TEST_F(ViewManagerTest, SetupAppliesBufferingDefaultsAndOwnsItsQueue) {
  OpenWith(People({"Adams"}));
  EXPECT_EQ(views_.PAGESIZE, 20);
  EXPECT_EQ(views_.PAGESBEHIND, 2);
  EXPECT_EQ(views_.PAGESAHEAD, 0);
  EXPECT_EQ(views_.TIMEOUT, 60);
  EXPECT_EQ(views_.DISPOSEORDER, 1);
  EXPECT_EQ(views_.OPENED, 0);
}

// The order text comes from the key, including the UPPER of a key that ignores case. The free
// element is the record's own field, not a copy, which the address comparison proves. Component
// positions count from 1, with 0 for none.
TEST_F(ViewManagerTest, AddKeyOrderTakesTheKeysOrderTextAndFreeElement) {
  OpenWith(People({"Adams"}));
  const SortOrder& order = *views_.CurrentOrder();
  EXPECT_EQ(order.ORDER.view(), "UPPER(DAT:LNAME)");
  EXPECT_EQ(order.MAINKEY, &data_->byName());
  EXPECT_EQ(order.FREEELEMENT.address(), data_->record.LNAME);
  EXPECT_EQ(order.LIMITTYPE, limit::None);
  ASSERT_NE(order.RANGELIST, nullptr);
  EXPECT_EQ(order.RANGELIST->PairCount(), 0);
  EXPECT_EQ(views_.FreeComponentPosition(), 1);
  EXPECT_EQ(views_.FreeComponentName(), "UPPER(DAT:LNAME)");

  // An order without a key has empty order text and no free component.
  EXPECT_EQ(views_.AddKeyOrder(nullptr), 2);
  EXPECT_EQ(views_.CurrentOrder()->ORDER.length, 0u);
  EXPECT_TRUE(views_.CurrentOrder()->FREEELEMENT.empty());
  EXPECT_EQ(views_.FreeComponentPosition(), 0);
  EXPECT_EQ(views_.FreeComponentName(), "");
}

// The answer tells whether the current order changed, not whether the number was valid. With order
// 2 current, 0 selects order 1 and answers true; asking for 1 then answers false, as does the
// unknown 9.
TEST_F(ViewManagerTest, SelectSortOrderZeroMeansOneAndTheCurrentOrderAnswersFalse) {
  OpenWith(People({"Adams"}));
  views_.AddKeyOrder(nullptr);  // order 2 is current
  EXPECT_TRUE(views_.SelectSortOrder(0));
  EXPECT_EQ(views_.CurrentOrder()->MAINKEY, &data_->byName());
  EXPECT_FALSE(views_.SelectSortOrder(1));
  EXPECT_FALSE(views_.SelectSortOrder(9));  // no such order: nothing changes
  EXPECT_EQ(views_.CurrentOrder()->MAINKEY, &data_->byName());
  EXPECT_TRUE(views_.SelectSortOrder(2));
  EXPECT_EQ(views_.CurrentOrder()->MAINKEY, nullptr);
}

TEST_F(ViewManagerTest, EachSortOrderKeepsItsOwnOrderTextAndFilters) {
  OpenWith(People({"Adams"}));
  // Set while order 1 is current, so it belongs to that order only; the AddKeyOrder below makes
  // order 2 current with no filter of its own.
  views_.SetFilterText("DAT:SEX = 'F'");
  views_.AddKeyOrder(&data_->byName());
  // Blank order text counts as none and replaces the text taken from the key, in order 2 alone.
  views_.SetOrderText("   ");
  EXPECT_EQ(views_.CurrentOrder()->ORDER.length, 0u);
  EXPECT_EQ(views_.ComposedFilterText(), "");
  views_.SelectSortOrder(1);
  EXPECT_EQ(views_.CurrentOrder()->ORDER.view(), "UPPER(DAT:LNAME)");
  EXPECT_EQ(views_.ComposedFilterText(), "(DAT:SEX = 'F')");
}

// The ids are set in the order 5, 9, 7 but compose as 9, 7, 5, so the id decides the place and not
// the time of adding. The parentheses around each text keep an OR inside one filter from mixing
// with its neighbours.
TEST_F(ViewManagerTest, NamedFiltersAreAddedReplacedAndRemovedAndComposeInDescendingIdOrder) {
  OpenWith(People({"Adams"}));
  views_.SetNamedFilter("5 Standard", "DAT:SEX = 'F'");
  EXPECT_EQ(views_.ComposedFilterText(), "(DAT:SEX = 'F')");
  views_.SetNamedFilter("9 - QBE", "DAT:LNAME = 'Adams'");
  EXPECT_EQ(views_.ComposedFilterText(), "(DAT:LNAME = 'Adams') AND (DAT:SEX = 'F')");
  // The trailing blanks must not show up inside the parentheses.
  views_.SetNamedFilter("7 Other", "DAT:LA_DATE > 0   ");
  EXPECT_EQ(views_.ComposedFilterText(), "(DAT:LNAME = 'Adams') AND (DAT:LA_DATE > 0) AND (DAT:SEX = 'F')");
  // SetFilterText stores under the id "5 Standard", which is why the F filter disappears instead
  // of being joined by a second one.
  views_.SetFilterText("DAT:SEX = 'M'");  // the same id again replaces its text
  EXPECT_EQ(views_.ComposedFilterText(), "(DAT:LNAME = 'Adams') AND (DAT:LA_DATE > 0) AND (DAT:SEX = 'M')");

  // An empty text removes the filter of that id.
  for (const char* id : {"7 Other", "9 - QBE", "5 Standard"}) views_.SetNamedFilter(id, "");
  EXPECT_EQ(views_.ComposedFilterText(), "");
  ASSERT_NE(views_.CurrentOrder()->FILTER, nullptr);  // the queue stays, empty
  EXPECT_EQ(qor::RECORDSqueue(*views_.CurrentOrder()->FILTER), 0);
  views_.SetNamedFilter("8 Never set", " ");  // removing what is not there changes nothing
  EXPECT_EQ(qor::RECORDSqueue(*views_.CurrentOrder()->FILTER), 0);
}

TEST_F(ViewManagerTest, ComposeFilterSetsTheViewsFilterAlsoWhenEmpty) {
  OpenWith(People({"Adams", "Baker"}));
  views_.SetFilterText("DAT:LNAME = 'Baker'");
  views_.ComposeFilter();
  EXPECT_EQ(ViewFilter(), "(DAT:LNAME = 'Baker')");
  EXPECT_EQ(ReadAll(), std::vector<std::string>{"Baker"});
  // The empty text has to reach the view too. If composing skipped it, the view would keep the
  // Baker filter and go on reading one record.
  views_.SetFilterText("");
  views_.ComposeFilter();
  EXPECT_EQ(ViewFilter(), "");
  EXPECT_EQ(ReadAll(), (std::vector<std::string>{"Adams", "Baker"}));
  EXPECT_TRUE(backend_->messageBoxes().empty());
}

// The left field decides by its type how the value is written, and the right field supplies the
// value. Only texts get quotes and the UPPER wrapper; numbers and dates appear as their plain
// number even when the name has UPPER.
TEST(FormatLimitValue, QuotesTextsDoublesQuotesAndFollowsUpperCase) {
  char text[12];
  // Seven characters in a field of 12 leave five trailing blanks, and these stay inside the
  // quotes.
  qor::StoreFixed(text, sizeof text, "O'Brien");
  std::int32_t number = -42;
  qor::Date date{1234};
  const qor::FieldRef textField(qor::FieldType::FixedText, text, sizeof text);
  const struct {
    const char* name;
    qor::FieldRef left, right;
    const char* expected;
  } cases[] = {
      {"DAT:LNAME", textField, textField, "'O''Brien     '"},
      {"UPPER(DAT:LNAME)", textField, textField, "UPPER('O''Brien     ')"},
      {"DAT:N", qor::FieldRef::Of(number), qor::FieldRef::Of(number), "-42"},
      {"UPPER(DAT:N)", qor::FieldRef::Of(number), textField, "O'Brien     "},  // LEFT decides: not a text
      {"DAT:LA_DATE", qor::FieldRef::Of(date), qor::FieldRef::Of(date), "1234"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatLimitValue(c.name, c.left, c.right), c.expected) << c.name;

  // A text of nothing but quotes is the longest case: 1999 characters are kept, doubling makes
  // 3998, and the enclosing quotes bring it to 4000.
  std::string longText(3000, '\'');
  char big[3000];
  qor::StoreFixed(big, sizeof big, longText);
  const qor::FieldRef bigField(qor::FieldType::FixedText, big, sizeof big);
  // Cut at 1999 characters before the quotes are doubled.
  EXPECT_EQ(FormatLimitValue("X", bigField, bigField).size(), 2u + 2u * 1999u);
}

// The limit comes first in the composed text, without parentheses, and the named filters follow
// it.
TEST_F(ViewManagerTest, FixedLimitRestrictsTheReadingAndStaysWithItsSortOrder) {
  OpenWith(People({"Adams", "baker", "Baker", "Brown"}));  // equal ignoring case: in exact order
  char wanted[20];
  // Written in capitals on purpose: UPPER on both sides lets it match "Baker" and "baker" alike.
  qor::StoreFixed(wanted, sizeof wanted, "BAKER");
  const qor::FieldRef value(qor::FieldType::FixedText, wanted, sizeof wanted);
  // The same field stands on both sides of the pair, so the watched value and the value used
  // cannot differ.
  views_.DeclareRangeLimit(limit::Fixed, {{value, value}});
  views_.SetFilterText("DAT:SEX = 'F'");
  EXPECT_EQ(views_.ComposedFilterText(), "UPPER(DAT:LNAME) = UPPER('BAKER               ') AND (DAT:SEX = 'F')");
  EXPECT_EQ(views_.FreeComponentPosition(), 0);  // the key's only component is limited
  views_.OpenView();
  EXPECT_EQ(ReadAll(), (std::vector<std::string>{"Baker", "baker"}));
  EXPECT_TRUE(backend_->messageBoxes().empty());
}

// In each pair the left field is the live bound and the right one the value last taken over.
// RefreshRange compares the two, and answers true after copying a changed bound and composing the
// filter again.
TEST_F(ViewManagerTest, RangeLimitComposesBoundsAndFollowsTheLowerThenTheUpperBound) {
  OpenWith(People({"Adams", "Baker", "Brown", "Dixon", "Evans"}));
  char low[20], high[20], lowSeen[20], highSeen[20];
  qor::StoreFixed(low, sizeof low, "B");
  qor::StoreFixed(high, sizeof high, "D");
  qor::StoreFixed(lowSeen, sizeof lowSeen, "B");
  qor::StoreFixed(highSeen, sizeof highSeen, "D");
  const auto ref = [](char* field) { return qor::FieldRef(qor::FieldType::FixedText, field, 20); };
  views_.DeclareRangeLimit(limit::Range, {{ref(low), ref(lowSeen)}, {ref(high), ref(highSeen)}});
  views_.OpenView();
  EXPECT_EQ(views_.ComposedFilterText(),
            "UPPER(DAT:LNAME) >= UPPER('B                   ') AND UPPER(DAT:LNAME) <= UPPER('D                   ')");
  EXPECT_EQ(ReadAll(), (std::vector<std::string>{"Baker", "Brown"}));
  EXPECT_EQ(views_.FreeComponentPosition(), 0);

  EXPECT_FALSE(views_.RefreshRange());
  // "Evans" stays out although it starts with E, because it sorts after the bare "E"; "Dixon"
  // comes in.
  qor::StoreFixed(high, sizeof high, "E");  // the upper bound moves
  EXPECT_TRUE(views_.RefreshRange());
  EXPECT_EQ(ReadAll(), (std::vector<std::string>{"Baker", "Brown", "Dixon"}));
  // One refresh must take over both bounds. If it stopped after the lower one, the upper would
  // still be "E", "Evans" would be missing, and the last RefreshRange would answer true.
  qor::StoreFixed(low, sizeof low, "C");  // the lower bound moves: both are taken over
  qor::StoreFixed(high, sizeof high, "Z");
  EXPECT_TRUE(views_.RefreshRange());
  EXPECT_EQ(ReadAll(), (std::vector<std::string>{"Dixon", "Evans"}));
  EXPECT_FALSE(views_.RefreshRange());
}

TEST_F(ViewManagerTest, RangeLimitOverTwoComponentsEqualsTheFirstAndBoundsTheSecond) {
  // OpenWith adds only the last-name order, so the file is opened here with its city key and that
  // key becomes order 1. Its order text has no UPPER, and so the limits have none either.
  Open(People({"Adams", "Baker", "Brown", "Dixon"}), /*cityKey=*/true);
  views_.Setup(*data_->view, data_->relations);
  views_.AddKeyOrder(&data_->file->key(2));
  EXPECT_EQ(views_.CurrentOrder()->ORDER.view(), "DAT:CITYFROM,DAT:LNAME");
  qor::CStr<21> city, low, high;
  // By name alone Adams, Baker and Brown all lie between "A" and "C"; the city leaves just Brown.
  // These zero-terminated values compose without the blank padding that fixed-length texts carry.
  qor::StoreCString(city.bytes, sizeof city.bytes, "City of Brown");
  qor::StoreCString(low.bytes, sizeof low.bytes, "A");
  qor::StoreCString(high.bytes, sizeof high.bytes, "C");
  // Three pairs serve two components: the first is an equality on the city, and the last two are
  // the lower and upper bound of the name.
  views_.DeclareRangeLimit(limit::Range, {{qor::FieldRef::Of(city), qor::FieldRef::Of(city)},
                                          {qor::FieldRef::Of(low), qor::FieldRef::Of(low)},
                                          {qor::FieldRef::Of(high), qor::FieldRef::Of(high)}});
  EXPECT_EQ(views_.ComposedFilterText(), "DAT:CITYFROM = 'City of Brown' AND DAT:LNAME >= 'A' AND DAT:LNAME <= 'C'");
  EXPECT_EQ(views_.FreeComponentPosition(), 0);  // both components are limited
  views_.OpenView();
  EXPECT_EQ(ReadAll(), std::vector<std::string>{"Brown"});

  // A new declaration replaces the earlier one. With only the city limited, the second component
  // of the key is free again.
  views_.DeclareRangeLimit(limit::Fixed, {{qor::FieldRef::Of(city), qor::FieldRef::Of(city)}});
  EXPECT_EQ(views_.FreeComponentPosition(), 2);
  EXPECT_EQ(views_.FreeComponentName(), "DAT:LNAME");
  EXPECT_TRUE(backend_->messageBoxes().empty());
}

// The two kinds watch different sides. Current compares the left value with the right and copies
// it over, while Linked compares the right value with a buffer kept from the last time.
TEST_F(ViewManagerTest, CurrentAndLinkedLimitsRecomposeOnlyWhenTheirValuesChange) {
  OpenWith(People({"Adams", "Baker"}));
  char watched[20], used[20];
  qor::StoreFixed(watched, sizeof watched, "Adams");
  qor::StoreFixed(used, sizeof used, "Adams");
  const qor::FieldRef left(qor::FieldType::FixedText, watched, 20), right(qor::FieldType::FixedText, used, 20);

  views_.DeclareRangeLimit(limit::Current, {{left, right}});
  views_.OpenView();
  EXPECT_FALSE(views_.RefreshRange());
  qor::StoreFixed(watched, sizeof watched, "Baker");
  EXPECT_TRUE(views_.RefreshRange());
  // The right field itself was updated by the refresh, not just the filter text.
  EXPECT_EQ(Trimmed(used, sizeof used), "Baker");
  EXPECT_EQ(ReadAll(), std::vector<std::string>{"Baker"});

  views_.DeclareRangeLimit(limit::Linked, {{left, right}});
  EXPECT_FALSE(views_.RefreshRange());  // the buffer starts as the right value
  // For a linked limit the change is made to the right value; the left one still says "Baker" and
  // plays no part in the result.
  qor::StoreFixed(used, sizeof used, "Adams");
  EXPECT_TRUE(views_.RefreshRange());
  EXPECT_EQ(ReadAll(), std::vector<std::string>{"Adams"});
  EXPECT_FALSE(views_.RefreshRange());

  views_.DeclareRangeLimit(7, {{left, right}});  // unknown kinds limit nothing
  EXPECT_FALSE(views_.RefreshRange());
  EXPECT_EQ(views_.ComposedFilterText(), "");
}

// A range needs two pairs, a lower and an upper bound. With one pair neither composing nor
// refreshing may reach for the second.
TEST_F(ViewManagerTest, ShortRangeLimitComposesNothingAndNeverReadsOutsideItsPairs) {
  OpenWith(People({"Adams"}));
  char value[20] = {};
  const qor::FieldRef field(qor::FieldType::FixedText, value, 20);
  views_.DeclareRangeLimit(limit::Range, {{field, field}});
  EXPECT_EQ(views_.ComposedFilterText(), "");
  EXPECT_FALSE(views_.RefreshRange());
}

TEST_F(ViewManagerTest, ReadsForwardsBackwardsAndFromAKeyValue) {
  OpenWith(People({"Dixon", "adams", "Brown", "Baker"}));
  // The key ignores case, so "adams" comes before "Baker"; in exact order the small letter would
  // put it last.
  EXPECT_EQ(ReadAll(), (std::vector<std::string>{"adams", "Baker", "Brown", "Dixon"}));
  std::vector<std::string> backwards;
  // The start depends on the direction read next: after the same call, ReadPrevious begins at the
  // last record.
  views_.RepositionAtStart();
  while (views_.ReadPrevious() == Outcome::Proceed) backwards.push_back(data_->lastName());
  EXPECT_EQ(backwards, (std::vector<std::string>{"Dixon", "Brown", "Baker", "adams"}));

  // The position is taken from the record buffer. No record matches "bz", which sorts after
  // "Brown" and before "Dixon", so reading forwards continues with the next higher name.
  qor::StoreFixed(data_->record.LNAME, sizeof data_->record.LNAME, "bz");
  views_.Reposition(1);
  ASSERT_EQ(views_.ReadNext(), Outcome::Proceed);
  EXPECT_EQ(data_->lastName(), "Dixon");
  EXPECT_TRUE(backend_->messageBoxes().empty());
}

// A view manager whose record check is scripted.
class CheckingViews : public ViewManager {
 public:
  // Gives the same verdict for all records until the test changes it, and counts the calls, which
  // shows how many records a read went through.
  RecordVerdict CheckRecord() override {
    ++checked;
    return verdict;
  }
  RecordVerdict verdict = RecordVerdict::Take;
  int checked = 0;
};

// Skipping through to the end and stopping give the same outcome, so only the count tells them
// apart: three checks when all are skipped, then one more for the record that stops the read.
TEST_F(ViewManagerTest, CheckRecordSkipsAndStops) {
  Open(People({"Adams", "Baker", "Brown"}));
  CheckingViews views;
  views.Setup(*data_->view, data_->relations);
  views.AddKeyOrder(&data_->byName());
  views.RepositionAtStart();
  views.verdict = RecordVerdict{2};
  EXPECT_EQ(views.ReadNext(), Outcome::Notified);  // every record skipped: the end
  EXPECT_EQ(views.checked, 3);
  // The read before ran to the end, so without going back no record would be left to check.
  views.RepositionAtStart();
  views.verdict = RecordVerdict::Stop;
  EXPECT_EQ(views.ReadNext(), Outcome::Notified);
  EXPECT_EQ(views.checked, 4);
  // This manager is local to the test and the fixture does not know it, so it is released here
  // while data_ still exists.
  views.Teardown();
  views.CloseView();
}

TEST_F(ViewManagerTest, OpensOnceAndSendsOrderAndFilterAgainAfterClosing) {
  OpenWith(People({"Adams", "Baker"}));
  views_.SetFilterText("DAT:LNAME = 'Adams'");
  views_.OpenView();
  views_.OpenView();
  EXPECT_EQ(views_.OPENED, 1);
  EXPECT_TRUE(backend_->messageBoxes().empty());  // a second open would be refused (52)
  views_.CloseView();
  EXPECT_EQ(views_.OPENED, 0);
  // The manager has OPENED 0 while the view is in fact open. OpenView must accept that without a
  // message.
  qor::FILE_OPEN(*data_->view);  // opened elsewhere meanwhile: taken as opened
  views_.OpenView();
  EXPECT_TRUE(backend_->messageBoxes().empty());
  views_.CloseView();
  // Emptied behind the manager's back, so the filter found below can only come from OpenView
  // sending it again.
  qor::FILE_SET_PROPERTY(*data_->view, qor::prop::ViewFilter, 0, "");
  views_.OpenView();
  EXPECT_EQ(ViewFilter(), "(DAT:LNAME = 'Adams')");
  EXPECT_EQ(qor::FILE_GET_PROPERTY(*data_->view, qor::prop::ViewOrder), "UPPER(DAT:LNAME)");
  EXPECT_EQ(ReadAll(), std::vector<std::string>{"Adams"});
}

// The doubled equal sign makes the driver refuse the filter. One message appears, the open
// continues, and the read returns both records as if no filter were set.
TEST_F(ViewManagerTest, RefusedFilterIsReportedAsError40AndTheViewStaysUsable) {
  OpenWith(People({"Adams", "Baker"}));
  views_.SetFilterText("DAT:LNAME = = 'Adams'");
  views_.OpenView();
  EXPECT_EQ(Captions(), std::vector<std::string>{"View Open Error"});
  EXPECT_EQ(ReadAll(), (std::vector<std::string>{"Adams", "Baker"}));  // the filter is ignored
}

// A refused order is handled like a refused filter: one message, and the record can still be read.
TEST_F(ViewManagerTest, RefusedOrderIsReportedAsError40) {
  OpenWith(People({"Adams"}));
  views_.SetOrderText("DAT:NOSUCH");  // the driver refuses an order it cannot parse
  views_.OpenView();
  EXPECT_EQ(Captions(), std::vector<std::string>{"View Open Error"});
  EXPECT_EQ(ReadAll(), std::vector<std::string>{"Adams"});
}

TEST_F(ViewManagerTest, OpenAndPositionFailuresAreReportedAsError40AndProcessingGoesOn) {
  OpenWith(People({"Adams"}));
  qor::FILE_CLOSE(*data_->file);  // the view cannot open, nor be positioned
  // Reposition first tries to open the view and then to set the position. Both steps fail and each
  // reports once, hence two equal captions.
  views_.Reposition(0);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"View Open Error", "View Open Error"}));
  EXPECT_EQ(views_.OPENED, 1);  // the later steps of the open still ran
}

TEST_F(ViewManagerTest, ReadFailureIsReportedAsError1AndAnswersHalt) {
  OpenWith(People({"Adams"}));
  // Opens and positions the view while the file is still there, so that the read is the only step
  // to fail. Halt sets this apart from the Notified that an ordinary end gives.
  views_.RepositionAtStart();
  qor::FILE_CLOSE(*data_->file);  // the view's file is gone from under it
  EXPECT_EQ(views_.ReadNext(), Outcome::Halt);
  EXPECT_EQ(Captions(), std::vector<std::string>{"Record Retrieval Error"});
}

TEST_F(ViewManagerTest, PrimeNewRecordClearsTheBufferAndAssignsTheLimitValues) {
  OpenWith(People({"Adams"}));
  char value[20];
  qor::StoreFixed(value, sizeof value, "Limited");
  const qor::FieldRef field(qor::FieldType::FixedText, value, 20);
  // Marks the buffer: the text vanishes when the record is cleared and would survive if only the
  // limit were assigned.
  qor::StoreFixed(data_->record.FNAME, sizeof data_->record.FNAME, "Old");
  views_.DeclareRangeLimit(limit::Fixed, {{field, field}});
  views_.PrimeNewRecord(false);
  EXPECT_EQ(data_->lastName(), "Limited");
  EXPECT_EQ(Trimmed(data_->record.FNAME, 20), "");

  qor::StoreFixed(data_->record.FNAME, sizeof data_->record.FNAME, "Kept");
  qor::StoreFixed(data_->record.LNAME, sizeof data_->record.LNAME, "Other");
  // Both pairs are bounds of the single component, so no component is held to one value and there
  // is nothing to assign. The argument true also keeps the buffer, as "Kept" shows.
  views_.DeclareRangeLimit(limit::Range, {{field, field}, {field, field}});
  views_.PrimeNewRecord(true);  // the bounded component is left as it is
  EXPECT_EQ(data_->lastName(), "Other");
  EXPECT_EQ(Trimmed(data_->record.FNAME, 20), "Kept");
}

// Two orders exist, one with two named filters, so there is nested storage to release. The fixture
// tears down once more afterwards.
TEST_F(ViewManagerTest, TeardownReleasesEverythingAndASecondTeardownDoesNothing) {
  OpenWith(People({"Adams"}));
  views_.SetFilterText("DAT:SEX = 'F'");
  views_.SetNamedFilter("9 - QBE", "DAT:LNAME = 'Adams'");
  views_.AddKeyOrder(&data_->byName());
  views_.Teardown();
  EXPECT_EQ(views_.ORDER, nullptr);
  views_.Teardown();
  views_.CloseView();
}

// Leading and inner blanks stay and trailing ones go, but an empty or blank text becomes a single
// blank, so the length is at least 1. Freeing resets the reference that was passed in.
TEST(HeapText, CopiesWithoutTrailingBlanksAndNeverEmpty) {
  for (const auto& [text, expected] : std::vector<std::pair<std::string, std::string>>{
           {"UPPER(DAT:LNAME)   ", "UPPER(DAT:LNAME)"}, {"", " "}, {"    ", " "}, {"  a b ", "  a b"}}) {
    qor::TextRef copy = MakeHeapText(text);
    EXPECT_EQ(copy.view(), expected);
    FreeHeapText(copy);
    EXPECT_EQ(copy.start, nullptr);
    EXPECT_EQ(copy.length, 0u);
  }
}

}  // namespace
}  // namespace quillet::testing

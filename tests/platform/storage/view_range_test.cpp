// The index range a view filter narrows its reading to, on the data file's key
// DAT:BY_LNAME (last name, ignoring case): which records' key values lie inside it.
// A range must hold every record the filter takes; a narrowing case must hold little else.
// And on a real file: reading on from a place far below the range seeks into the range.
#include "platform/storage/view_range.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/data_file.h"
#include "platform/core/busy.h"
#include "platform/core/collation.h"
#include "platform/core/text.h"
#include "platform/storage/expression.h"
#include "platform/storage/file_impl.h"
#include "platform/storage/key_codec.h"
#include "platform/storage/transactions.h"
#include "platform/storage/view.h"
#include "storage_test_support.h"

namespace {

using qor::storage::Range;

// With an accented Adams and Smith (Windows-1252), which the key orders with the plain ones.
const std::vector<std::string> kNames = {"Adams",    "O'Brien", "Smi", "Smith",    "SMITH",
                                         "smithers", "Smythe",  "Zed", "\301dams", "Sm\xEEth"};
const std::vector<std::string> kEveryName = kNames;

struct Case {
  const char* name;
  const char* filter;
  std::vector<std::string> inRange;  // of kNames, those whose key value the range holds
};

const Case kCases[] = {
    // What a view manager's range limit on the key writes.
    {"EqualUpperOfALiteral", "UPPER(DAT:LNAME) = UPPER('Smith')", {"Smith", "SMITH", "Sm\xEEth"}},
    {"EqualUpperOfAQuotedLiteral", "UPPER(DAT:LNAME) = UPPER('O''Brien')", {"O'Brien"}},
    // UPPER() folds as the key does: its bounds narrow the range, accented names within.
    {"BoundsOfUpperOfLiterals",
     "UPPER(DAT:LNAME) >= UPPER('s') AND UPPER(DAT:LNAME) <= UPPER('smy')",
     {"Smi", "Smith", "SMITH", "smithers", "Sm\xEEth"}},
    // What an example query writes.
    {"EqualUpperCasedText", "(UPPER(DAT:LNAME) = 'SMITH')", {"Smith", "SMITH", "Sm\xEEth"}},
    {"PrefixOfTheUpperCasedField",
     "(SUB(UPPER(DAT:LNAME),1,3) = 'SMI')",
     {"Smi", "Smith", "SMITH", "smithers", "Sm\xEEth"}},
    {"PrefixOfUpperOfALiteral",
     "(SUB(UPPER(DAT:LNAME),1,3) = UPPER('smi'))",
     {"Smi", "Smith", "SMITH", "smithers", "Sm\xEEth"}},
    {"UpperBound", "(UPPER(DAT:LNAME) < 'B')", {"Adams", "\301dams"}},
    // A bound's own key bytes stay in (a fold wider than the field is cut in the key).
    {"LowerBoundOnly", "(UPPER(DAT:LNAME) > 'SMITH')", {"Smith", "SMITH", "smithers", "Smythe", "Zed", "Sm\xEEth"}},
    {"BothBounds", "(UPPER(DAT:LNAME) >= 'O') AND (UPPER(DAT:LNAME) < 'P')", {"O'Brien"}},
    // A text that is not folded compares otherwise than the key's bytes: no narrowing.
    {"BoundOfATextNotFolded", "(UPPER(DAT:LNAME) < '\xE1')", kEveryName},
    {"LiteralOnTheLeft", "'SMITH' = UPPER(DAT:LNAME)", {"Smith", "SMITH", "Sm\xEEth"}},
    // The field itself, under a key that ignores case: equality implies the upper-cased key.
    {"EqualTheFieldItself", "(DAT:LNAME = 'Smith')", {"Smith", "SMITH", "Sm\xEEth"}},
    {"PrefixOfTheFieldItself", "(SUB(DAT:LNAME,1,3) = 'smi')", {"Smi", "Smith", "SMITH", "smithers", "Sm\xEEth"}},
    {"NarrowedTwiceTakesBoth",
     "(DAT:LNAME = 'Smith') AND (SUB(UPPER(DAT:LNAME),1,2) = 'SM')",
     {"Smith", "SMITH", "Sm\xEEth"}},
    // Nothing to narrow by.
    {"OrderOfTheFieldIsNotTheKeys", "(DAT:LNAME > 'S')", kEveryName},
    {"EitherOfTwo", "(UPPER(DAT:LNAME) = 'SMITH') OR (UPPER(DAT:LNAME) = 'ADAMS')", kEveryName},
    {"Negated", "NOT (UPPER(DAT:LNAME) = 'SMITH')", kEveryName},
    {"AnywhereInTheField", "(INSTRING('MIT',UPPER(DAT:LNAME),1,1) <> 0)", kEveryName},
    {"AnotherField", "(DAT:FNAME = 'Ann')", kEveryName},
    {"AFunctionOtherThanUpper", "UPPER(DAT:LNAME) = LOWER('SMITH')", kEveryName},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.filter; }

class ViewRangeTest : public ::testing::TestWithParam<Case> {};

TEST_P(ViewRangeTest, HoldsTheKeyValuesTheFilterCanTake) {
  const qor::FileDecl decl = quillet::DataFileDeclaration();
  std::string error;
  const auto filter = qor::Expression::Parse(GetParam().filter, &decl.layout, error);
  ASSERT_TRUE(filter) << error;
  const Range range = qor::storage::RangeFromFilter(decl, 1, filter->root());
  const qor::storage::KeyShape shape = qor::storage::MakeKeyShape(decl, 1);

  std::vector<std::string> inRange;
  quillet::DataRecord record{};
  for (const std::string& name : kNames) {
    qor::StoreFixed(record.LNAME, sizeof record.LNAME, name);
    const std::string key = qor::storage::EncodeKey(shape, decl.layout, &record, 7);
    const bool aboveLow = !range.hasLow || (range.lowInclusive ? key >= range.low : key > range.low);
    const bool belowHigh = !range.hasHigh || (range.highInclusive ? key <= range.high : key < range.high);
    if (aboveLow && belowHigh) inRange.push_back(name);
    // Whatever the filter takes lies in the range.
    if (filter->test(&record)) {
      EXPECT_TRUE(aboveLow && belowHigh) << name << " is taken but outside the range";
    }
  }
  EXPECT_EQ(inRange, GetParam().inRange);
}

INSTANTIATE_TEST_SUITE_P(Filters, ViewRangeTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) { return param.param.name; });

// Counts the rows SQLite steps through in the reading queries of a file's connection.
class RowSteps {
 public:
  explicit RowSteps(qor::File& file) : db_(qor::storage::SqliteOwn(qor::storage::StateOf(file)).handle()) {
    sqlite3_trace_v2(db_, SQLITE_TRACE_PROFILE, &Count, this);
  }
  ~RowSteps() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
  RowSteps(const RowSteps&) = delete;
  RowSteps& operator=(const RowSteps&) = delete;
  int steps() const { return steps_; }

 private:
  static int Count(unsigned, void* self, void* statement, void*) {
    auto* stmt = static_cast<sqlite3_stmt*>(statement);
    const std::string_view sql = sqlite3_sql(stmt) ? sqlite3_sql(stmt) : "";
    if (sql.find(" LIMIT ") != std::string_view::npos) {
      static_cast<RowSteps*>(self)->steps_ += sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_VM_STEP, 1);
    }
    return 0;
  }
  sqlite3* db_;
  int steps_ = 0;
};

// A person file in a temporary folder with a view over it, for the tests that read it.
class ViewRangeReading : public ::testing::Test {
 protected:
  // Creates the file and adds, in one transaction, what `add` adds.
  void Fill(const std::function<void()>& add) {
    ASSERT_NO_FATAL_FAILURE(storage_test::CreateAndOpen(people_));
    qor::FILE_SET_PROPERTY(people_.file, qor::prop::Transaction, 0, "1");
    qor::LOGOUT(5);
    add();
    qor::COMMIT();
  }
  // 5000 people in York and one, the last by name, in Bonn, with the view by name open: a
  // filter for Bonn not on the key passes over every other record first.
  void FillManyPassedOver() {
    ASSERT_NO_FATAL_FAILURE(Fill([this] {
      for (int n = 0; n < 5000; ++n) {
        EXPECT_TRUE(people_.add("B" + std::to_string(n), "York", 2, "b" + std::to_string(n))) << qor::FILEERRORMSG();
      }
      EXPECT_TRUE(people_.add("Zorn", "Bonn", 3, "z")) << qor::FILEERRORMSG();
    }));
    qor::FILE_OPEN(view_, qor::OpenMode::ReadWriteDenyWrite);
    qor::FILE_SET_PROPERTY(view_, qor::prop::ViewOrder, 0, "UPPER(PER:NAME)");
  }
  // Filters the view by `filter` and sets it to read from its first record.
  void FilterFromTheStart(const char* filter) {
    qor::FILE_SET_PROPERTY(view_, qor::prop::ViewFilter, 0, filter);
    qor::VIEW_SETvl(view_, 0);
  }

  storage_test::TempFolder dir_;
  storage_test::PersonFile people_{dir_.file("people.kvd")};
  qor::View view_{people_.file};
};

// For the life of the object the busy hook is `hook`, called at every chance (an interval
// of 0); the hook and the interval from before come back at its end.
class BusyAtEveryChance {
 public:
  explicit BusyAtEveryChance(qor::BusyHook hook)
      : before_(qor::SetBusyHook(hook)), interval_(qor::SetBusyInterval(std::chrono::milliseconds(0))) {}
  ~BusyAtEveryChance() {
    qor::SetBusyInterval(interval_);
    qor::SetBusyHook(before_);
  }
  BusyAtEveryChance(const BusyAtEveryChance&) = delete;
  BusyAtEveryChance& operator=(const BusyAtEveryChance&) = delete;

  void hook(qor::BusyHook hook) { qor::SetBusyHook(hook); }
  // The hook from before again, still called at every chance.
  void hookFromBefore() { qor::SetBusyHook(before_); }

 private:
  qor::BusyHook before_;
  std::chrono::milliseconds interval_;
};

TEST_F(ViewRangeReading, ReadingOnFromFarBelowTheRangeSeeksIntoIt) {
  ASSERT_NO_FATAL_FAILURE(Fill([this] {
    ADD_PERSON(people_, "Aaron", "York", 1, "first");
    for (int n = 0; n < 3000; ++n) ADD_PERSON(people_, "B" + std::to_string(n), "York", 2, "b" + std::to_string(n));
    for (const char* name : {"Smith", "smithers", "Smythe"}) ADD_PERSON(people_, name, "York", 3, name);
  }));
  qor::FILE_OPEN(view_, qor::OpenMode::ReadWriteDenyWrite);
  qor::FILE_BUFFER(view_, 20, 0, 0, 0);
  qor::FILE_SET_PROPERTY(view_, qor::prop::ViewOrder, 0, "UPPER(PER:NAME)");
  qor::VIEW_SETvl(view_, 0);
  qor::FILE_NEXT(view_);
  ASSERT_EQ(people_.name(), "Aaron");
  const std::string aaron = qor::FILE_POSITIONf(view_);

  qor::FILE_SET_PROPERTY(view_, qor::prop::ViewFilter, 0, "(SUB(UPPER(PER:NAME),1,2) = 'SM')");
  ASSERT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
  std::vector<std::string> names;
  RowSteps counter(people_.file);
  // As a browse list rebuilds its page under a new filter: from the record it showed.
  qor::FILE_RESETf(view_, aaron);
  for (qor::FILE_NEXT(view_); qor::ERRCODE() == 0; qor::FILE_NEXT(view_)) names.push_back(people_.name());
  EXPECT_EQ(names, (std::vector<std::string>{"Smith", "smithers", "Smythe"}));
  EXPECT_LT(counter.steps(), 300) << "the 3000 records between the place and the range were stepped through";
}

int busyCalls = 0;

TEST_F(ViewRangeReading, AFilterThatPassesOverManyRecordsSaysItIsStillBusy) {
  ASSERT_NO_FATAL_FAILURE(FillManyPassedOver());
  // Not on the key: every record is judged, by the driver record by record, or inside
  // the engine for a condition it can test itself.
  for (const char* filter : {"CLIP(PER:CITY) = 'Bonn'", "PER:CITY = 'Bonn'"}) {
    SCOPED_TRACE(filter);
    FilterFromTheStart(filter);
    busyCalls = 0;
    {
      const BusyAtEveryChance busy([] { ++busyCalls; });
      qor::FILE_NEXT(view_);
    }
    EXPECT_EQ(people_.name(), "Zorn");
    EXPECT_GE(busyCalls, 2) << "now and then while 5000 records are passed over";
  }
}

int busyPercentSeen = -1;

// Told to stop by the busy hook, a read through a filter ends with the cancelled call's
// error; the view then reads as before. While it runs it reports how far it got.
TEST_F(ViewRangeReading, AFilterReadToldToStopIsCancelledAndTheViewReadsOnAfterwards) {
  ASSERT_NO_FATAL_FAILURE(FillManyPassedOver());
  // Judged by the driver; a text searched inside the engine (it counts what it judges
  // too); a condition the engine tests alone (no progress to count, but it stops).
  const struct {
    const char* filter;
    bool counted;
  } cases[] = {{"CLIP(PER:CITY) = 'Bonn'", true},
               {"INSTRING('ONN',UPPER(PER:CITY),1,1) <> 0", true},
               {"PER:CITY = 'Bonn'", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    FilterFromTheStart(c.filter);
    busyPercentSeen = -1;
    BusyAtEveryChance busy([] { busyPercentSeen = std::max(busyPercentSeen, qor::BusyPercent()); });
    qor::FILE_NEXT(view_);
    EXPECT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
    EXPECT_EQ(people_.name(), "Zorn");
    if (c.counted) {
      EXPECT_GT(busyPercentSeen, 0);
      EXPECT_LT(busyPercentSeen, 100);
    } else {
      EXPECT_GE(busyPercentSeen, 0);
    }

    qor::VIEW_SETvl(view_, 0);
    busy.hook([] { qor::StopBusyWork(); });
    qor::FILE_NEXT(view_);
    EXPECT_EQ(qor::ERRCODE(), qor::err::DriverError);
    EXPECT_TRUE(qor::LastCallCancelled()) << qor::FILEERRORCODE() << ": " << qor::FILEERRORMSG();
    busy.hookFromBefore();

    qor::VIEW_SETvl(view_, 0);
    qor::FILE_NEXT(view_);
    EXPECT_EQ(qor::ERRCODE(), 0) << qor::FILEERRORMSG();
    EXPECT_EQ(people_.name(), "Zorn");
    EXPECT_EQ(qor::BusyPercent(), -1) << "no work is going on";
  }
}

}  // namespace

// The index range a view filter narrows its reading to, on the data file's key
// DAT:BY_LNAME (last name, ignoring case): which records' key values lie inside it.
// A range must hold every record the filter takes; a narrowing case must hold little else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/data_file.h"
#include "platform/core/text.h"
#include "platform/storage/expression.h"
#include "platform/storage/key_codec.h"
#include "platform/storage/view_range.h"

namespace {

using qor::storage::Range;

const std::vector<std::string> kNames = {"Adams", "O'Brien", "Smi", "Smith", "SMITH", "smithers", "Smythe", "Zed"};
const std::vector<std::string> kEveryName = kNames;

struct Case {
  const char* name;
  const char* filter;
  std::vector<std::string> inRange;  // of kNames, those whose key value the range holds
};

const Case kCases[] = {
    // What a view manager's range limit on the key writes.
    {"EqualUpperOfALiteral", "UPPER(DAT:LNAME) = UPPER('Smith')", {"Smith", "SMITH"}},
    {"EqualUpperOfAQuotedLiteral", "UPPER(DAT:LNAME) = UPPER('O''Brien')", {"O'Brien"}},
    {"BoundsOfUpperOfLiterals", "UPPER(DAT:LNAME) >= UPPER('s') AND UPPER(DAT:LNAME) <= UPPER('smy')",
     {"Smi", "Smith", "SMITH", "smithers"}},
    // What an example query writes.
    {"EqualUpperCasedText", "(UPPER(DAT:LNAME) = 'SMITH')", {"Smith", "SMITH"}},
    {"PrefixOfTheUpperCasedField", "(SUB(UPPER(DAT:LNAME),1,3) = 'SMI')", {"Smi", "Smith", "SMITH", "smithers"}},
    {"PrefixOfUpperOfALiteral", "(SUB(UPPER(DAT:LNAME),1,3) = UPPER('smi'))", {"Smi", "Smith", "SMITH", "smithers"}},
    {"LowerBoundOnly", "(UPPER(DAT:LNAME) > 'SMITH')", {"smithers", "Smythe", "Zed"}},
    {"LiteralOnTheLeft", "'SMITH' = UPPER(DAT:LNAME)", {"Smith", "SMITH"}},
    // The field itself, under a key that ignores case: equality implies the upper-cased key.
    {"EqualTheFieldItself", "(DAT:LNAME = 'Smith')", {"Smith", "SMITH"}},
    {"PrefixOfTheFieldItself", "(SUB(DAT:LNAME,1,3) = 'smi')", {"Smi", "Smith", "SMITH", "smithers"}},
    {"NarrowedTwiceTakesBoth", "(DAT:LNAME = 'Smith') AND (SUB(UPPER(DAT:LNAME),1,2) = 'SM')", {"Smith", "SMITH"}},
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

}  // namespace

// Turning example values into a filter text: the value syntax case by case, the working
// limits, and naming the fields.
#include "query/example_query.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet {
namespace {

// The fields of the cases: three texts (one compared without regard to case) and a number.
enum Field { LastName = 1, FirstName, City, Number };

// The order of these calls gives the fields their numbers, counted from 1, so it must stay in step
// with the enum Field above: LastName is 1 and Number is 4. The query is filled in place and
// handed back by reference.
ExampleQuery& Declare(ExampleQuery& query) {
  query.DeclareField("DAT:LNAME", kQueryTextKind, "DAT:LNAME", "Last name");
  query.DeclareField("DAT:FNAME", kQueryTextKind, "DAT:FNAME", "First name");
  // The field is compared through UPPER() but keeps the plain label DAT:CITY, which is what
  // FindField and Description go by.
  query.DeclareField("UPPER(DAT:CITY)", kQueryTextKind, "DAT:CITY", "City");
  // 'N' is not the text kind, so its values go into the filter without quotes, as in (N = 12abc).
  query.DeclareField("N", 'N', "N", "Number");
  return query;
}

// What is typed for one field, in the order the window shows it: lower bound, example, upper
// bound. An empty string stands for no value.
struct Typed {
  Field field;
  const char* low;
  const char* example;
  const char* high;
};

// One row of the table below. The name becomes part of the test's name, so it must be unique and
// hold only letters, digits or underscores, as GoogleTest requires.
struct Case {
  const char* name;
  std::vector<Typed> typed;
  const char* filter;
};

// In a bound the direction comes from the column and only the equal sign is typed: lower "10"
// gives N > 10, upper "=20" gives N <= 20. The accented letters are single bytes written as
// escapes. A hex escape takes in every hex digit that follows it, so "^\326berg" has to be octal:
// after \xD6 the letters "be" would be read as part of the number. Keep this in mind when adding
// cases.
const Case kCases[] = {
    // The value syntax.
    {"PlainExampleIsEqual", {{LastName, "", "smith", ""}}, "(DAT:LNAME = 'smith')"},
    {"CaretAndTrailingStarBeginIgnoringCase", {{LastName, "", "^smi*", ""}}, "(SUB(UPPER(DAT:LNAME),1,3) = 'SMI')"},
    {"LeadingStarOccursAnywhere", {{LastName, "", "*ann", ""}}, "(INSTRING('ann',DAT:LNAME,1,1) <> 0)"},
    {"NotEqualWithAQuoteDoubled", {{LastName, "", "<>O'Brien", ""}}, "(DAT:LNAME <> 'O''Brien')"},
    {"StrictLowerAndInclusiveUpperBound", {{Number, "10", "", "=20"}}, "(N > 10) AND (N <= 20)"},
    {"GreaterExampleIncludesTheValue", {{Number, "", ">5", ""}}, "(N >= 5)"},
    {"LessExampleIncludesTheValue", {{LastName, "", "<m", ""}}, "(DAT:LNAME <= 'm')"},
    {"EqualSignsFoldIntoOne", {{LastName, "", "==smith", ""}}, "(DAT:LNAME = 'smith')"},
    {"TildeIsNotEqual", {{LastName, "", "~smith", ""}}, "(DAT:LNAME ~= 'smith')"},
    {"BothAnglesStayWithoutEqual", {{LastName, "", "><smith", ""}}, "(DAT:LNAME >< 'smith')"},
    {"PrefixKeepsTheTypedOperator", {{LastName, "", ">smi*", ""}}, "(SUB(DAT:LNAME,1,3) > 'smi')"},
    {"OperatorBeforeLeadingStarIsNotUsed", {{LastName, "", "<>*ann", ""}}, "(INSTRING('ann',DAT:LNAME,1,1) <> 0)"},
    {"LoneStarIsInstringOfTheEmptyText", {{LastName, "", "*", ""}}, "(INSTRING('',DAT:LNAME,1,1) <> 0)"},
    {"StarsAroundATextOccurAnywhere", {{LastName, "", "*ann*", ""}}, "(INSTRING('ann',DAT:LNAME,1,1) <> 0)"},
    {"TwoStarsAloneLookForAStar", {{LastName, "", "**", ""}}, "(INSTRING('*',DAT:LNAME,1,1) <> 0)"},
    {"UpperCasedFieldUpperCasesItsValues", {{City, "", "london", ""}}, "(UPPER(DAT:CITY) = 'LONDON')"},
    {"UpperCasedFieldUpperCasesItsPrefix", {{City, "", "lon*", ""}}, "(SUB(UPPER(DAT:CITY),1,3) = 'LON')"},
    {"CaretOnAnUpperCasedFieldWrapsNothingMore", {{City, "", "^lon*", ""}}, "(SUB(UPPER(DAT:CITY),1,3) = 'LON')"},
    // Compared without regard to case, a value is folded as UPPER() folds the field (the key
    // order's fold): accents off, ß as SS, a prefix's length counted after.
    {"UpperCasedFieldFoldsAccents", {{City, "", "*\xE1lv", ""}}, "(INSTRING('ALV',UPPER(DAT:CITY),1,1) <> 0)"},
    {"UpperCasedFieldFoldsSharpSInAPrefix", {{City, "", "stra\xDF*", ""}}, "(SUB(UPPER(DAT:CITY),1,6) = 'STRASS')"},
    {"UpperCasedFieldFoldsItsBounds",
     {{City, "\xC1", "", "\xD6z"}},
     "(UPPER(DAT:CITY) > 'A') AND (UPPER(DAT:CITY) < 'OZ')"},
    {"CaretFoldsAccents", {{LastName, "", "^\326berg", ""}}, "(UPPER(DAT:LNAME) = 'OBERG')"},
    {"AFieldComparedAsItIsKeepsItsAccents", {{LastName, "", "\xC1lvarez", ""}}, "(DAT:LNAME = '\xC1lvarez')"},
    // Bounds and the example.
    {"LowerBoundAloneIsStrict", {{Number, "5", "", ""}}, "(N > 5)"},
    {"LowerBoundEqualToTheExampleIsInclusiveAndTheExampleAddsNothing", {{Number, "5", "5", ""}}, "(N >= 5)"},
    {"UpperBoundEqualToTheExampleIsInclusive", {{Number, "", "20", "20"}}, "(N <= 20)"},
    {"ExampleNextToABoundIsNoConditionOfItsOwn", {{LastName, "b", "smith", ""}}, "(DAT:LNAME > 'b')"},
    {"CaretInTheLowerBoundUpperCasesTheUpperBoundToo",
     {{LastName, "^m", "", "n"}},
     "(UPPER(DAT:LNAME) > 'M') AND (UPPER(DAT:LNAME) < 'N')"},
    {"CaretInTheUpperBoundLeavesTheLowerBoundAsBuilt",
     {{LastName, "a", "", "^n"}},
     "(DAT:LNAME > 'a') AND (UPPER(DAT:LNAME) < 'N')"},
    {"QuotesInBoundsAreDoubled", {{LastName, "O'A", "", "=O'Z"}}, "(DAT:LNAME > 'O''A') AND (DAT:LNAME <= 'O''Z')"},
    // Values that stay what they are.
    {"QuoteAndSqlStayOneLiteral", {{LastName, "", "x') OR 1=1 --", ""}}, "(DAT:LNAME = 'x'') OR 1=1 --')"},
    {"StatementTextStaysOneLiteral",
     {{LastName, "", "'; DROP TABLE records; --", ""}},
     "(DAT:LNAME = '''; DROP TABLE records; --')"},
    {"NonTextValuesAreWrittenAsTyped", {{Number, "", "12abc", ""}}, "(N = 12abc)"},
    // Several items, in the order they were declared.
    {"ItemsJoinInDeclaredOrder",
     {{FirstName, "", "ann*", ""}, {LastName, "", "smith", ""}},
     "(DAT:LNAME = 'smith') AND (SUB(DAT:FNAME,1,3) = 'ann')"},
    {"BlankValuesAreNoValues", {{LastName, "  ", "   ", " "}, {FirstName, "", "ann", ""}}, "(DAT:FNAME = 'ann')"},
    {"NoValuesGiveTheEmptyText", {}, ""},
};

// Runs once per row of kCases, under the suite name Values/FilterTextTest. The plain TESTs below
// share the name FilterTextTest but get no parameter and do not use this class.
class FilterTextTest : public ::testing::TestWithParam<Case> {};

// All three values are set for each typed field, the empty ones too, so each row also shows that
// an empty value is accepted and adds no condition.
TEST_P(FilterTextTest, IsTheConditionsOfTheTypedValues) {
  ExampleQuery query;
  Declare(query);
  for (const Typed& typed : GetParam().typed) {
    // SetValue answers with the text of the problem, and an empty answer means the value was
    // taken.
    ASSERT_EQ(query.SetValue(typed.field, QueryValue::Low, typed.low), "");
    ASSERT_EQ(query.SetValue(typed.field, QueryValue::Example, typed.example), "");
    ASSERT_EQ(query.SetValue(typed.field, QueryValue::High, typed.high), "");
  }
  // An empty filter can mean no conditions or a refused query. Only Problem() tells them apart, so
  // it is checked next to the text.
  EXPECT_EQ(query.BuildFilterText(), GetParam().filter);
  EXPECT_EQ(query.Problem(), "");
  // Building again gives the same: "^" changed no stored expression.
  EXPECT_EQ(query.BuildFilterText(), GetParam().filter);
  // A caret wraps the field in UPPER() for the one filter being built. Were the wrapped form
  // stored, the next query without a caret would ignore case as well.
  EXPECT_EQ(std::string(query.Item(LastName).EXPRESSION.view()), "DAT:LNAME");
}

INSTANTIATE_TEST_SUITE_P(Values, FilterTextTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) { return param.param.name; });

// Repeated angles and tildes count once, and the equal signs collapse into one that goes last. So
// "=<" becomes "<=", and "<<>>" becomes "<>".
TEST(FilterTextTest, NormalizeOperatorKeepsEachAngleAndTildeOnceThenOneEqual) {
  const std::pair<const char*, const char*> cases[] = {{">==", ">="},  {"=", "="},     {"==", "="},
                                                       {"~=", "~="},   {"<>", "<>"},   {"=<", "<="},
                                                       {"<<>>", "<>"}, {"~<=", "~<="}, {"", ""}};
  for (const auto& [typed, canonical] : cases) EXPECT_EQ(ExampleQuery::NormalizeOperator(typed), canonical) << typed;
}

// The first build shows that there was a condition to clear; without it the empty text at the end
// would prove nothing.
TEST(FilterTextTest, ClearedValuesGiveTheEmptyText) {
  ExampleQuery query;
  Declare(query);
  ASSERT_EQ(query.SetValue(LastName, QueryValue::Example, "smith"), "");
  ASSERT_EQ(query.BuildFilterText(), "(DAT:LNAME = 'smith')");
  query.ClearValues();
  EXPECT_EQ(query.BuildFilterText(), "");
}

// A description takes the label without its prefix, not the title or the expression: DAT:CITY
// gives CITY. Examples appear as typed, while bounds get their direction in front, so lower "=m"
// reads >=m and upper "p" reads <p.
TEST(FilterTextTest, TheDescriptionNamesEachFieldWithItsValuesAsTyped) {
  ExampleQuery query;
  Declare(query);
  EXPECT_EQ(query.Description(), "");
  ASSERT_EQ(query.SetValue(LastName, QueryValue::Example, "*ann"), "");
  EXPECT_EQ(query.Description(), "LNAME *ann");
  ASSERT_EQ(query.SetValue(3, QueryValue::Low, "=m"), "");
  ASSERT_EQ(query.SetValue(3, QueryValue::High, "p"), "");
  EXPECT_EQ(query.Description(), "LNAME *ann, CITY >=m <p");
}

// --- Working limits ------------------------------------------------------------------

TEST(QueryLimitsTest, AValueOfMoreThan999CharactersIsRefusedAndTheOldValueStays) {
  ExampleQuery query;
  Declare(query);
  ASSERT_EQ(query.SetValue(LastName, QueryValue::Example, "smith"), "");
  // 999 characters is the longest value still taken. It goes into another slot, so the example
  // "smith" is there to be kept when the next call is refused.
  EXPECT_EQ(query.SetValue(LastName, QueryValue::High, std::string(999, 'x')), "");
  const std::string problem = query.SetValue(LastName, QueryValue::Example, std::string(1000, 'x'));
  EXPECT_EQ(problem, "The example for Last name is 1000 characters long; at most 999 are allowed.");
  EXPECT_EQ(std::string(query.Item(LastName).EXAMPLE.view()), "smith");
  // Only fields 1 to 4 are declared, and an unknown number is answered with a problem text like
  // any other refusal.
  EXPECT_NE(query.SetValue(9, QueryValue::Low, "a"), "") << "no such field";
}

// SetValue checks the length of a value but not its operators, so both values here are stored. The
// count is checked when the filter is built.
TEST(QueryLimitsTest, MoreThanNineOperatorCharactersRefuseTheFilter) {
  ExampleQuery query;
  Declare(query);
  ASSERT_EQ(query.SetValue(LastName, QueryValue::Example, std::string(9, '>') + "m"), "");
  // The nine angles shrink to one ">", and a greater-than example includes its value, hence ">=".
  // The limit applies to the characters typed, not to the operator left after shrinking.
  EXPECT_EQ(query.BuildFilterText(), "(DAT:LNAME >= 'm')");
  ASSERT_EQ(query.SetValue(LastName, QueryValue::Example, std::string(10, '>') + "m"), "");
  EXPECT_EQ(query.BuildFilterText(), "");
  EXPECT_EQ(query.Problem(), "The example for Last name begins with 10 operator characters; at most 9 are allowed.");
}

// A filter cut short could lose a condition or a closing quote and select other records, so one
// that is too long comes back empty with a problem text.
TEST(QueryLimitsTest, AFilterOfMoreThan4999CharactersIsRefusedNeverCut) {
  // Each "(DAT:LNAME = 'v')" holds 16 characters besides its value; " AND " joins them.
  const auto build = [](std::size_t lastValue) {
    ExampleQuery query;
    // Declaring the same field again adds another item, which gives five separate conditions on
    // one field.
    for (int n = 0; n < 5; ++n) query.DeclareField("DAT:LNAME", kQueryTextKind, "DAT:LNAME", "Last name");
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(query.SetValue(n, QueryValue::Example, std::string(999, 'a')), "");
    EXPECT_EQ(query.SetValue(5, QueryValue::Example, std::string(lastValue, 'b')), "");
    const std::string text = query.BuildFilterText();
    return std::make_pair(text, query.Problem());
  };
  // Four conditions of 16 + 999 characters make 4060, the four joins of 5 add 20, and the last
  // condition has 16 + 903 = 919: 4999 in all. One more character gives the 5000 refused below.
  const auto [fits, none] = build(903);
  EXPECT_EQ(fits.size(), 4999u);
  EXPECT_EQ(none, "");
  const auto [refused, problem] = build(904);
  EXPECT_TRUE(refused.empty()) << refused.size();
  EXPECT_EQ(
      problem,
      "The query's filter would be 5000 characters long; at most 4999 are allowed. Give fewer or shorter values.");
}

// --- Declaring and naming the fields -------------------------------------------------

TEST(QueryFieldsTest, AFieldIsFoundByItsLabelWithOrWithoutThePrefixIgnoringCase) {
  ExampleQuery query;
  Declare(query);
  EXPECT_EQ(query.FieldCount(), 4);
  EXPECT_EQ(query.FindField("DAT:LNAME"), LastName);
  EXPECT_EQ(query.FindField("lname"), LastName);
  EXPECT_EQ(query.FindField("dat:city"), City);
  EXPECT_EQ(query.FindField("N"), Number);
  EXPECT_EQ(query.FindField("DAT:"), 0);
  EXPECT_EQ(query.FindField("SEX"), 0);
  EXPECT_EQ(query.FindField(""), 0);
}

TEST(QueryFieldsTest, ReleaseDisposesOfTheItemsAndASecondReleaseDoesNothing) {
  ExampleQuery query;
  Declare(query);
  query.Release();
  EXPECT_EQ(query.ITEMS, nullptr);
  EXPECT_EQ(query.FieldCount(), 0);
  EXPECT_EQ(query.BuildFilterText(), "");
  query.Release();
  // No window session is started in this test, so Ask has to return before it needs a window.
  EXPECT_EQ(query.Ask(1), 0) << "nothing to ask for";
}

}  // namespace
}  // namespace quillet

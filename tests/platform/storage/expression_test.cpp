// The expression parser and evaluator of view orders and filters.
#include "platform/storage/expression.h"

#include <gtest/gtest.h>

#include "platform/core/bind.h"
#include "platform/core/text.h"
#include "storage_test_support.h"

namespace {

using storage_test::Person;

// Parses filter and order texts against a record layout and evaluates the results on one person
// held in memory, so no data file is involved. Eval parses a text with the layout and hands over
// the record only at evaluation. Tests of refused texts call Parse or ParseOrder themselves, since
// Eval counts a failed parse as a test failure. ParseOrder reports failure through a flag, because
// an empty list is also a valid answer.
class Expressions : public ::testing::Test {
 protected:
  void SetUp() override {
    // The name fills 7 of the field's 12 characters and blanks fill the rest, which the SUB
    // results below rely on; its apostrophe has to be doubled inside quoted texts.
    qor::StoreFixed(record.NAME, sizeof record.NAME, "O'Brien");
    qor::StoreFixed(record.CITY, sizeof record.CITY, "Cork");
    record.AGE = 42;
    // Digits kept as text show when a text counts as a number: compared as texts, '17' would sort
    // below '9'.
    qor::StoreCString(record.CODE.bytes, sizeof record.CODE.bytes, "17");
  }
  // A text that does not parse is recorded as a failure without ending the test, and a default
  // value comes back, so the remaining cases of a table still run.
  qor::ExprValue Eval(const std::string& text) {
    std::string error;
    auto expression = qor::Expression::Parse(text, &layout, error);
    EXPECT_TRUE(expression) << text << ": " << error;
    return expression ? expression->evaluate(&record) : qor::ExprValue{};
  }
  Person record{};
  qor::RecordLayout layout = storage_test::PersonDeclaration("x").layout;
};

TEST_F(Expressions, FiltersEvaluateByTheRuntimesRules) {
  struct Case {
    const char* text;
    bool expected;
  };
  const Case cases[] = {
      {"PER:NAME = 'O''Brien'", true},     // doubled quote, blank-padded field
      {"per:name = 'O''Brien   '", true},  // labels ignore case; trailing blanks do not count
      {"PER:NAME = 'o''brien'", false},
      {"UPPER(PER:NAME) = 'O''BRIEN'", true},
      {"PER:NAME <> 'X' AND PER:AGE >= 42", true},
      {"PER:NAME ~= 'O''Brien'", false},  // not equal
      {"PER:AGE ~< 43", false},           // not below
      {"PER:AGE ~> 42", true},            // not above
      {"NOT PER:AGE < 40", true},
      {"~(PER:AGE = 42)", false},
      {"PER:AGE > 50 OR PER:CITY = 'Cork'", true},
      {"(PER:AGE > 50 OR PER:CITY = 'Cork') AND PER:AGE < 10", false},
      {"SUB(PER:NAME,1,3) = 'O''B'", true},
      {"SUB(UPPER(PER:NAME),1,3) = 'O''B'", true},
      {"INSTRING('Bri',PER:NAME,1,1) <> 0", true},
      {"INSTRING('bri',PER:NAME,1,1) <> 0", false},
      {"INSTRING('',PER:NAME,1,1) <> 0", true},
      {"PER:CODE = 17", true},  // a text that reads as a number compares as one
      {"PER:CODE < 9", false},
      {"PER:CITY > 5", true},  // else as texts: 'Cork' > '5'
      {"PER:AGE + 1 = 43", true},
      {"CLIP(PER:CITY) & '!' = 'Cork!'", true},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.text).truth(), c.expected) << c.text;
  // In O'Brien, 'ri' starts at character 4. The result counts steps, not characters: by steps of 1
  // from character 1 the fourth try finds it, so 4.
  EXPECT_EQ(Eval("INSTRING('ri',PER:NAME,1,1)").number, 4);
  EXPECT_EQ(Eval("INSTRING('ri',PER:NAME,3,1)").number, 2);  // found at character 4: the second step
  EXPECT_EQ(Eval("INSTRING('ri',PER:NAME,2,1)").number, 0);  // characters 1, 3, 5, ... only
  EXPECT_EQ(Eval("SUB(PER:CITY,2,2)").text, "or");
}

TEST_F(Expressions, BoundNamesAreReadWhenEvaluated) {
  char wanted[10];
  qor::StoreFixed(wanted, sizeof wanted, "Cork");
  qor::PushBind2(1);
  // The name is bound to the buffer, not to its present text, so the buffer must outlive the
  // evaluations. The filter below finds the name although it writes it in another case.
  qor::BIND("LOC:WANTED", qor::FieldRef(qor::FieldType::FixedText, wanted, sizeof wanted));
  std::string error;
  auto filter = qor::Expression::Parse("PER:CITY = LOC:Wanted", &layout, error);
  ASSERT_TRUE(filter) << error;
  EXPECT_TRUE(filter->test(&record));
  // Only the buffer changes, with no new BIND or Parse; the same filter now compares Cork with
  // Bonn.
  qor::StoreFixed(wanted, sizeof wanted, "Bonn");
  EXPECT_FALSE(filter->test(&record));
  qor::PopBind();
}

TEST_F(Expressions, TextsThatDoNotParseSayWhere) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"PER:NAME = ", "a value is missing at character 12"},
      {"PER:NAME = 'abc", "the quoted text is not closed at character 16"},
      {"PER:NAMX = 'a'", "unknown name 'PER:NAMX' at character 1"},
      {"PER:NAME = 'a')", "unexpected ')' at character 15"},
      {"FOO(PER:NAME)", "unknown function 'FOO' at character 1"},
      {"SUB(PER:NAME,1) = 'a'", "SUB takes 3 arguments"},
      {"(PER:AGE = 1", "')' expected at character 13"},
      {"PER:NAME = 'x'') OR 1=1 --", "the quoted text is not closed"},
  };
  // Positions count from 1 and may lie one past the end: "PER:NAME = " has 11 characters, and its
  // missing value is at 12. Messages are searched for, not compared whole, so text around them may
  // vary.
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(qor::Expression::Parse(c.text, &layout, error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << ": " << error << " (wanted " << c.message << ")";
  }
}

TEST_F(Expressions, PositionsLengthsAndStepsOfAnySizeGiveDefinedResults) {
  const std::string huge = "99999999999999999999";           // beyond 64 bits
  const std::string infinite = "1" + std::string(400, '0');  // beyond a double: infinity
  const std::string notANumber = "(" + infinite + "-" + infinite + ")";
  const struct {
    std::string text;
    double number;
  } instrings[] = {
      {"INSTRING('ri',PER:NAME," + huge + ",1)", 0},  // one step only: the start, where 'ri' is not
      {"INSTRING('O''',PER:NAME," + huge + ",1)", 1},
      {"INSTRING('ri',PER:NAME,9223372036854775807,4)", 1},
      {"INSTRING('ri',PER:NAME,4611686018427387904,3)", 0},
      {"INSTRING('ri',PER:NAME,1," + huge + ")", 0},
      {"INSTRING('ri',PER:NAME,-" + huge + ",-" + huge + ")", 4},
      {"INSTRING('ri',PER:NAME," + infinite + ",4)", 1},
      {"INSTRING('ri',PER:NAME," + notANumber + "," + notANumber + ")", 4},  // NaN counts as 0
  };
  for (const auto& c : instrings) EXPECT_EQ(Eval(c.text).number, c.number) << c.text;
  const struct {
    std::string text, sub;
  } subs[] = {
      {"SUB(PER:NAME,-9223372036854775807,9223372036854775807)", ""},              // ends before the first
      {"SUB(PER:NAME,-1152921504606846976,1152921504606847232)", "O'Brien     "},  // -2^60, 2^60+256
      {"SUB(PER:NAME,-" + infinite + "," + infinite + ")", ""},
      {"SUB(PER:NAME,3," + huge + ")", "Brien     "},
      {"SUB(PER:NAME," + huge + ",2)", ""},
      {"SUB(PER:NAME,-" + huge + ",-" + huge + ")", ""},
      {"SUB(PER:NAME," + notANumber + ",3)", "O'"},  // from 0: one character before the first
  };
  // In the second case the piece starts at -2^60 and is 2^60+256 long, so it ends at 255 and takes
  // in the whole 12-character field. Doubles of that size lie 256 apart, so the length is still
  // held exactly.
  for (const auto& c : subs) EXPECT_EQ(Eval(c.text).text, c.sub) << c.text;
}

TEST_F(Expressions, DeepNestingIsRefusedWithThePositionAndLongTextsStayCheap) {
  auto refused = [&](const std::string& text) {
    std::string error;
    EXPECT_FALSE(qor::Expression::Parse(text, &layout, error));
    return error;
  };
  const std::string deep = std::string(10000, '(') + "PER:AGE" + std::string(10000, ')');
  // Each parenthesis is one level, so 200 are accepted and the 201st, at character 201, is
  // refused. The 66 characters compared end at "of"; what follows is left open.
  EXPECT_EQ(refused(deep).substr(0, 66), "the expression nests more than 200 levels deep at character 201 of");
  std::string nots;
  for (int i = 0; i < 5000; ++i) nots += "NOT ";
  EXPECT_NE(refused(nots + "1").find("nests more than 200 levels"), std::string::npos);
  EXPECT_NE(refused(std::string(5000, '-') + "1").find("nests more than 200 levels"), std::string::npos);
  // Calls nest just as parentheses, NOT and unary minus do, so each kind must count against the
  // limit.
  std::string calls;
  for (int i = 0; i < 3000; ++i) calls += "UPPER(";
  EXPECT_NE(refused(calls + "PER:NAME" + std::string(3000, ')')).find("nests more than 200 levels"), std::string::npos);
  // A chain of 30,000 terms nests one level per term: refused at once, without building
  // the whole chain.
  std::string chain = "PER:AGE";
  for (int i = 0; i < 30000; ++i) chain += " + PER:AGE";
  EXPECT_NE(refused(chain).find("nests more than 200 levels deep at character"), std::string::npos);
  // Within the limit, everything parses and evaluates.
  const std::string nested = std::string(150, '(') + "PER:AGE" + std::string(150, ')') + " = 42";
  EXPECT_TRUE(Eval(nested).truth());
  std::string terms = "PER:AGE";
  for (int i = 0; i < 190; ++i) terms += " + 0";
  EXPECT_EQ(Eval(terms).number, 42);
  std::string wide;
  // The terms of an order are expressions of their own, so nesting does not add up across commas:
  // 2000 terms pass where one chain of that many would be refused.
  for (int i = 0; i < 2000; ++i) wide += (i ? "," : "") + std::string("PER:AGE");
  std::string error;
  bool ok = false;
  EXPECT_EQ(qor::ParseOrder(wide, &layout, error, ok).size(), 2000u);
  EXPECT_TRUE(ok) << error;
}

TEST_F(Expressions, OrdersAreTermsWithDirections) {
  std::string error;
  bool ok = false;
  auto terms = qor::ParseOrder("UPPER(per:name), -PER:AGE,+PER:CITY", &layout, error, ok);
  ASSERT_TRUE(ok) << error;
  ASSERT_EQ(terms.size(), 3u);
  EXPECT_EQ(terms[0].expression->root().canonical, "UPPER(PER:NAME)");
  EXPECT_TRUE(terms[0].ascending);
  EXPECT_FALSE(terms[1].ascending);
  // A blank order is valid and has no terms, so ok, not the list, tells it from a failure.
  EXPECT_TRUE(qor::ParseOrder("  ", &layout, error, ok).empty());
  EXPECT_TRUE(ok);
  qor::ParseOrder("PER:NAME PER:AGE", &layout, error, ok);
  EXPECT_FALSE(ok);
  EXPECT_NE(error.find("expected ','"), std::string::npos) << error;
}

}  // namespace

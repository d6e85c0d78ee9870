// kvd export and kvd count with --example, --low and --high on a generated file: the
// records they give are exactly those of a plain export that satisfy the condition,
// checked here on the CSV, and a bad query names its option, ends with exit code 1 and
// writes nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kvd_test_support.h"
#include "platform/core/collation.h"
#include "platform/core/text.h"
#include "tools/kvd/csv_reader.h"

namespace kvd {
namespace {

using testing::CapturedConsole;
using testing::ReadFile;
using testing::RunKvd;
using testing::TempFolder;

// Columns of the CSV (the header names them).
enum Column { LName, FName, Add1, City, State, Zip, Country, Sex };

// A value of the CSV as the data file holds it, folded: the fields compare without regard
// to case as the last name's key orders them (accents off, ß as SS).
std::string Upper(const std::vector<std::string>& row, Column column) {
  // The CSV is UTF-8, so the value is first converted to the single-byte form of the data file and
  // only then folded.
  return qor::SortFold(qor::Utf8ToCp1252(row[column]));
}
// Searching backwards from position 0 can match only at the very start, so the rest of the value
// is not scanned.
bool Begins(const std::string& value, const std::string& prefix) { return value.rfind(prefix, 0) == 0; }

// One query together with the same condition written as a plain C++ predicate, which serves as the
// independent answer. The name also becomes part of the test's name and the name of the CSV file,
// so it must be unique and made of letters and digits.
struct Case {
  const char* name;
  QueryOptions options;
  std::function<bool(const std::vector<std::string>&)> holds;
};

// The three lists of the options are the examples, the low bounds and the high bounds. A bound
// leaves out its own value unless a second '=' follows: low LNAME=m with high LNAME==n means above
// M and up to N. An example equal to a bound also lets that value in, without narrowing the result
// to it. A star at the end asks for a prefix, one at the start for a text anywhere.
const Case kCases[] = {
    {"Prefix", {{"LNAME=smi*"}, {}, {}}, [](auto& r) { return Begins(Upper(r, LName), "SMI"); }},
    {"PrefixWithPrefixedLabel", {{"dat:lname=Smi*"}, {}, {}}, [](auto& r) { return Begins(Upper(r, LName), "SMI"); }},
    {"Contains", {{"CITYFROM=*on"}, {}, {}}, [](auto& r) { return Upper(r, City).find("ON") != std::string::npos; }},
    {"Equal", {{"LNAME=smith"}, {}, {}}, [](auto& r) { return Upper(r, LName) == "SMITH"; }},
    {"NotEqual", {{"SEX=<>f"}, {}, {}}, [](auto& r) { return Upper(r, Sex) != "F"; }},
    {"FromOn", {{"ZIPFROM=>9"}, {}, {}}, [](auto& r) { return Upper(r, Zip) >= "9"; }},
    {"StrictLowAndInclusiveHigh",
     {{}, {"LNAME=m"}, {"LNAME==n"}},
     [](auto& r) { return Upper(r, LName) > "M" && Upper(r, LName) <= "N"; }},
    {"ExampleMakesAnEqualBoundInclusive",
     {{"LNAME=n"}, {}, {"LNAME=n"}},
     [](auto& r) { return Upper(r, LName) <= "N"; }},
    {"AccentsFoldInBounds",
     {{}, {"LNAME=b"}, {"LNAME=\xC3\x89"}},
     [](auto& r) { return Upper(r, LName) > "B" && Upper(r, LName) < "E"; }},
    {"AccentsFoldInATextAnywhere",
     {{"CITYFROM=*\xC3\xA9xi"}, {}, {}},
     [](auto& r) { return Upper(r, City).find("EXI") != std::string::npos; }},
    {"QuoteInTheValue", {{"LNAME=o'b*"}, {}, {}}, [](auto& r) { return Begins(Upper(r, LName), "O'B"); }},
    {"SeveralFields",
     {{"LNAME=s*", "FNAME=j*"}, {}, {"COUNTRYFROM=v"}},
     [](auto& r) { return Begins(Upper(r, LName), "S") && Begins(Upper(r, FName), "J") && Upper(r, Country) < "V"; }},
    {"SqlInTheValueIsJustText", {{"LNAME=x') OR 1=1 --"}, {}, {}}, [](auto&) { return false; }},
};

// The data file and its plain export are made once and shared by the cases, which only read them.
// Each case writes a CSV named after itself, so the cases do not disturb one another.
class QueryOptionsTest : public ::testing::TestWithParam<Case> {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempFolder;
    CapturedConsole io;
    ASSERT_EQ(RunGenerate({Data(), 4000, 5}, io.console), kSuccess) << io.err.str();
    ASSERT_EQ(RunExport({Data(), folder_->file("all.csv")}, io.console), kSuccess) << io.err.str();
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  static std::string Data() { return folder_->file("Data.kvd"); }

  // The CSV's header and rows, as lines of the file.
  struct Csv {
    std::vector<std::vector<std::string>> rows;  // without the header
    std::vector<std::string> lines;
  };
  // Reads the file twice, once parsed into values for the predicates and once as raw lines for the
  // comparison. The two lists match index by index only as long as no value contains a line break.
  static Csv Read(const std::string& path) {
    Csv csv;
    CsvReader reader;
    // The ASSERT macros need a function that returns void, so a failure is only recorded here and
    // the reading goes on.
    EXPECT_TRUE(reader.open(path)) << reader.error();
    CsvRow row;
    while (reader.next(row)) csv.rows.push_back(row.values);
    // The loop ends both at the end of the file and on an error; the error text tells them apart.
    EXPECT_EQ(reader.error(), "");
    const std::string text = ReadFile(path);
    // Works with or without a line break at the end: "a\nb\n" and "a\nb" both give the lines a and
    // b, with no empty line after them.
    for (std::size_t start = 0; start < text.size();) {
      const std::size_t end = text.find('\n', start);
      csv.lines.push_back(text.substr(start, end - start));
      start = end == std::string::npos ? text.size() : end + 1;
    }
    return csv;
  }

  static TempFolder* folder_;
};

TempFolder* QueryOptionsTest::folder_ = nullptr;

TEST_P(QueryOptionsTest, ExportAndCountGiveTheRecordsOfAPlainExportThatSatisfyTheCondition) {
  const Case& c = GetParam();
  const Csv all = Read(folder_->file("all.csv"));
  // The header is row 0, so 4,000 records make 4,001 rows, and the loop below starts at 1.
  ASSERT_EQ(all.rows.size(), 4001u);
  std::vector<std::string> expected = {all.lines[0]};  // the header
  for (std::size_t n = 1; n < all.rows.size(); ++n) {
    if (c.holds(all.rows[n])) expected.push_back(all.lines[n]);
  }

  CapturedConsole io;
  const std::string out = folder_->file(std::string(c.name) + ".csv");
  ASSERT_EQ(RunExport({Data(), out, c.options}, io.console), kSuccess) << io.err.str();
  // Whole lines are compared in order, so a filtered export must also keep the order and the
  // formatting of the plain one.
  EXPECT_EQ(Read(out).lines, expected);
  CapturedConsole counted;
  ASSERT_EQ(RunCount({Data(), c.options}, counted.console), kSuccess) << counted.err.str();
  // The header is in `expected` but is not a record, hence the minus one.
  EXPECT_EQ(counted.out.str(), std::to_string(expected.size() - 1) + "\n");
  // A condition that matched nothing would let the case pass without testing much. Only the SQL
  // text is meant to find no one.
  if (std::string(c.name) != "SqlInTheValueIsJustText") {
    EXPECT_GT(expected.size(), 1u) << "the case selects something";
  }
}

// Googletest accepts only letters, digits and underscores in these names.
INSTANTIATE_TEST_SUITE_P(Conditions, QueryOptionsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) { return param.param.name; });

// A query that must be refused. A null message means that the test checks only the start and the
// end of the error line.
struct BadQuery {
  const char* name;
  QueryOptions options;
  const char* message;  // the one line on the error stream, after "kvd: "
};

// The messages repeat the option as it was typed, while field names match in either case: LNAME=m
// and lname=n count as the same field. In the last entry the position counts from 1 in the quoted
// filter: the bracket is 1, the '>' is 19 and the '<' that cannot be read is 20.
const BadQuery kBadQueries[] = {
    {"UnknownField",
     {{"NAME=x"}, {}, {}},
     "--example NAME=x: there is no field NAME; the fields are LNAME, FNAME, ADD1, CITYFROM, STATEFROM, ZIPFROM, "
     "COUNTRYFROM, SEX"},
    {"NoEqualsSign", {{}, {"LNAME"}, {}}, "--low LNAME: give FIELD=VALUE, for example LNAME=smi*"},
    {"TwiceForOneField", {{}, {}, {"LNAME=m", "lname=n"}}, "--high lname=n: lname is given twice with --high"},
    {"NotInTheCharacterSet",
     {{"CITYFROM=\xE5\x8C\x97\xE4\xBA\xAC"}, {}, {}},
     "--example CITYFROM=\xE5\x8C\x97\xE4\xBA\xAC: the value has characters that the data file cannot hold"},
    {"TooLong",
     {{"LNAME=" + std::string(1000, 'a')}, {}, {}},
     nullptr},  // checked by its start: the value is not repeated in full here
    {"TooManyOperators",
     {{"LNAME=<<<<<<<<<<a"}, {}, {}},
     "--example LNAME=<<<<<<<<<<a: The example for Last name begins with 10 operator characters; at most 9 are "
     "allowed."},
    {"OperatorTheFilterDoesNotKnow",
     {{"LNAME=><b"}, {}, {}},
     "--example LNAME=><b: the filter (UPPER(DAT:LNAME) >< 'B') cannot be read: filter: unexpected '<' at character "
     "20 of \"(UPPER(DAT:LNAME) >< 'B')\""},
};

class BadQueryTest : public ::testing::TestWithParam<BadQuery> {};

// The data file is valid and holds records, so the failure can come only from the query. A folder
// of its own for each case means that out.csv can exist only if this export created it.
TEST_P(BadQueryTest, NamesTheOptionEndsWithOneAndWritesNothing) {
  TempFolder folder;
  const std::string data = folder.file("Data.kvd");
  CapturedConsole made;
  ASSERT_EQ(RunGenerate({data, 50, 2}, made.console), kSuccess);
  const BadQuery& c = GetParam();
  CapturedConsole exported, counted;
  EXPECT_EQ(RunExport({data, folder.file("out.csv"), c.options}, exported.console), kFailure);
  EXPECT_EQ(RunCount({data, c.options}, counted.console), kFailure);
  EXPECT_FALSE(std::filesystem::exists(folder.file("out.csv")));
  EXPECT_EQ(exported.out.str(), "");
  EXPECT_EQ(counted.out.str(), "");
  // Export and count must refuse the query with the same text.
  for (const std::string& err : {exported.err.str(), counted.err.str()}) {
    if (c.message != nullptr) {
      EXPECT_EQ(err, std::string("kvd: ") + c.message + "\n");
    } else {
      EXPECT_TRUE(Begins(err, "kvd: --example LNAME=aaaa")) << err;
      EXPECT_NE(err.find(": The example for Last name is 1000 characters long; at most 999 are allowed.\n"),
                std::string::npos);
    }
    // One line break in all: the message is a single line, without a second report after it.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
}

INSTANTIATE_TEST_SUITE_P(Refused, BadQueryTest, ::testing::ValuesIn(kBadQueries),
                         [](const ::testing::TestParamInfo<BadQuery>& param) { return param.param.name; });

// Runs the built program to cover what the in-process tests skip: the parsing of the command line
// and the exit code. The count found in-process for the same query is the expected output.
TEST(KvdQueryProgram, TheRealProgramTakesRepeatedOptionsAndPrintsTheCount) {
  TempFolder folder;
  const std::string data = folder.file("Data.kvd");
  CapturedConsole made;
  ASSERT_EQ(RunGenerate({data, 500, 9}, made.console), kSuccess);
  CapturedConsole counted;
  ASSERT_EQ(RunCount({data, {{"LNAME=s*", "SEX=m"}, {}, {}}}, counted.console), kSuccess);
  // The single quotes keep the shell from expanding the star into file names.
  const testing::Run run = RunKvd(folder, "count '" + data + "' --example 'LNAME=s*' --example SEX=m");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, counted.out.str());
  // A value after the options is the CSV file, not one more example.
  const testing::Run exported =
      RunKvd(folder, "export '" + data + "' --example 'LNAME=s*' '" + folder.file("s.csv") + "'");
  EXPECT_EQ(exported.exitCode, 0) << exported.err;
  EXPECT_TRUE(std::filesystem::exists(folder.file("s.csv")));
  const testing::Run bad = RunKvd(folder, "count '" + data + "' --low NAME=x");
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_NE(bad.err.find("kvd: --low NAME=x: there is no field NAME"), std::string::npos) << bad.err;
}

}  // namespace
}  // namespace kvd

/*
 * Checks a CSV reader through text held in memory and through files on disk. A reader is opened
 * first, then next is called until it returns false, and only then does error tell the end of the
 * input from a failure. Broken quoting ends the reading with a message, while a row over a size
 * limit comes back without values, with its problem named, and the rows after it are still read.
 */
#include "tools/kvd/csv_reader.h"

#include <gtest/gtest.h>

#include "kvd_test_support.h"

namespace kvd {
namespace {

using Values = std::vector<std::string>;

std::vector<CsvRow> ReadAll(const std::string& text, std::string* error = nullptr) {
  CsvReader reader;
  reader.openText("t.csv", text);
  std::vector<CsvRow> rows;
  CsvRow row;
  while (reader.next(row)) rows.push_back(row);
  if (error) *error = reader.error();
  return rows;
}

TEST(CsvReader, ReadsQuotedValuesWithQuotesCommasAndLineBreaks) {
  std::string error;
  const auto rows = ReadAll("a,b,c\r\n\"x, y\",\"say \"\"hi\"\"\",\"two\r\nlines\"\r\nplain, spaced ,\"\"\r\n", &error);
  EXPECT_EQ(error, "");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].values, (Values{"a", "b", "c"}));
  EXPECT_EQ(rows[1].values, (Values{"x, y", "say \"hi\"", "two\r\nlines"}));
  EXPECT_EQ(rows[2].values, (Values{"plain", " spaced ", ""}));  // blanks are data
}

TEST(CsvReader, KnowsTheLineOfEveryRowAndValue) {
  // Rows end with LF, CR LF and CR; a blank line and a quoted line break in between.
  const auto rows = ReadAll("h1,h2\n\none,\"multi\nline\"\r\nlast,\"x\"\rfinal,row");
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].line, 1u);
  EXPECT_EQ(rows[1].line, 3u);
  EXPECT_EQ(rows[1].valueLines, (std::vector<std::size_t>{3, 3}));
  EXPECT_EQ(rows[2].line, 5u);
  EXPECT_EQ(rows[3].line, 6u);
  EXPECT_EQ(rows[3].values, (Values{"final", "row"}));  // no line break at the end
  const auto later = ReadAll("a,b\n\"x\ny\",\"z\nw\",q\n");
  ASSERT_EQ(later.size(), 2u);
  EXPECT_EQ(later[1].valueLines, (std::vector<std::size_t>{2, 3, 4}));
}

TEST(CsvReader, SkipsTheByteOrderMark) {
  const auto rows = ReadAll("\xEF\xBB\xBFLNAME\nSmith\n");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].values, (Values{"LNAME"}));
}

TEST(CsvReader, AnEmptyInputHasNoRowsAndNoError) {
  for (const char* text : {"", "\xEF\xBB\xBF", "\n\r\n"}) {
    // Not empty at first, so the check below fails unless ReadAll stores the reader's own error.
    std::string error = "unset";
    EXPECT_TRUE(ReadAll(text, &error).empty());
    EXPECT_EQ(error, "");
  }
}

TEST(CsvReader, ReportsBrokenQuotingWithItsLine) {
  struct Case {
    const char* text;
    std::size_t rowsBefore;
    const char* where;  // the message starts with this
  } cases[] = {
      {"a,b\nc,\"open\nmore\nstill", 1, "t.csv:2: column 2: unterminated quote"},
      {"a,b\nc,d\n\"x\"y,z\n", 2, "t.csv:3: column 1: text after a closing quote"},
      {"a,b\nc,\"d\" \n", 1, "t.csv:2: column 2: text after a closing quote"},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto rows = ReadAll(c.text, &error);
    EXPECT_EQ(rows.size(), c.rowsBefore) << c.text;
    EXPECT_EQ(error.rfind(c.where, 0), 0u) << error;
  }
}

// A quote opens quoting only as the first character of a value: a""b keeps both quotes, while a
// value that is just "" is empty.
TEST(CsvReader, TakesAQuoteInsideAnUnquotedValueAsOneOfItsCharacters) {
  const struct {
    const char* text;
    Values values;
  } cases[] = {
      {"37\u00b036'37.8\"N,x\n", {"37\u00b036'37.8\"N", "x"}},
      {"5'11\",tall\n", {"5'11\"", "tall"}},
      {"a\"\"b,\"\"\n", {"a\"\"b", ""}},
      {"say \"hi\"\r\n", {"say \"hi\""}},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto rows = ReadAll(c.text, &error);
    EXPECT_EQ(error, "") << c.text;
    ASSERT_EQ(rows.size(), 1u) << c.text;
    EXPECT_EQ(rows[0].values, c.values) << c.text;
  }
}

TEST(CsvReader, ARowTooLargeIsReadToItsEndWithoutItsValues) {
  const std::string bigValue(CsvReader::kMostValueBytes + 1, 'x');
  std::string wideRow;
  // 16384 / 10 + 1 is 1639, so ten values make 16390 bytes and pass the row limit even without
  // their commas, while each stays below the 4096 bytes of the value limit.
  for (int i = 0; i < 10; ++i) wideRow += (i ? "," : "") + std::string(CsvReader::kMostRowBytes / 10 + 1, 'y');
  const struct {
    std::string row, problem;
  } cases[] = {
      {std::string(2'000'000, ','), "more than 256 values in the row; it is not read"},
      {"a," + bigValue, "column 2: more than 4096 bytes in one value; the row is not read"},
      {"\"" + bigValue + "\",b", "column 1: more than 4096 bytes in one value; the row is not read"},
      {wideRow, "more than 16384 bytes in the row; it is not read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.problem);
    std::string error;
    const auto rows = ReadAll("h1,h2\n" + c.row + "\nnext,\"row\"\n", &error);
    EXPECT_EQ(error, "");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].problem, c.problem);
    EXPECT_TRUE(rows[1].values.empty());
    EXPECT_EQ(rows[1].line, 2u);
    EXPECT_EQ(rows[2].values, (Values{"next", "row"}));
    EXPECT_EQ(rows[2].line, 3u);
    // ReadAll hands the same row object to each call of next, so this also shows that the previous
    // row's problem is cleared.
    EXPECT_EQ(rows[2].problem, "");
  }
  // As many values as a row may have, each as long as a value may be, are read.
  const auto rows = ReadAll(std::string(CsvReader::kMostValues - 1, ',') + "\n" + std::string(4096, 'z') + "\n");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].values.size(), CsvReader::kMostValues);
  EXPECT_EQ(rows[1].values, (Values{std::string(4096, 'z')}));
}

TEST(CsvReader, ReadsAFileWhoseLineBreakSpansTwoChunks) {
  testing::TempFolder folder;
  // The reader reads 1 MiB at a time: put a CR LF across that boundary, ending a row and
  // inside a quoted value, after a filler row that places it.
  const std::size_t boundary = 1 << 20;
  const struct {
    std::string before, after;
    Values values;
  } cases[] = {
      {"x", "\r\nnext\n", {"xy"}},
      {"\"x", "\r\nnext\"\n", {"xy\r\nnext"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    // The header's 2 bytes, the filler, its line break, the text before and the y add up to
    // boundary - 1 bytes. The CR is then the last byte of the first chunk and the LF the first of
    // the second.
    std::string text = "h\n" + std::string(boundary - 5 - c.before.size(), 'f') + "\n" + c.before + "y";
    text += c.after + "last\n";
    ASSERT_EQ(text[boundary - 1], '\r');
    testing::WriteFile(folder.file("big.csv"), text);
    CsvReader reader;
    ASSERT_TRUE(reader.open(folder.file("big.csv")));
    std::vector<CsvRow> rows;
    CsvRow row;
    while (reader.next(row)) rows.push_back(row);
    EXPECT_EQ(reader.error(), "");
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(rows[2].values, c.values);
    EXPECT_EQ(rows.back().values, (Values{"last"}));
    EXPECT_EQ(rows.back().line, 5u);
    EXPECT_EQ(reader.bytesRead(), reader.totalBytes());
  }
}

TEST(CsvReader, AMissingFileIsNamedInTheError) {
  CsvReader reader;
  EXPECT_FALSE(reader.open("/no/such/folder/people.csv"));
  EXPECT_EQ(reader.error(), "/no/such/folder/people.csv: no such file");
  CsvRow row;
  EXPECT_FALSE(reader.next(row));
}

}  // namespace
}  // namespace kvd

#include "tools/kvd/read_ahead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/kvd/csv_reader.h"

namespace kvd {
namespace {

struct Reading {
  std::vector<CsvRow> rows;
  std::string error;
};

// Every row of `text` and the error after them, read straight from a reader or through
// a read-ahead over one, after `skipped` rows read from the reader itself (as the header).
Reading ReadAll(const std::string& text, bool ahead, int skipped = 0) {
  CsvReader reader;
  reader.openText("t.csv", text);
  CsvRow row;
  for (int i = 0; i < skipped; ++i) reader.next(row);
  Reading reading;
  if (ahead) {
    ReadAhead<CsvRow> rows([&](CsvRow& made) { return reader.next(made); });
    while (rows.next(row)) reading.rows.push_back(row);
    EXPECT_FALSE(rows.next(row));    // and stays at its end
    reading.error = reader.error();  // the thread is done with the reader
  } else {
    while (reader.next(row)) reading.rows.push_back(row);
    reading.error = reader.error();
  }
  return reading;
}

// `count` rows "n,value n" with a quoted line break in every seventh.
std::string Rows(int count) {
  std::string text;
  for (int n = 1; n <= count; ++n) {
    text += std::to_string(n) + (n % 7 == 0 ? ",\"two\nlines\"\n" : ",value " + std::to_string(n) + "\n");
  }
  return text;
}

TEST(ReadAhead, GivesTheRowsOfACsvReaderAsItGivesThemWithLinesAndError) {
  const struct {
    const char* name;
    std::string text;
    int skipped;
  } cases[] = {
      {"empty", "", 0},
      {"one row", "a,b\n", 0},
      {"many batches, the header read before", "h1,h2\n" + Rows(5000), 1},
      {"a batch exactly", Rows(1024), 0},
      {"a bad row deep inside", Rows(3000) + "bad,\"unclosed\n" + Rows(10), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Reading direct = ReadAll(c.text, false, c.skipped);
    const Reading ahead = ReadAll(c.text, true, c.skipped);
    EXPECT_EQ(ahead.error, direct.error);
    ASSERT_EQ(ahead.rows.size(), direct.rows.size());
    for (std::size_t i = 0; i < direct.rows.size(); ++i) {
      EXPECT_EQ(ahead.rows[i].line, direct.rows[i].line) << i;
      EXPECT_EQ(ahead.rows[i].values, direct.rows[i].values) << i;
      EXPECT_EQ(ahead.rows[i].valueLines, direct.rows[i].valueLines) << i;
    }
  }
}

TEST(ReadAhead, StopsWhenLeftBeforeTheEnd) {
  CsvReader reader;
  reader.openText("t.csv", Rows(100000));
  CsvRow row;
  {
    ReadAhead<CsvRow> rows([&](CsvRow& made) { return reader.next(made); });
    ASSERT_TRUE(rows.next(row));
    EXPECT_EQ(row.values.at(0), "1");
  }  // joins its thread, which had read a few batches at most
  EXPECT_LT(reader.bytesRead(), reader.totalBytes());
}

TEST(ReadAhead, MakesEachItemOnceInOrderAndNeverAfterTheEnd) {
  int made = 0, calls = 0;
  std::vector<int> got;
  {
    ReadAhead<int> numbers([&](int& n) {
      ++calls;
      if (made == 3000) return false;
      n = ++made;
      return true;
    });
    int n = 0;
    while (numbers.next(n)) got.push_back(n);
    EXPECT_FALSE(numbers.next(n));
  }
  ASSERT_EQ(got.size(), 3000u);
  for (int i = 0; i < 3000; ++i) EXPECT_EQ(got[static_cast<std::size_t>(i)], i + 1);
  EXPECT_EQ(calls, 3001);
}

}  // namespace
}  // namespace kvd

/*
 * Checks the text of single CSV lines, then sends rows through a file and back through CsvReader,
 * and last provokes a write error. Write results are not looked at row by row: finish, called
 * before the file is closed, answers for all of them.
 */
#include "tools/kvd/csv_writer.h"

#include <gtest/gtest.h>

#include "kvd_test_support.h"
#include "tools/kvd/csv_reader.h"

namespace kvd {
namespace {

TEST(CsvWriter, QuotesEveryValueAndDoublesQuotes) {
  EXPECT_EQ(CsvLine({"a", "", "say \"hi\"", "x,y"}), "\"a\",\"\",\"say \"\"hi\"\"\",\"x,y\"\r\n");
  EXPECT_EQ(CsvLine({}), "\r\n");
}

TEST(CsvWriter, WhatItWritesReadsBackTheSame) {
  const std::vector<std::vector<std::string>> rows = {
      {"LNAME", "FNAME"},
      {"O'Brien", "line\nbreak"},
      {"  blanks  ", "cr\r\nlf"},
      {"\"\"", ","},
      {"Zoë", ""},
      {std::string("nul\0byte", 8), "tab\there"},
  };
  testing::TempFolder folder;
  const std::string path = folder.file("out.csv");
  std::FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  {
    CsvWriter writer(out);
    // Enough rows to pass the writer's buffer several times.
    for (int i = 0; i < 5000; ++i) writer.write(rows[static_cast<std::size_t>(i) % rows.size()]);
    EXPECT_TRUE(writer.finish());
  }
  std::fclose(out);

  CsvReader reader;
  ASSERT_TRUE(reader.open(path));
  CsvRow row;
  int n = 0;
  while (reader.next(row)) {
    ASSERT_EQ(row.values, rows[static_cast<std::size_t>(n) % rows.size()]) << "row " << n;
    ++n;
  }
  EXPECT_EQ(reader.error(), "");
  EXPECT_EQ(n, 5000);
}

TEST(CsvWriter, AFailedWriteIsReported) {
  std::FILE* full = std::fopen("/dev/full", "wb");
  if (!full) GTEST_SKIP() << "no /dev/full";
  CsvWriter writer(full);
  writer.write({"a", "b"});
  // Opening /dev/full succeeds and only writing to it fails, so a row this short may wait in a
  // buffer until finish.
  EXPECT_FALSE(writer.finish());
  std::fclose(full);
}

}  // namespace
}  // namespace kvd

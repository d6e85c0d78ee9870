/*
 * Checks how the header of a CSV file is matched to the fields of the data file's declaration.
 * ReadHeader answers a problem text, empty on success, and fills a ColumnMap with one field number
 * per column; HeaderOf goes the other way, and its result must read back as fields 1 to 10 in
 * order.
 */
#include "tools/kvd/column_map.h"

#include <gtest/gtest.h>

#include "app/data_file.h"

namespace kvd {
namespace {

class ColumnMapTest : public ::testing::Test {
 protected:
  qor::FileDecl decl = quillet::DataFileDeclaration();
};

TEST_F(ColumnMapTest, NamesFieldsWithOrWithoutPrefixInAnyOrderAndCase) {
  ColumnMap map;
  ASSERT_EQ(ReadHeader({"ENTERED_DATE", "dat:fname", " LName ", "DAT:SEX"}, decl, map), "");
  // Columns are indexed from 0 and fields numbered from 1: column 0, ENTERED_DATE, is the tenth
  // field. The names match whatever their case, prefix or surrounding blanks.
  EXPECT_EQ(map.fieldOfColumn, (std::vector<int>{10, 2, 1, 8}));
  EXPECT_EQ(map.describe(2), "column 3 (LName)");
}

TEST_F(ColumnMapTest, RefusesHeadersThatDoNotNameFieldsOnce) {
  struct Case {
    std::vector<std::string> header;
    const char* problem;
  } cases[] = {
      {{"LNAME", "NICKNAME"}, "unknown column \"NICKNAME\""},
      {{"LNAME", "XYZ:FNAME"}, "unknown column \"XYZ:FNAME\""},
      {{"LNAME", "DAT:LNAME"}, "columns 1 and 2 of the header both name DAT:LNAME"},
      {{"LNAME", " ", "FNAME"}, "column 2 of the header has no name"},
  };
  for (const auto& c : cases) {
    ColumnMap map;
    const std::string problem = ReadHeader(c.header, decl, map);
    // Only the start is compared, as a message may go on, for instance with the known fields.
    EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << problem;
    // A refused header leaves no half-filled map behind.
    EXPECT_EQ(map.columnCount(), 0u);
  }
}

TEST_F(ColumnMapTest, AnUnknownNameListsTheKnownFields) {
  ColumnMap map;
  const std::string problem = ReadHeader({"NAME"}, decl, map);
  EXPECT_NE(problem.find("DAT:LNAME, DAT:FNAME"), std::string::npos) << problem;
  EXPECT_NE(problem.find("DAT:ENTERED_DATE"), std::string::npos) << problem;
}

TEST_F(ColumnMapTest, TheWrittenHeaderIsEveryLabelInOrder) {
  const auto header = HeaderOf(decl);
  ASSERT_EQ(header.size(), 10u);
  EXPECT_EQ(header.front(), "DAT:LNAME");
  EXPECT_EQ(header.back(), "DAT:ENTERED_DATE");
  ColumnMap map;
  ASSERT_EQ(ReadHeader(header, decl, map), "");
  for (int n = 1; n <= 10; ++n) EXPECT_EQ(map.fieldOfColumn[static_cast<std::size_t>(n - 1)], n);
}

}  // namespace
}  // namespace kvd

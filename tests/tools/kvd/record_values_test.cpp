/*
 * Turns CSV rows into data records and records back into texts, checking the stored bytes, notes
 * and errors. Most tests take one path: ReadHeader resolves a header to a ColumnMap, FillRecord
 * writes the row's values through it into the fixture's record, and the RowFilling returned says
 * what was altered or refused. Notes leave a filling ok. The later tests go the other way, through
 * RecordValues, and check which layouts can be converted at all.
 */
#include "tools/kvd/record_values.h"

#include <gtest/gtest.h>

#include <cstring>

#include "app/data_file.h"

namespace kvd {
namespace {

using quillet::DataRecord;

class RecordValuesTest : public ::testing::Test {
 protected:
  qor::FileDecl decl = quillet::DataFileDeclaration();
  // Refers into decl, so decl must be declared before it.
  const qor::RecordLayout& layout = decl.layout;
  DataRecord record{};

  // A row of `values` under the header `header`, starting on line 7.
  RowFilling Fill(const std::vector<std::string>& header, const std::vector<std::string>& values) {
    ColumnMap map;
    // EXPECT, as ASSERT returns without a value and so compiles only in void functions.
    EXPECT_EQ(ReadHeader(header, decl, map), "");
    CsvRow row;
    row.line = 7;
    row.values = values;
    row.valueLines.assign(values.size(), 7);
    return Fill(map, row);
  }
  RowFilling Fill(const ColumnMap& map, const CsvRow& row) { return FillRecord(row, map, layout, &record); }

  // Takes the full width with its padding, since a text that fills its field leaves no room for a
  // terminating zero.
  static std::string Field(const char* bytes, std::size_t size) { return std::string(bytes, size); }
};

TEST_F(RecordValuesTest, StoresTextsPaddedAndDatesAsDayNumbersAndBlanksTheRest) {
  std::memset(static_cast<void*>(&record), 'z', sizeof record);  // what was there before must go
  const RowFilling filling =
      Fill({"LNAME", "FNAME", "LA_DATE", "ENTERED_DATE", "SEX"}, {"O'Brien", "Zoë", "2000-01-01", "", "F"});
  EXPECT_TRUE(filling.ok());
  EXPECT_TRUE(filling.notes.empty());
  EXPECT_EQ(Field(record.LNAME, 20), "O'Brien             ");
  EXPECT_EQ(Field(record.FNAME, 20), "Zo\xEB" + std::string(17, ' '));  // ë is 0xEB in Windows-1252
  EXPECT_EQ(Field(record.ADD1, 20), std::string(20, ' '));
  EXPECT_EQ(Field(record.SEX, 1), "F");
  // The record is packed: copy the dates out before comparing (no references to them).
  const std::int32_t lastActivity = record.LA_DATE.days, entered = record.ENTERED_DATE.days;
  // 1801-01-01 to 2000-01-01 is 199 * 365 + 48 leap days = 72683 days, so day 1 is 1800-12-29.
  EXPECT_EQ(lastActivity, 72687);
  EXPECT_EQ(entered, 0);
}

TEST_F(RecordValuesTest, NotesCutValuesAndReplacedCharactersWithTheirColumn) {
  const RowFilling filling =
      Fill({"LNAME", "FNAME", "CITYFROM"}, {"Wolfeschlegelsteinhausen", "Łukasz", "Kraków ✓ and far too long a name"});
  EXPECT_TRUE(filling.ok());
  // One value can give two notes: CITYFROM has its replaced character first, then its cut, and of
  // these two just the cut quotes the stored text.
  ASSERT_EQ(filling.notes.size(), 4u);
  EXPECT_EQ(filling.notes[0].line, 7u);
  EXPECT_EQ(filling.notes[0].text,
            "column 1 (LNAME): 24 characters, more than the field's 20, cut: stored as \"Wolfeschlegelsteinha\"");
  EXPECT_EQ(filling.notes[1].text,
            "column 2 (FNAME): \"Ł\" not in Windows-1252, replaced by \"?\": stored as \"?ukasz\"");
  EXPECT_EQ(filling.notes[2].text, "column 3 (CITYFROM): \"✓\" not in Windows-1252, replaced by \"?\"");
  // rfind at position 0 matches a prefix alone. Length counts characters, not UTF-8 bytes: this
  // value has 32 characters in 35 bytes.
  EXPECT_EQ(filling.notes[3].text.rfind(
                "column 3 (CITYFROM): 32 characters, more than the field's 20, cut: stored as \"Krak", 0),
            0u)
      << filling.notes[3].text;
  EXPECT_EQ(Field(record.LNAME, 20), "Wolfeschlegelsteinha");
  EXPECT_EQ(Field(record.FNAME, 6), "?ukasz");
}

TEST_F(RecordValuesTest, TrailingBlanksBeyondTheFieldAreNoCut) {
  // 4 characters for a 1-character field and 35 for a 20-character one, but just blanks are lost.
  const RowFilling filling = Fill({"SEX", "LNAME"}, {"M   ", "Smith" + std::string(30, ' ')});
  EXPECT_TRUE(filling.notes.empty());
  EXPECT_EQ(Field(record.SEX, 1), "M");
}

TEST_F(RecordValuesTest, BytesThatAreNotUtf8AreNamed) {
  const RowFilling filling = Fill({"LNAME"}, {"Caf\xE9"});  // Windows-1252 passed off as UTF-8
  ASSERT_EQ(filling.notes.size(), 1u);
  EXPECT_EQ(filling.notes[0].text,
            "column 1 (LNAME): byte 0xE9 not in Windows-1252, replaced by \"?\": stored as \"Caf?\"");
}

TEST_F(RecordValuesTest, ABadDateOrARaggedRowIsAnError) {
  RowFilling filling = Fill({"LNAME", "LA_DATE"}, {"Smith", "2021-02-30"});
  ASSERT_EQ(filling.errors.size(), 1u);
  EXPECT_EQ(filling.errors[0].text, "column 2 (LA_DATE): \"2021-02-30\" is no such day in the calendar");

  filling = Fill({"LNAME", "LA_DATE"}, {"Smith", "soon"});
  ASSERT_EQ(filling.errors.size(), 1u);
  EXPECT_EQ(filling.errors[0].text, "column 2 (LA_DATE): \"soon\" is not a date of the form yyyy-mm-dd or mm/dd/yyyy");

  ColumnMap map;
  ASSERT_EQ(ReadHeader({"LNAME", "FNAME", "ADD1"}, decl, map), "");
  CsvRow ragged;
  ragged.line = 12;
  ragged.values = {"Smith", "John"};
  // valueLines is left empty: a wrong value count is reported on the row's own line.
  filling = Fill(map, ragged);
  ASSERT_EQ(filling.errors.size(), 1u);
  EXPECT_EQ(filling.errors[0].line, 12u);
  EXPECT_EQ(filling.errors[0].text, "2 values, but the header has 3 columns");
}

TEST_F(RecordValuesTest, AMessageCarriesTheLineOfItsValue) {
  ColumnMap map;
  ASSERT_EQ(ReadHeader({"ADD1", "LA_DATE"}, decl, map), "");
  CsvRow row;
  row.line = 3;
  row.values = {"two\nlines", "never"};
  row.valueLines = {3, 4};
  const RowFilling filling = Fill(map, row);
  ASSERT_EQ(filling.errors.size(), 1u);
  EXPECT_EQ(filling.errors[0].line, 4u);
}

TEST_F(RecordValuesTest, RecordValuesAreTheTextsImportReadsBack) {
  // One value per column in declaration order; the street address fills its 20 characters exactly,
  // and the blank last date must come back blank, not as day 0.
  const std::vector<std::string> values = {
      "de la Cruz", "José Luis", "9 \"Quoted\" St, Apt 4", "Coeur d'Alene", "", "H2X 1Y4", "Canada", "M",
      "1801-01-01", ""};
  ColumnMap map;
  ASSERT_EQ(ReadHeader(HeaderOf(decl), decl, map), "");
  CsvRow row;
  row.values = values;
  row.valueLines.assign(values.size(), 1);
  ASSERT_TRUE(Fill(map, row).ok());
  EXPECT_EQ(RecordValues(layout, &record), values);
}

TEST_F(RecordValuesTest, ADayNumberWithoutADateTextIsWrittenAsANumberAndSaidSo) {
  record = DataRecord{};
  // Some 27000 years of days, beyond what a yyyy-mm-dd text can hold.
  record.LA_DATE.days = 9999999;
  std::vector<std::string> problems;
  const auto values = RecordValues(layout, &record, &problems);
  EXPECT_EQ(values[8], "9999999");
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("DAT:LA_DATE holds day number 9999999"), std::string::npos);
}

TEST_F(RecordValuesTest, OnlyTextsAndDatesAreConvertible) {
  EXPECT_EQ(CheckConvertible(layout), "");
  struct Other {
    char NAME[10];
    std::int32_t COUNT;
  };
  // The bare integer COUNT is what the check must name; a Date, though it wraps a day number,
  // passes in the record's layout.
  const auto other = qor::RecordLayout::Of<Other>().add("X:NAME", &Other::NAME).add("X:COUNT", &Other::COUNT);
  EXPECT_NE(CheckConvertible(other).find("X:COUNT"), std::string::npos);
}

}  // namespace
}  // namespace kvd

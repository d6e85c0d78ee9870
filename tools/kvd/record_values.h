// The values of one record as CSV texts, both ways: a CSV row filled into a record
// buffer (texts converted to Windows-1252 and cut as the program would, dates read from
// yyyy-mm-dd or mm/dd/yyyy), and a record buffer written as UTF-8 texts. kvd converts
// text fields and date fields; CheckConvertible says whether a layout has only those.
// Pure functions over the caller's buffers, safe from any thread.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/core/record_layout.h"
#include "tools/kvd/column_map.h"
#include "tools/kvd/csv_reader.h"

namespace kvd {

// Empty when every field of `layout` is a text or a date; otherwise which is not.
std::string CheckConvertible(const qor::RecordLayout& layout);

// What filling one record found, each with the line of the value concerned. Errors make
// the row unusable; notes tell how a value was changed to fit (the row is still good).
struct RowMessage {
  std::size_t line = 0;
  std::string text;  // "column 3 (NAME): ..."
};
struct RowFilling {
  std::vector<RowMessage> errors;
  std::vector<RowMessage> notes;
  bool ok() const { return errors.empty(); }
};

// Clears `record` (texts blank, dates 0), then fills the fields that `map` names from
// `row`'s values. A row too large to read, a row with another number of values than the
// header has columns, and a date that is not a date, are errors; replaced characters and
// cut values are notes.
RowFilling FillRecord(const CsvRow& row, const ColumnMap& map, const qor::RecordLayout& layout, void* record);

// The record's values in field order: texts as UTF-8 without trailing blanks, dates as
// yyyy-mm-dd ("" for no date). A day number that no date text reads back as (outside
// years 1-9999) is written in decimal and described in `problems`.
std::vector<std::string> RecordValues(const qor::RecordLayout& layout, const void* record,
                                      std::vector<std::string>* problems = nullptr);

}  // namespace kvd

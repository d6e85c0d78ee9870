// Fuzzes the CSV reader and the filling of records from its rows: the input is a CSV
// file, read row by row; its first row is taken as the header, and every later row fills
// a record of the data file's declaration, as kvd import does.
#include <string>

#include "app/data_file.h"
#include "tests/fuzz/fuzz_target.h"
#include "tools/kvd/column_map.h"
#include "tools/kvd/csv_reader.h"
#include "tools/kvd/record_values.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const qor::FileDecl decl = quillet::DataFileDeclaration();
  kvd::CsvReader reader;
  reader.openText("fuzz.csv", std::string(reinterpret_cast<const char*>(data), size));
  kvd::CsvRow row;
  kvd::ColumnMap columns;
  bool header = true, mapped = false;
  quillet::DataRecord record{};
  while (reader.next(row)) {
    if (header) {
      header = false;
      mapped = kvd::ReadHeader(row.values, decl, columns).empty();
      continue;
    }
    if (!mapped) continue;
    kvd::FillRecord(row, columns, decl.layout, &record);
    kvd::RecordValues(decl.layout, &record);
  }
  return 0;
}

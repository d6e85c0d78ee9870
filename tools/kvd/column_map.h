// ColumnMap: which field of the record each column of a CSV file fills, read from the
// file's header row. A header names fields by their labels, with or without the file's
// prefix ("PRE:NAME" or "NAME"), ignoring case and surrounding blanks, in any order;
// fields that no column names stay blank.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/file_decl.h"

namespace kvd {

struct ColumnMap {
  std::vector<int> fieldOfColumn;  // 1-based field number of each column
  std::vector<std::string> names;  // each column's name as the header writes it

  std::size_t columnCount() const { return fieldOfColumn.size(); }
  // "column 3 (NAME)": how reports name column `column` (0-based).
  std::string describe(std::size_t column) const;
};

// Reads a header row. On success returns an empty text and fills `map`; otherwise returns
// what is wrong (an unknown name, a field named twice, a column without a name), naming
// the known fields, and leaves `map` empty.
std::string ReadHeader(const std::vector<std::string>& header, const qor::FileDecl& decl, ColumnMap& map);

// The header kvd writes: every field's label, in field order.
std::vector<std::string> HeaderOf(const qor::FileDecl& decl);

// The field a name means (a header's, an option's): the label itself, or the label with the
// prefix added, ignoring case; 0 when none.
int FieldNamed(std::string_view name, const qor::FileDecl& decl);
// The labels of the fields, for messages: "PRE:NAME, PRE:CITY, ...".
std::string KnownFields(const qor::FileDecl& decl);

}  // namespace kvd

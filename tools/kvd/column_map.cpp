/*
 * Matches the names in a CSV header with the fields of a record declaration. ReadHeader trims each
 * name, looks it up through FieldNamed and gathers the field numbers in column order; the first
 * name that does not fit ends the reading with a message. HeaderOf goes the other way and gives
 * the labels in field order.
 */
#include "tools/kvd/column_map.h"

#include <string_view>

#include "platform/core/text.h"

namespace kvd {

std::string KnownFields(const qor::FileDecl& decl) {
  std::string known;
  for (const auto& field : decl.layout.fields()) {
    if (!known.empty()) known += ", ";
    known += field.label;
  }
  return known;
}

int FieldNamed(std::string_view name, const qor::FileDecl& decl) {
  // find() answers 0 for no match. The prefix is tried only on a name without a colon: with prefix
  // PRE, "CITY" is looked up as CITY and then as PRE:CITY, but "X:CITY" only as it stands.
  if (int field = decl.layout.find(name)) return field;
  if (name.find(':') != std::string_view::npos || decl.prefix.empty()) return 0;
  return decl.layout.find(decl.prefix + ":" + std::string(name));
}

std::string ColumnMap::describe(std::size_t column) const {
  std::string text = "column " + std::to_string(column + 1);
  if (column < names.size()) text += " (" + names[column] + ")";
  return text;
}

std::string ReadHeader(const std::vector<std::string>& header, const qor::FileDecl& decl, ColumnMap& map) {
  // Built aside and moved into `map` only once every column has passed, so an early return does
  // not touch the caller's map.
  ColumnMap read;
  for (std::size_t column = 0; column < header.size(); ++column) {
    const std::string name(qor::Trim(header[column]));
    if (name.empty()) {
      return "column " + std::to_string(column + 1) + " of the header has no name";
    }
    const int field = FieldNamed(name, decl);
    if (field == 0) {
      return "unknown column \"" + name + "\" in the header (the fields are " + KnownFields(decl) + ")";
    }
    // Compares field numbers, not spellings, so "NAME" and "PRE:NAME" in one header are found to
    // be the same field.
    for (std::size_t earlier = 0; earlier < read.fieldOfColumn.size(); ++earlier) {
      if (read.fieldOfColumn[earlier] == field) {
        return "columns " + std::to_string(earlier + 1) + " and " + std::to_string(column + 1) +
               " of the header both name " + decl.layout.field(field).label;
      }
    }
    read.fieldOfColumn.push_back(field);
    read.names.push_back(name);
  }
  map = std::move(read);
  return {};
}

std::vector<std::string> HeaderOf(const qor::FileDecl& decl) {
  std::vector<std::string> header;
  for (const auto& field : decl.layout.fields()) header.push_back(field.label);
  return header;
}

}  // namespace kvd

/*
 * Writes one line with the labels of the search index's fields, looking up each field number in
 * the declaration's layout.
 */
#include "tools/kvd/index_listing.h"

#include "platform/storage/file_search.h"

namespace kvd {

void WriteIndexes(DataFileAccess& data, std::ostream& out) {
  const std::vector<int> fields = qor::FILE_SEARCH_FIELDS(data.file());
  out << "search    ";
  if (fields.empty()) out << "none";
  for (std::size_t i = 0; i < fields.size(); ++i) {
    out << (i ? ", " : "") << data.declaration().layout.field(fields[i]).label;
  }
  out << '\n';
}

}  // namespace kvd

// kvd index.
#include "platform/core/error_state.h"
#include "platform/storage/file_search.h"
#include "tools/kvd/column_map.h"
#include "tools/kvd/commands.h"
#include "tools/kvd/data_file_access.h"
#include "tools/kvd/index_listing.h"

namespace kvd {

namespace {

// The fields `names` name (each FIELD, or FIELD,FIELD...), in the order given; an empty
// text, or what is wrong with a name.
std::string FieldsNamed(const std::vector<std::string>& names, const qor::FileDecl& decl, std::vector<int>& fields) {
  for (const std::string& option : names) {
    std::size_t start = 0;
    while (start <= option.size()) {
      std::size_t end = option.find(',', start);
      if (end == std::string::npos) end = option.size();
      const std::string name = option.substr(start, end - start);
      start = end + 1;
      const int field = FieldNamed(name, decl);
      if (field == 0) return "no field is named '" + name + "' (the fields: " + KnownFields(decl) + ")";
      fields.push_back(field);
    }
  }
  return {};
}

// --search and --no-search: adds and drops the fields' search indexes of the closed file.
std::string ApplySearchOptions(const IndexOptions& options, DataFileAccess& data) {
  std::vector<int> add, drop;
  if (auto problem = FieldsNamed(options.search, data.declaration(), add); !problem.empty()) return problem;
  if (auto problem = FieldsNamed(options.noSearch, data.declaration(), drop); !problem.empty()) return problem;
  for (int field : add) {
    for (int dropped : drop) {
      if (field == dropped) {
        return data.declaration().layout.field(field).label + " is named by both --search and --no-search";
      }
    }
  }
  for (const auto& [fields, on] : {std::pair{add, true}, std::pair{drop, false}}) {
    for (int field : fields) {
      qor::FILE_SET_SEARCH(data.file(), field, on);
      if (qor::ERRCODE() != 0) return FileErrorMessage(data.shown());
    }
  }
  return {};
}

}  // namespace

int RunIndex(const IndexOptions& options, Console& console) {
  DataFileAccess data(options.file);
  if (auto problem = ApplySearchOptions(options, data); !problem.empty()) return Fail(console, problem);
  if (auto error = data.openForReading(); !error.empty()) return Fail(console, error);
  WriteIndexes(data, console.out);
  return kSuccess;
}

}  // namespace kvd

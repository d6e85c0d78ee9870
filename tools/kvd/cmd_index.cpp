// kvd index.
#include <string_view>

#include "platform/core/error_state.h"
#include "platform/core/text.h"
#include "platform/storage/declared_orders.h"
#include "platform/storage/file_search.h"
#include "platform/storage/file_services.h"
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

// The fields of one --sort (or --no-sort) value, "CITY,-BORN": each a field's label with or without
// its prefix, a leading '-' for a descending one. Empty text when they are sound, else why
// not.
std::string ReadSortFields(const std::string& option, const std::string& value, const qor::FileDecl& decl,
                           std::vector<qor::KeyComponentDecl>& components) {
  components.clear();
  std::size_t start = 0;
  while (start <= value.size()) {
    std::size_t end = value.find(',', start);
    if (end == std::string::npos) end = value.size();
    std::string_view name = qor::Trim(std::string_view(value).substr(start, end - start));
    start = end + 1;
    const bool descending = !name.empty() && name.front() == '-';
    if (descending) name.remove_prefix(1);
    if (name.empty()) return option + " " + value + ": a field is missing (give FIELD[,FIELD...])";
    const int field = FieldNamed(name, decl);
    if (field == 0)
      return option + " " + value + ": there is no field " + std::string(name) + " (the fields are " +
             KnownFields(decl) + ")";
    for (const qor::KeyComponentDecl& earlier : components) {
      if (earlier.field == field) return option + " " + value + ": " + std::string(name) + " is named twice";
    }
    components.push_back({field, !descending});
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

// --sort: declares the order in the file, or says why it cannot be.
int DeclareSortOrder(DataFileAccess& data, const std::string& value, Console& console) {
  std::vector<qor::KeyComponentDecl> components;
  if (std::string problem = ReadSortFields("--sort", value, data.declaration(), components); !problem.empty())
    return Fail(console, data.shown() + ": " + problem);
  qor::FILE_ADD_ORDER(data.file(), components);
  if (qor::ERRCODE() != 0) return Fail(console, FileErrorMessage(data.shown()));
  const qor::Key& made = data.file().key(data.file().keyCount());
  console.out << data.shown() << ": order " << made.declaration().label << " declared\n";
  return kSuccess;
}

// --no-sort: drops the order by those fields from the file, or says why it cannot be.
int DropSortOrder(DataFileAccess& data, const std::string& value, Console& console) {
  std::vector<qor::KeyComponentDecl> components;
  if (std::string problem = ReadSortFields("--no-sort", value, data.declaration(), components); !problem.empty())
    return Fail(console, data.shown() + ": " + problem);
  const std::string label = qor::OrderOn(data.declaration(), components).label;
  qor::FILE_DROP_ORDER(data.file(), components);
  if (qor::ERRCODE() != 0) return Fail(console, FileErrorMessage(data.shown()));
  console.out << data.shown() << ": order " << label << " dropped\n";
  return kSuccess;
}

}  // namespace

int RunIndex(const IndexOptions& options, Console& console) {
  DataFileAccess data(options.file);
  if (options.sort.empty() && options.noSort.empty() && options.search.empty() && options.noSearch.empty())
    return Fail(console,
                data.shown() + ": nothing to do (give --sort, --no-sort, --search or --no-search FIELD[,FIELD...])");
  if (auto problem = ApplySearchOptions(options, data); !problem.empty()) return Fail(console, problem);
  for (const std::string& value : options.noSort) {
    if (const int code = DropSortOrder(data, value, console); code != kSuccess) return code;
  }
  for (const std::string& value : options.sort) {
    if (const int code = DeclareSortOrder(data, value, console); code != kSuccess) return code;
  }
  // After a change of the search index, the index as it is now.
  if (!options.search.empty() || !options.noSearch.empty()) {
    if (auto error = data.openForReading(); !error.empty()) return Fail(console, error);
    WriteIndexes(data, console.out);
  }
  return kSuccess;
}

}  // namespace kvd

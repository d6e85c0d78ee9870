// kvd index.
#include <string_view>

#include "platform/core/error_state.h"
#include "platform/core/text.h"
#include "platform/storage/declared_orders.h"
#include "platform/storage/file_services.h"
#include "tools/kvd/column_map.h"
#include "tools/kvd/commands.h"
#include "tools/kvd/data_file_access.h"

namespace kvd {

namespace {

// The fields of one --sort (or --no-sort) value, "CITYFROM,-LA_DATE": each a field's label with or without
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
  if (options.sort.empty() && options.noSort.empty())
    return Fail(console, data.shown() + ": nothing to do (give --sort or --no-sort FIELD[,FIELD...])");
  for (const std::string& value : options.noSort) {
    if (const int code = DropSortOrder(data, value, console); code != kSuccess) return code;
  }
  for (const std::string& value : options.sort) {
    if (const int code = DeclareSortOrder(data, value, console); code != kSuccess) return code;
  }
  return kSuccess;
}

}  // namespace kvd

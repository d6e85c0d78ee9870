// The query options of kvd export and kvd count: --example, --low and --high, each
// FIELD=VALUE and repeatable, turned into a view filter by the same example query as the
// program's "Example values" window (query/example_query.h), over the same fields
// (app/data_query.h). FIELD is a field label with or without its prefix (the
// member alone or PREFIX:MEMBER, any case); VALUE is written in the window's syntax (smi*, *ann, >m, =m ...)
// and read as UTF-8.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kvd {

struct QueryOptions {
  std::vector<std::string> examples;  // --example FIELD=VALUE
  std::vector<std::string> lows;      // --low FIELD=VALUE
  std::vector<std::string> highs;     // --high FIELD=VALUE
  bool empty() const { return examples.empty() && lows.empty() && highs.empty(); }
};

// The filter of the options: its text (empty for no options), or one line that names the
// option at fault and says why (`text` is then empty).
struct QueryFilter {
  std::string text;
  std::string problem;
};

// Why the view refuses a filter text; empty when it takes it.
using FilterCheck = std::function<std::string(const std::string& filter)>;

// Builds the filter of `options`. Each option is first checked on its own (its field
// exists and has no other value of that kind, its value is within the query's limits and
// holds only characters of the data file's character set, and `check` takes its
// condition), then the whole filter (within the query's limit on its length).
QueryFilter BuildQueryFilter(const QueryOptions& options, const FilterCheck& check);

// The fields --example, --low and --high take, as FIELD names them (a label without its prefix), in the order
// of the query's fields.
std::vector<std::string> QueryFieldNames();

// The help text of the query options, for the subcommands' footers.
extern const std::string kQueryHelp;

}  // namespace kvd

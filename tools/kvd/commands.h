// The subcommands of kvd, callable in-process. Each returns the exit code (kSuccess, or
// kFailure after a one-line message on console.err naming the file and, for CSV input,
// the line) and leaves no half-written data file behind: a run that fails or is
// interrupted undoes its one transaction, and removes a data file it made itself. Their
// command line, each one's name, help and options, is the table of subcommand_table.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/kvd/console.h"
#include "tools/kvd/record_query.h"

namespace kvd {

// kvd create FILE [--force]: a new, empty data file; an existing file is replaced only
// with `force`.
struct CreateOptions {
  std::string file;
  bool force = false;
};
int RunCreate(const CreateOptions& options, Console& console);

// kvd import FILE CSV [--skip-bad] [--max-messages N]: adds the CSV's rows, making the data
// file when it is missing. All or nothing, unless `skipBad`: then bad rows are left out and
// the good ones added.
struct ImportOptions {
  std::string file;
  std::string csv;
  bool skipBad = false;
  std::size_t maxMessages = 100;  // row messages shown; 0: all
};
int RunImport(const ImportOptions& options, Console& console);

// kvd export FILE [CSV] [--example|--low|--high FIELD=VALUE ...]: every record in last-name
// order, or with query options only those that match (record_query.h), as UTF-8 CSV with a
// header, to console.csvOut when `csv` is empty. A CSV file is written in full or not at
// all; a bad query writes nothing.
struct ExportOptions {
  std::string file;
  std::string csv;
  QueryOptions query;
};
int RunExport(const ExportOptions& options, Console& console);

// kvd count FILE [--example|--low|--high FIELD=VALUE ...]: prints the number of records
// (that match the query options) on a line of its own.
struct CountOptions {
  std::string file;
  QueryOptions query;
};
int RunCount(const CountOptions& options, Console& console);

// kvd generate FILE COUNT [--seed N]: adds COUNT synthetic people (person_generator.h),
// making the data file when it is missing; the same seed gives the same records.
struct GenerateOptions {
  std::string file;
  std::uint64_t count = 0;
  std::uint64_t seed = 1;
};
int RunGenerate(const GenerateOptions& options, Console& console);

// kvd info FILE: the declaration, the record count and the file's size.
struct InfoOptions {
  std::string file;
};
int RunInfo(const InfoOptions& options, Console& console);

// kvd check FILE [--repair]: kSuccess only when the file is sound; with `repair` its keys
// are rebuilt when they are what is wrong, and the answer is the check after the repair.
struct CheckOptions {
  std::string file;
  bool repair = false;
};
int RunCheck(const CheckOptions& options, Console& console);

// kvd index FILE --sort FIELD[,FIELD...]: declares another order of the records in the
// file (platform/storage/declared_orders.h), which the driver keeps from then on like a
// key and the program's window shows as a tab of its own; --no-sort drops one (first).
// The file must be open nowhere. --search FIELD[,FIELD...] gives text fields a search
// index and --no-search drops theirs (first), then the file's search index is listed.
struct IndexOptions {
  std::string file;
  std::vector<std::string> sort;      // one order per value
  std::vector<std::string> noSort;    // one order per value
  std::vector<std::string> search;    // fields to give a search index
  std::vector<std::string> noSearch;  // fields whose search index goes
};
int RunIndex(const IndexOptions& options, Console& console);

}  // namespace kvd

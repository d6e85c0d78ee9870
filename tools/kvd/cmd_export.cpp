// kvd export.
#include <algorithm>
#include <cstring>

#include "platform/core/text.h"
#include "platform/storage/file_check.h"
#include "tools/kvd/column_map.h"
#include "tools/kvd/commands.h"
#include "tools/kvd/csv_target.h"
#include "tools/kvd/csv_writer.h"
#include "tools/kvd/data_file_access.h"
#include "tools/kvd/interrupt.h"
#include "tools/kvd/progress.h"
#include "tools/kvd/record_values.h"

namespace kvd {

// Checks the layout, the data file and the query before the CSV target is opened, so a refusal
// there comes before any output. A target file counts as written only once keep() succeeds, the
// last step but one; standard output may already hold rows when a later step fails, hence the two
// wordings of the messages.
int RunExport(const ExportOptions& options, Console& console) {
  DataFileAccess data(options.file);
  const qor::RecordLayout& layout = data.declaration().layout;
  if (auto problem = CheckConvertible(layout); !problem.empty()) return Fail(console, data.shown() + ": " + problem);
  if (auto error = data.openForReading(); !error.empty()) return Fail(console, error);
  if (auto note = data.earlierFormatNote(); !note.empty()) console.err << "kvd: " << note << '\n';
  std::string error;
  const long long total = data.recordCount(error);
  if (total < 0) return Fail(console, error);
  const QueryFilter filter =
      BuildQueryFilter(options.query, [&](const std::string& text) { return data.filterRefusal(text); });
  if (!filter.problem.empty()) return Fail(console, filter.problem);

  // Both an empty name and "-" mean standard output.
  const bool toFile = !options.csv.empty() && options.csv != "-";
  CsvTarget target(options.csv);
  if (toFile) {
    if (auto problem = CheckOutput(options.file, options.csv); !problem.empty()) return Fail(console, problem);
    if (auto problem = target.open(); !problem.empty()) return Fail(console, problem);
  }
  CsvWriter writer(toFile ? target.stream() : console.csvOut);
  writer.write(HeaderOf(data.declaration()));

  // Progress only when the CSV does not go to the terminal the bar would draw on.
  ProgressBar progress(console.progress, console.progress != nullptr && (toFile || !IsTerminal(console.csvOut)));
  if (auto problem = data.startReadingMatching(filter.text); !problem.empty()) return Fail(console, problem);
  // Of a query's result the size is not known beforehand.
  const double whole = filter.text.empty() && total > 0 ? static_cast<double>(total) : -1.0;
  // written counts every record read, fit or not, and also numbers the records in the messages: it
  // is raised before they are printed, so the first record is 1.
  std::uint64_t written = 0, unfitRecords = 0;
  std::vector<std::string> problems;
  while (data.next(error)) {
    if (Interrupted())
      return Fail(console, data.shown() + ": interrupted; " +
                               (toFile ? options.csv + " was not written" : "the output is incomplete"));
    problems.clear();
    // Must be asked while this record is still the current one, before next() moves on. The
    // reasons go into the same list that RecordValues() is handed below, so one loop prints them
    // all.
    const std::vector<int> unfit = qor::FILE_UNFIT_FIELDS(data.file());
    for (int n : unfit) {
      problems.push_back(layout.field(n).label + " " + qor::FILE_UNFIT_REASON(data.file(), n) + "; written blank");
    }
    // Counts records, not fields: a record with three unfit fields adds 1. A record whose messages
    // come from RecordValues() alone adds nothing and does not fail the export.
    if (!unfit.empty()) ++unfitRecords;
    writer.write(RecordValues(layout, &data.record(), &problems));
    ++written;
    for (const std::string& problem : problems) {
      // The bar and the messages share standard error, so the bar is ended before a message is
      // printed.
      progress.finish();
      console.err << "kvd: "
                  << qor::EscapeControls(data.shown() + ": record " + std::to_string(written) +
                                         " in last-name order: " + problem)
                  << '\n';
    }
    progress.update(written, whole > 0 ? static_cast<double>(written) / whole : -1.0);
  }
  progress.finish();
  if (!error.empty()) return Fail(console, error);
  // Every record is read once in key order; fewer means records were passed over. (Of a
  // query's result the count is not known beforehand.)
  const long long after = data.recordCount(error);
  if (after < 0) return Fail(console, error);
  // The smaller count is the bar to reach because the file may change during the export. With
  // total 100 and after 98, 98 written records pass and 97 fail; with total 100 and after 105, 100
  // are enough.
  if (filter.text.empty() && static_cast<long long>(written) < std::min(total, after)) {
    return Fail(console, data.shown() + ": only " + GroupedNumber(written) + " of " +
                             Counted(static_cast<std::uint64_t>(total), "record", "records") +
                             " could be read in last-name order (check the file); " +
                             (toFile ? options.csv + " was not written" : "the output is incomplete"));
  }
  // Has to come before keep(), so that a failed write is found while the target file can still be
  // left unkept.
  if (!writer.finish()) {
    return Fail(console, (toFile ? options.csv : std::string("standard output")) +
                             ": cannot write: " + std::strerror(writer.error()));
  }
  if (toFile) {
    if (auto problem = target.keep(); !problem.empty()) return Fail(console, problem);
    console.out << data.shown() << ": " << Counted(written, "record", "records") << " written to " << options.csv
                << '\n';
  }
  // Written in full, but not faithfully: say so in the exit code too.
  if (unfitRecords > 0) {
    // Reached after keep(), so the CSV file stays in place although the exit code reports failure.
    return Fail(console, data.shown() + ": " + Counted(unfitRecords, "record holds", "records hold") +
                             " values that fit none of their fields (named above), written blank");
  }
  return kSuccess;
}

}  // namespace kvd

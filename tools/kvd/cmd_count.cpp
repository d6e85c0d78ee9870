// kvd count.
#include "tools/kvd/commands.h"
#include "tools/kvd/data_file_access.h"
#include "tools/kvd/interrupt.h"
#include "tools/kvd/progress.h"

namespace kvd {

// Tries up to three ways in turn: the file's record count when there is no filter, else the number
// countMatching() gives, else reading the matches and counting them here.
int RunCount(const CountOptions& options, Console& console) {
  DataFileAccess data(options.file);
  if (auto error = data.openForReading(); !error.empty()) return Fail(console, error);
  if (auto note = data.earlierFormatNote(); !note.empty()) console.err << "kvd: " << note << '\n';
  const QueryFilter filter =
      BuildQueryFilter(options.query, [&](const std::string& text) { return data.filterRefusal(text); });
  if (!filter.problem.empty()) return Fail(console, filter.problem);
  std::string error;
  if (filter.text.empty()) {
    const long long total = data.recordCount(error);
    if (total < 0) return Fail(console, error);
    console.out << total << '\n';
    return kSuccess;
  }
  ProgressBar progress(console.progress, console.progress != nullptr);
  if (auto problem = data.startReadingMatching(filter.text); !problem.empty()) return Fail(console, problem);
  // A negative count with an empty error means that no count was given, and the reading loop below
  // takes over. A negative count with an error text fails; 0 is a valid result and is printed.
  if (const long long counted = data.countMatching(error); counted >= 0 || !error.empty()) {
    if (counted < 0) return Fail(console, error);
    console.out << counted << '\n';
    return kSuccess;
  }
  std::uint64_t matching = 0;
  while (data.next(error)) {
    if (Interrupted()) return Fail(console, data.shown() + ": interrupted");
    progress.update(++matching, -1.0);
  }
  progress.finish();
  // next() returns false at the end and on failure alike; the error text tells them apart, so a
  // partial count is not printed.
  if (!error.empty()) return Fail(console, error);
  console.out << matching << '\n';
  return kSuccess;
}

}  // namespace kvd

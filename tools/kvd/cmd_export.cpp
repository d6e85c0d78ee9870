// kvd export and kvd count.
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/kvd/column_map.h"
#include "tools/kvd/commands.h"
#include "tools/kvd/csv_writer.h"
#include "tools/kvd/data_file_access.h"
#include "tools/kvd/interrupt.h"
#include "tools/kvd/progress.h"
#include "tools/kvd/record_values.h"

namespace kvd {

namespace {

// A CSV file written under a temporary name and renamed into place only when complete,
// so that a failed export never leaves a partial file where the user expects the whole.
class CsvTarget {
 public:
  explicit CsvTarget(std::string path) : path_(std::move(path)), temporary_(path_ + ".kvd-tmp-" + std::to_string(::getpid())) {}
  ~CsvTarget() { abandon(); }
  CsvTarget(const CsvTarget&) = delete;
  CsvTarget& operator=(const CsvTarget&) = delete;

  std::string open() {
    stream_ = std::fopen(temporary_.c_str(), "wb");
    return stream_ ? std::string() : path_ + ": cannot write: " + std::strerror(errno);
  }
  std::FILE* stream() const { return stream_; }
  std::string keep() {
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    if (!closed || std::rename(temporary_.c_str(), path_.c_str()) != 0) {
      const std::string error = path_ + ": cannot write: " + std::strerror(errno);
      ::unlink(temporary_.c_str());
      return error;
    }
    return {};
  }
  void abandon() {
    if (!stream_) return;
    std::fclose(stream_);
    stream_ = nullptr;
    ::unlink(temporary_.c_str());
  }

 private:
  std::string path_;
  std::string temporary_;
  std::FILE* stream_ = nullptr;
};

}  // namespace

int RunExport(const ExportOptions& options, Console& console) {
  DataFileAccess data(options.file);
  const qor::RecordLayout& layout = data.declaration().layout;
  if (auto problem = CheckConvertible(layout); !problem.empty()) return Fail(console, options.file + ": " + problem);
  if (auto error = data.openForReading(); !error.empty()) return Fail(console, error);
  std::string error;
  const long long total = data.recordCount(error);
  if (total < 0) return Fail(console, error);
  const QueryFilter filter =
      BuildQueryFilter(options.query, [&](const std::string& text) { return data.filterRefusal(text); });
  if (!filter.problem.empty()) return Fail(console, filter.problem);

  const bool toFile = !options.csv.empty();
  CsvTarget target(options.csv);
  if (toFile) {
    if (auto problem = target.open(); !problem.empty()) return Fail(console, problem);
  }
  CsvWriter writer(toFile ? target.stream() : console.csvOut);
  writer.write(HeaderOf(data.declaration()));

  // Progress only when the CSV does not go to the terminal the bar would draw on.
  ProgressBar progress(console.progress, console.progress != nullptr && (toFile || !IsTerminal(console.csvOut)));
  if (auto problem = data.startReadingMatching(filter.text); !problem.empty()) return Fail(console, problem);
  // Of a query's result the size is not known beforehand.
  const double whole = filter.text.empty() && total > 0 ? static_cast<double>(total) : -1.0;
  std::uint64_t written = 0;
  std::vector<std::string> problems;
  while (data.next(error)) {
    if (Interrupted()) return Fail(console, options.file + ": interrupted; " + (toFile ? options.csv + " was not written" : "the output is incomplete"));
    problems.clear();
    writer.write(RecordValues(layout, &data.record(), &problems));
    ++written;
    for (const std::string& problem : problems) {
      progress.finish();
      console.err << "kvd: " << options.file << ": record " << written << " in last-name order: " << problem << '\n';
    }
    progress.update(written, whole > 0 ? static_cast<double>(written) / whole : -1.0);
  }
  progress.finish();
  if (!error.empty()) return Fail(console, error);
  if (!writer.finish()) {
    return Fail(console, (toFile ? options.csv : std::string("standard output")) + ": cannot write: " + std::strerror(errno));
  }
  if (toFile) {
    if (auto problem = target.keep(); !problem.empty()) return Fail(console, problem);
    console.out << options.file << ": " << Counted(written, "record", "records") << " written to " << options.csv
                << '\n';
  }
  return kSuccess;
}

int RunCount(const CountOptions& options, Console& console) {
  DataFileAccess data(options.file);
  if (auto error = data.openForReading(); !error.empty()) return Fail(console, error);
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
  std::uint64_t matching = 0;
  while (data.next(error)) {
    if (Interrupted()) return Fail(console, options.file + ": interrupted");
    progress.update(++matching, -1.0);
  }
  progress.finish();
  if (!error.empty()) return Fail(console, error);
  console.out << matching << '\n';
  return kSuccess;
}

}  // namespace kvd

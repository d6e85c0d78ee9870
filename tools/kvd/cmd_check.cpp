// kvd check.
#include "platform/core/error_state.h"
#include "platform/core/text.h"
#include "platform/storage/file_check.h"
#include "platform/storage/file_services.h"
#include "tools/kvd/commands.h"
#include "tools/kvd/data_file_access.h"
#include "tools/kvd/progress.h"

namespace kvd {

namespace {

// The whole line is escaped, file name included, so control characters in either cannot disturb
// the terminal or split the line.
void WriteProblems(const std::string& file, const qor::FileCheckReport& report, std::ostream& out) {
  for (const std::string& problem : report.problems) out << qor::EscapeControls(file + ": " + problem) << '\n';
}

std::string Summary(const qor::FileCheckReport& report) {
  return Counted(static_cast<std::uint64_t>(report.records), "record", "records");
}

}  // namespace

// Checks, rebuilds the keys if asked and if they are what is damaged, then checks again. Success
// is returned only from a report that is sound.
int RunCheck(const CheckOptions& options, Console& console) {
  DataFileAccess data(options.file);
  qor::FileCheckReport report = qor::FILE_CHECK(data.file());
  // Readability is tested first: without it there are no findings to report, and the message comes
  // from the file error instead.
  if (!report.readable) return Fail(console, FileErrorMessage(options.file));
  if (report.sound()) {
    console.out << options.file << ": sound (" << Summary(report) << ", keys agree with the records)\n";
    return kSuccess;
  }
  WriteProblems(options.file, report, console.out);
  if (!options.repair) {
    return Fail(console, options.file + ": not sound" +
                             (report.keysDamaged ? std::string(" (--repair rebuilds the keys)") : std::string()));
  }
  // Refused before anything is written, since a rebuild touches keys and not the records.
  if (!report.keysDamaged) {
    return Fail(console, options.file + ": not sound, and rebuilding the keys cannot repair what is wrong");
  }
  qor::FILE_BUILDf(data.file());
  // Read straight after the build, before another file call can replace the error.
  if (qor::ERRCODE() != 0) return Fail(console, FileErrorMessage(options.file) + " (the keys could not be rebuilt)");
  // A build without an error does not settle it; the second report replaces the first and decides.
  report = qor::FILE_CHECK(data.file());
  if (!report.readable) return Fail(console, FileErrorMessage(options.file));
  if (report.sound()) {
    console.out << options.file << ": keys rebuilt, now sound (" << Summary(report) << ")\n";
    return kSuccess;
  }
  console.out << options.file << ": keys rebuilt; still wrong:\n";
  WriteProblems(options.file, report, console.out);
  return Fail(console, options.file + ": not sound after the repair");
}

}  // namespace kvd

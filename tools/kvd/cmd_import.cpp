// kvd import.
#include <array>
#include <cstring>

#include "tools/kvd/adding_run.h"
#include "tools/kvd/column_map.h"
#include "tools/kvd/commands.h"
#include "tools/kvd/csv_reader.h"
#include "tools/kvd/interrupt.h"
#include "tools/kvd/message_limit.h"
#include "tools/kvd/progress.h"
#include "tools/kvd/read_ahead.h"
#include "tools/kvd/record_values.h"

namespace kvd {

namespace {

struct ImportCounts {
  std::uint64_t rows = 0;  // data rows read
  std::uint64_t added = 0;
  std::uint64_t bad = 0;      // rows with errors (skipped with --skip-bad)
  std::uint64_t changed = 0;  // added rows with a value cut or a character replaced
};

std::string Where(const std::string& csv, std::size_t line) { return csv + ":" + std::to_string(line) + ": "; }

// A row of the CSV file made into a record, with what filling the record found.
struct ImportRow {
  CsvRow row;
  std::array<char, sizeof(quillet::DataRecord)> record;  // bytes of the record buffer
  RowFilling filling;
  std::uint64_t bytesRead = 0;  // of the file, up to this row
};

}  // namespace

int RunImport(const ImportOptions& options, Console& console) {
  const std::string& csv = options.csv;
  CsvReader reader;
  if (!reader.open(csv)) return Fail(console, reader.error());
  CsvRow header;
  if (!reader.next(header)) {
    return Fail(console, reader.error().empty()
                             ? csv + ": the file is empty (a header row naming the columns must come first)"
                             : reader.error());
  }

  if (!header.problem.empty()) return Fail(console, Where(csv, header.line) + "the header: " + header.problem);

  DataFileAccess data(options.file);
  const qor::RecordLayout& layout = data.declaration().layout;
  if (auto problem = CheckConvertible(layout); !problem.empty()) return Fail(console, data.shown() + ": " + problem);
  ColumnMap columns;
  if (auto problem = ReadHeader(header.values, data.declaration(), columns); !problem.empty()) {
    return Fail(console, Where(csv, header.line) + problem);
  }

  AddingRun run(data);
  if (auto error = run.begin(); !error.empty()) return Fail(console, error);

  ProgressBar progress(console.progress, console.progress != nullptr);
  MessageLimit messages(console.err, options.maxMessages, &progress);
  ImportCounts counts;
  std::string fatal;
  // The file is parsed and its rows made into records on a thread of its own, while the
  // records are added here.
  ReadAhead<ImportRow> rows([&](ImportRow& item) {
    if (!reader.next(item.row)) return false;
    item.filling = FillRecord(item.row, columns, layout, item.record.data());
    item.bytesRead = reader.bytesRead();
    return true;
  });
  ImportRow item;
  while (rows.next(item)) {
    const CsvRow& row = item.row;
    if (Interrupted()) {
      fatal = csv + ": interrupted at line " + std::to_string(row.line);
      break;
    }
    ++counts.rows;
    const RowFilling& filling = item.filling;
    std::memcpy(&data.record(), item.record.data(), item.record.size());
    for (const RowMessage& note : filling.notes) messages.report(Where(csv, note.line) + note.text);
    for (const RowMessage& error : filling.errors) messages.report(Where(csv, error.line) + error.text);
    // Without --skip-bad the first bad row decides the outcome: nothing more is added,
    // but the rest is still read so that every bad row is reported at once.
    const bool adding = options.skipBad || counts.bad == 0;
    if (filling.ok() && adding) {
      const DataFileAccess::Adding added = data.add();
      if (added.duplicate) {
        messages.report(Where(csv, row.line) + "not added: " + added.error);
        ++counts.bad;
      } else if (!added.error.empty()) {
        fatal = added.error;
        break;
      } else {
        ++counts.added;
        if (!filling.notes.empty()) ++counts.changed;
      }
    } else if (!filling.ok()) {
      ++counts.bad;
    }
    const double done = reader.totalBytes() ? static_cast<double>(item.bytesRead) / reader.totalBytes() : -1.0;
    progress.update(counts.rows, done);
  }
  progress.finish();
  messages.finish();
  if (fatal.empty()) fatal = reader.error();  // the reading thread is done with the reader

  if (!fatal.empty() || (counts.bad > 0 && !options.skipBad)) {
    run.undo();
    const std::string outcome = run.undoneOutcome();
    if (!fatal.empty()) return Fail(console, fatal + "; nothing imported, " + outcome);
    return Fail(console, csv + ": " + Counted(counts.bad, "bad row", "bad rows") + "; nothing imported, " + outcome +
                             " (--skip-bad adds the good rows)");
  }
  if (auto error = run.commit(); !error.empty()) {
    return Fail(console, error + (run.outcomeUnknown()
                                      ? "; the server may have stored the records; count them before importing again"
                                      : "; nothing imported"));
  }

  console.out << csv << ": " << Counted(counts.added, "row", "rows") << " added to " << data.shown() << ", "
              << GroupedNumber(counts.bad) << " skipped, " << GroupedNumber(counts.changed)
              << " with values cut or replaced\n";
  return kSuccess;
}

}  // namespace kvd

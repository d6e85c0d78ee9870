/*
 * Reads a file's records in one scan, holds each stored value against its field and each key value
 * against one encoded anew from the record, and gathers the problems by kind in a CheckFindings.
 * The scan counts records straight into the report, while the problems reach it only through fill,
 * which therefore has to run after the checks.
 */
#include "platform/storage/check/check_problems.h"

#include "platform/core/error_state.h"
#include "platform/core/text.h"
#include "platform/storage/file_format.h"
#include "platform/storage/key_codec.h"
#include "platform/storage/record_codec.h"

namespace qor::storage {
namespace {

std::string RecordName(std::int64_t id) { return "record " + std::to_string(id); }

// One stored value against its field: what does not fit the field (record_codec.h) and,
// for texts, the length.
void CheckStoredValue(const Statement& row, int column, const FieldDecl& field, std::int64_t id, ProblemList& values) {
  if (std::string problem = StoredValueProblem(row, column, field.type); !problem.empty()) {
    values.add(RecordName(id) + ": " + field.label + " " + problem + " (read as " +
               (IsInlineText(field.type)        ? "blank)"
                : field.type == FieldType::Date ? "no date)"
                                                : "0)"));
    // One value gives at most one line: a text reported here is not measured as well.
    return;
  }
  const ColumnKind kind = row.kind(column);
  if (kind == ColumnKind::Null || !IsInlineText(field.type)) return;
  if (kind != ColumnKind::Text) {
    values.add(RecordName(id) + ": " + field.label + " holds a number where a text belongs");
    return;
  }
  // Measured in the single-byte code page, so one character counts as one: "Müller" is 7 bytes in
  // UTF-8 but 6 here. What TrimRight takes off the end does not count against the capacity.
  const std::string single = Utf8ToCp1252(row.columnBytes(column));
  const std::size_t length = TrimRight(single).size();
  const std::uint32_t capacity = TextCapacity(field.type, field.size);
  if (length > capacity) {
    values.add(RecordName(id) + ": " + field.label + " holds " + std::to_string(length) +
               " characters, more than its " + std::to_string(capacity) + " (they are read cut)");
  }
}

}  // namespace

void ProblemList::appendTo(std::vector<std::string>& problems) const {
  problems.insert(problems.end(), lines_.begin(), lines_.end());
  // With 23 problems, 20 are listed and this line says "... and 3 more".
  if (count_ > kProblemsOfAKind) {
    problems.push_back("... and " + std::to_string(count_ - kProblemsOfAKind) + " more " + kind_);
  }
}

// Values that do not fit set neither damage flag; they only add lines.
void CheckFindings::fill(FileCheckReport& report) const {
  report.readable = true;
  report.recordsDamaged = records.any();
  report.keysDamaged = keys.any();
  records.appendTo(report.problems);
  keys.appendTo(report.problems);
  values.appendTo(report.problems);
}

void CheckFormat(const FileState& state, CheckFindings& findings) {
  // Filed under keys, so an earlier format alone sets keysDamaged.
  if (state.formatVersion < kFormatVersion) findings.keys.add(EarlierFormatText());
}

void CheckEveryRecord(FileState& state, Connection& db, FileCheckReport& report, CheckFindings& findings) {
  const RecordLayout& layout = state.file->layout();
  const auto& declared = state.decl.keys;
  const bool currentKeys = state.formatVersion >= kFormatVersion;
  const int scanned = ForEachRecord(state, db, false, [&](Row& row, const Statement& statement) {
    ++report.records;
    if (row.id < 1) findings.keys.add(RecordName(row.id) + ": numbered below 1 (a rebuild numbers it anew)");
    if (std::string problem = StoredVersionProblem(statement, 1); !problem.empty())
      findings.keys.add(RecordName(row.id) + ": " + problem + " (a rebuild sets it to 1)");
    for (int n = 1; n <= layout.fieldCount(); ++n) {
      // Fields count from 1: with the first field in column 4, field 3 is read from column 6.
      CheckStoredValue(statement, state.schema.firstFieldColumn() + n - 1, layout.field(n), row.id, findings.values);
    }
    // Keys of an earlier format are in its collation: the upgrade remakes every one.
    for (std::size_t k = 0; currentKeys && k < state.schema.keys.size(); ++k) {
      // The index k has to mean the same key in the schema, the row and the declaration, which
      // gives the label.
      if (EncodeKey(state.schema.keys[k], layout, row.record.data(), row.id) != row.keys[k]) {
        findings.keys.add(RecordName(row.id) + ": its " + declared[k].label + " value does not match its fields");
      }
    }
    return true;
  });
  // Findings made before the stop are kept, and report.records then holds only the records
  // reached.
  if (scanned < 0) findings.records.add("reading the records stopped: " + FILEERRORMSG());
}

}  // namespace qor::storage

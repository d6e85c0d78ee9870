#include "platform/storage/file_check.h"

#include <sys/stat.h>

#include <set>

#include "platform/core/error_state.h"
#include "platform/core/text.h"
#include "platform/storage/file_health.h"
#include "platform/storage/file_impl.h"
#include "platform/storage/key_codec.h"
#include "platform/storage/record_codec.h"
#include "platform/storage/sqlite_guard.h"

namespace qor {
namespace {

using storage::FileState;

constexpr std::size_t kProblemsOfAKind = 20;

// Problems of one kind, listed up to kProblemsOfAKind and counted beyond.
class ProblemList {
 public:
  explicit ProblemList(std::string kind) : kind_(std::move(kind)) {}
  void add(std::string problem) {
    if (count_++ < kProblemsOfAKind) lines_.push_back(std::move(problem));
  }
  bool any() const { return count_ > 0; }
  void appendTo(std::vector<std::string>& problems) const {
    problems.insert(problems.end(), lines_.begin(), lines_.end());
    if (count_ > kProblemsOfAKind) {
      problems.push_back("... and " + std::to_string(count_ - kProblemsOfAKind) + " more " + kind_);
    }
  }

 private:
  std::string kind_;
  std::vector<std::string> lines_;
  std::size_t count_ = 0;
};

std::string RecordName(std::int64_t id) { return "record " + std::to_string(id); }

// SQLite's integrity check, its lines sorted into damaged keys and damaged records.
void RunIntegrityCheck(sqlite3* db, ProblemList& keys, ProblemList& records) {
  sqlite3_stmt* check = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check(100)", -1, &check, nullptr) != SQLITE_OK) {
    records.add(std::string("the integrity check cannot run: ") + sqlite3_errmsg(db));
    sqlite3_finalize(check);
    return;
  }
  int rc;
  while ((rc = sqlite3_step(check)) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    const std::string line = text ? text : "";
    if (line == "ok") break;
    // "row 5 missing from index ...", "wrong # of entries in index ...", "non-unique entry in index ..."
    if (line.find("index") != std::string::npos) {
      keys.add("integrity check: " + line);
    } else {
      records.add("integrity check: " + line);
    }
  }
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    records.add(std::string("integrity check stopped: ") + sqlite3_errmsg(db));
  }
  sqlite3_finalize(check);
}

// One stored value against its field: what does not fit the field (record_codec.h) and,
// for texts, the length.
void CheckStoredValue(sqlite3_stmt* row, int column, const FieldDecl& field, std::int64_t id, ProblemList& values) {
  if (std::string problem = storage::StoredValueProblem(row, column, field.type); !problem.empty()) {
    values.add(RecordName(id) + ": " + field.label + " " + problem + " (read as " +
               (IsInlineText(field.type) ? "blank)" : field.type == FieldType::Date ? "no date)" : "0)"));
    return;
  }
  const int type = sqlite3_column_type(row, column);
  if (type == SQLITE_NULL || !IsInlineText(field.type)) return;
  if (type != SQLITE_TEXT) {
    values.add(RecordName(id) + ": " + field.label + " holds a number where a text belongs");
    return;
  }
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
  const std::string single = Utf8ToCp1252(std::string_view(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(row, column))));
  const std::size_t length = TrimRight(single).size();
  const std::uint32_t capacity = storage::TextCapacity(field.type, field.size);
  if (length > capacity) {
    values.add(RecordName(id) + ": " + field.label + " holds " + std::to_string(length) +
               " characters, more than its " + std::to_string(capacity) + " (they are read cut)");
  }
}

// Every record: its stored values and its key values against those its fields give.
void ScanRecords(FileState& state, FileCheckReport& report, ProblemList& keys, ProblemList& values,
                 ProblemList& records) {
  const RecordLayout& layout = state.file->layout();
  const auto& declared = state.file->declaration().keys;
  sqlite3_stmt* scan = nullptr;
  const std::string sql = state.dataSqlNoMemo + " ORDER BY kvd_id";
  if (sqlite3_prepare_v2(state.db.handle(), sql.c_str(), -1, &scan, nullptr) != SQLITE_OK) {
    records.add(std::string("the records cannot be read: ") + sqlite3_errmsg(state.db.handle()));
    sqlite3_finalize(scan);
    return;
  }
  storage::Row row;
  int rc;
  while ((rc = sqlite3_step(scan)) == SQLITE_ROW) {
    ++report.records;
    // The stored kinds are looked at before reading converts any of them.
    const std::int64_t id = sqlite3_column_int64(scan, 0);
    for (int n = 1; n <= layout.fieldCount(); ++n) {
      CheckStoredValue(scan, state.schema.firstFieldColumn() + n - 1, layout.field(n), id, values);
    }
    storage::ReadRow(state, scan, false, row);
    for (std::size_t k = 0; k < state.schema.keys.size(); ++k) {
      if (storage::EncodeKey(state.schema.keys[k], layout, row.record.data(), row.id) != row.keys[k]) {
        keys.add(RecordName(row.id) + ": its " + declared[k].label + " value does not match its fields");
      }
    }
  }
  if (rc != SQLITE_DONE) records.add(std::string("reading the records stopped: ") + sqlite3_errmsg(state.db.handle()));
  sqlite3_finalize(scan);
}

}  // namespace

FileCheckReport FILE_CHECK(File& file) {
  FileCheckReport report;
  FileState& state = storage::StateOf(file);
  if (!storage::EnsureBound(state) || !storage::EnsureClosed(state, "checking it")) return report;
  struct stat info {};
  if (!storage::CheckBeforeUse(state, false, info) || !storage::OpenOwnConnection(state, true)) return report;
  storage::Database& db = state.db;

  ProblemList records("problems with records"), keys("problems with keys"), values("values that do not fit");
  std::vector<storage::SchemaProblem> schema;
  std::string failure;
  if (!storage::CheckSchema(db.handle(), state.schema, schema, failure)) records.add("the schema cannot be read: " + failure);
  for (auto& problem : schema) (problem.repairable ? keys : records).add(std::move(problem.text));
  RunIntegrityCheck(db.handle(), keys, records);
  ScanRecords(state, report, keys, values, records);
  db.close();

  report.readable = true;
  report.recordsDamaged = records.any();
  report.keysDamaged = keys.any();
  records.appendTo(report.problems);
  keys.appendTo(report.problems);
  values.appendTo(report.problems);
  ClearError();
  return report;
}

}  // namespace qor

namespace qor {

std::vector<int> FILE_UNFIT_FIELDS(File& file) {
  const FileState& state = storage::StateOf(file);
  if (!state.open || !state.hasCurrent) return {};
  return state.currentUnfit;
}

std::string FILE_UNFIT_REASON(File& file, int n) {
  FileState& state = storage::StateOf(file);
  const RecordLayout& layout = file.layout();
  if (!state.open || !state.hasCurrent || n < 1 || n > layout.fieldCount()) return {};
  storage::StatementUse read(state.conn().statement(state.byIdSqlNoMemo));
  if (!read) return {};
  read.bindInt(1, state.currentId);
  if (read.step() != SQLITE_ROW) return {};
  return storage::StoredValueProblem(read.get(), state.schema.firstFieldColumn() + n - 1, layout.field(n).type);
}

}  // namespace qor

/*
 * Answers questions about what a file has stored: a closed file is checked whole by its engine, an
 * open one tells its format and which values of the current record did not fit.
 */
#include "platform/storage/file_check.h"

#include "platform/core/error_state.h"
#include "platform/storage/file_format.h"
#include "platform/storage/file_impl.h"
#include "platform/storage/record_codec.h"

namespace qor {

FileCheckReport FILE_CHECK(File& file) {
  FileCheckReport report;
  storage::FileState& state = storage::StateOf(file);
  if (!storage::EnsureEngine(state) || !storage::EnsureClosed(state, "checking it")) return report;
  // The engine may have filled part of the report before failing, so a fresh, unreadable one is
  // returned and the error is left standing.
  if (!state.engine->check(state, report)) return FileCheckReport{};
  ClearError();
  return report;
}

std::string FILE_FORMAT(File& file) {
  const storage::FileState& state = storage::StateOf(file);
  if (!state.open) return {};
  const std::string version = std::to_string(state.formatVersion);
  return state.formatVersion < storage::kFormatVersion ? version + ", " + storage::EarlierFormatText() : version;
}

std::vector<int> FILE_UNFIT_FIELDS(File& file) {
  const storage::FileState& state = storage::StateOf(file);
  if (!state.open || !state.hasCurrent) return {};
  return state.currentUnfit;
}

// Reads the row again by its id, because the buffer no longer shows the stored value. If the first
// field is in column 3, field 2 is in column 4.
std::string FILE_UNFIT_REASON(File& file, int n) {
  storage::FileState& state = storage::StateOf(file);
  const RecordLayout& layout = file.layout();
  if (!state.open || !state.hasCurrent || n < 1 || n > layout.fieldCount()) return {};
  storage::StatementUse read(state.conn().statement(state.byIdSqlNoMemo));
  if (!read) return {};
  read.bindInt(1, state.currentId);
  if (read.step() != storage::Step::Row) return {};
  return storage::StoredValueProblem(*read.get(), state.schema.firstFieldColumn() + n - 1, layout.field(n).type);
}

}  // namespace qor

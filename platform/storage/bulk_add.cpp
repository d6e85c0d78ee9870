#include "platform/storage/bulk_add.h"

#include <string>

#include "platform/storage/file_impl.h"

namespace qor::storage {
namespace {

// The page cache while an index is made (KiB). SQLite sorts the index's values in runs
// as large as its page cache and merges them: with the large cache of a transaction the
// sort took twice as long as with this one (measured on a million records).
constexpr int kIndexBuildCacheKiB = 8000;

}  // namespace

bool PrepareBulkAdd(FileState& state) {
  if (!state.bulkAdd || !state.inTransaction || state.bulkKeys != BulkKeys::Undecided) return true;
  state.bulkKeys = BulkKeys::Live;
  if (state.connection != &state.db) return true;
  {
    StatementUse any(state.db.statement("SELECT 1 FROM records LIMIT 1"));
    if (!any) {
      SetSqliteError(state, state.db.lastCode());
      return false;
    }
    const int rc = any.step();
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) {
      SetSqliteError(state, state.db.fail(rc));
      return false;
    }
  }
  for (const KeyShape& key : state.schema.keys) {
    if (!key.withRecordNumber) continue;
    if (state.db.exec("DROP INDEX " + Quoted(key.index)) != SQLITE_OK) {
      SetSqliteError(state, state.db.lastCode());
      return false;
    }
    state.bulkKeys = BulkKeys::Deferred;
  }
  return true;
}

bool RestoreDeferredKeys(FileState& state) {
  if (state.bulkKeys != BulkKeys::Deferred) return true;
  std::string cache;
  {
    StatementUse size(state.db.statement("PRAGMA main.cache_size"));
    if (size && size.step() == SQLITE_ROW) cache = std::to_string(size.columnInt(0));
  }
  state.db.exec("PRAGMA main.cache_size = " + std::to_string(-kIndexBuildCacheKiB));
  const std::vector<std::string> statements = state.schema.indexStatements();
  bool made = true;
  for (std::size_t k = 0; k < state.schema.keys.size() && made; ++k) {
    if (!state.schema.keys[k].withRecordNumber) continue;
    if (state.db.exec(statements[k]) != SQLITE_OK) {
      SetSqliteError(state, state.db.lastCode());
      made = false;
    }
  }
  if (!cache.empty()) state.db.exec("PRAGMA main.cache_size = " + cache);
  if (made) state.bulkKeys = BulkKeys::Live;
  return made;
}

void EndBulkAdd(FileState& state) { state.bulkKeys = BulkKeys::Undecided; }

}  // namespace qor::storage

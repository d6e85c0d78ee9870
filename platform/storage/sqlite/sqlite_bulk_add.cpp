// The SQLite engine's part of adding in bulk (bulk_add.h): the indexes of keys that allow
// duplicates, and the search index, are dropped inside the transaction, so that a rollback
// brings them back, and made once, from every record, before the commit.
#include <string>

#include "platform/storage/file_impl.h"
#include "platform/storage/sqlite/sqlite_engine.h"
#include "platform/storage/sqlite/sqlite_search.h"

namespace qor::storage {

namespace {

// The page cache while an index is made (KiB). SQLite sorts the index's values in runs
// as large as its page cache and merges them: with the large cache of a transaction the
// sort took twice as long as with this one (measured on a million records).
constexpr int kIndexBuildCacheKiB = 8000;

}  // namespace

bool SqliteEngine::prepareBulkAdd(FileState& state) {
  {
    StatementUse any(db_.statement("SELECT 1 FROM records LIMIT 1"));
    const Step step = any ? any.step() : Step::Failed;
    if (step == Step::Row) return true;
    if (step == Step::Failed) {
      SetConnectionError(state, db_);
      return false;
    }
  }
  for (const KeyShape& key : state.schema.keys) {
    if (!key.withRecordNumber) continue;
    if (!db_.exec("DROP INDEX " + Quoted(key.index))) {
      SetConnectionError(state, db_);
      return false;
    }
    state.bulkKeys = BulkKeys::Deferred;
  }
  // The search index too is made once, from every record, at the end.
  if (!state.schema.searchFields.empty()) state.bulkKeys = BulkKeys::Deferred;
  return true;
}

bool SqliteEngine::restoreDeferredKeys(FileState& state) {
  std::string cache;
  {
    StatementUse size(db_.statement("PRAGMA main.cache_size"));
    if (size && size.step() == Step::Row) cache = std::to_string(size.columnInt(0));
  }
  db_.exec("PRAGMA main.cache_size = " + std::to_string(-kIndexBuildCacheKiB));
  const std::vector<std::string> statements = state.schema.indexStatements();
  bool made = true;
  for (std::size_t k = 0; k < state.schema.keys.size() && made; ++k) {
    if (!state.schema.keys[k].withRecordNumber) continue;
    if (!db_.exec(statements[k])) {
      SetConnectionError(state, db_);
      made = false;
    }
  }
  for (std::size_t i = 0; i < state.schema.searchFields.size() && made; ++i) {
    if (!RefillSearchTable(db_, state.schema, state.schema.searchFields[i])) {
      SetConnectionError(state, db_);
      made = false;
    }
  }
  if (!cache.empty()) db_.exec("PRAGMA main.cache_size = " + cache);
  return made;
}

}  // namespace qor::storage

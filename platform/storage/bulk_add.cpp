/*
 * Keeps the bulk-add decision in bulkKeys: the first add settles it, a restore acts only on
 * Deferred, and the transaction's end resets it.
 */
#include "platform/storage/bulk_add.h"

#include "platform/storage/file_impl.h"

namespace qor::storage {

bool PrepareBulkAdd(FileState& state) {
  if (!state.bulkAdd || !state.inTransaction || state.bulkKeys != BulkKeys::Undecided) return true;
  // Set before the connection test, so later adds return at once.
  state.bulkKeys = BulkKeys::Live;
  if (state.connection != &state.own()) return true;
  return state.engine->prepareBulkAdd(state);
}

bool RestoreDeferredKeys(FileState& state) {
  if (state.bulkKeys != BulkKeys::Deferred) return true;
  if (!state.engine->restoreDeferredKeys(state)) return false;
  state.bulkKeys = BulkKeys::Live;
  return true;
}

void EndBulkAdd(FileState& state) { state.bulkKeys = BulkKeys::Undecided; }

}  // namespace qor::storage

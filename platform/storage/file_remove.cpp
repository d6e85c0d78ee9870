/*
 * Removes a keyed file, tells whether it exists and measures it, leaving the work itself to the
 * engine. Removal insists on a closed file; the two questions do not. The error state is cleared
 * only on success, so an error set on the way stays for the caller.
 */
#include "platform/storage/file_remove.h"

#include "platform/core/error_state.h"
#include "platform/storage/file_impl.h"

namespace qor {

void FILE_REMOVE(File& file) {
  storage::FileState& state = storage::StateOf(file);
  if (!storage::EnsureEngine(state) || !storage::EnsureClosed(state, "removing it")) return;
  if (state.engine->remove(state)) ClearError();
}

void FILE_REMOVE_UNCHANGED(File& file, const FileIdentity& made) {
  storage::FileState& state = storage::StateOf(file);
  if (!storage::EnsureEngine(state) || !storage::EnsureClosed(state, "removing it")) return;
  if (state.engine->removeUnchanged(state, made)) ClearError();
}

bool FILE_EXISTS(File& file) {
  storage::FileState& state = storage::StateOf(file);
  if (!storage::EnsureEngine(state)) return false;
  // An open file is known to exist, so the engine is not asked.
  if (state.open) {
    ClearError();
    return true;
  }
  bool found = false;
  if (state.engine->exists(state, found)) ClearError();
  return found;
}

std::int64_t FILE_BYTES(File& file) {
  storage::FileState& state = storage::StateOf(file);
  if (!storage::EnsureEngine(state)) return -1;
  const std::int64_t bytes = state.engine->storedBytes(state);
  if (bytes >= 0) ClearError();
  return bytes;
}

}  // namespace qor

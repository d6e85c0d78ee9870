/*
 * Lists the fields the search index of an open file covers, and has the engine add or drop a
 * field's index while the file is closed.
 */
#include "platform/storage/file_search.h"

#include "platform/core/error_state.h"
#include "platform/storage/file_impl.h"
#include "platform/storage/search_index.h"

namespace qor {

std::vector<int> FILE_SEARCH_FIELDS(File& file) {
  storage::FileState& state = storage::StateOf(file);
  if (!storage::EnsureOpen(state)) return {};
  ClearError();
  return state.schema.searchFields;
}

void FILE_SET_SEARCH(File& file, int field, bool on) {
  storage::FileState& state = storage::StateOf(file);
  if (!storage::EnsureEngine(state) || !storage::EnsureClosed(state, "changing its search index")) return;
  if (!storage::IsSearchableField(file.layout(), field)) {
    // The range is tested before the label is looked up, so a number outside it is named as "field
    // 99" in the message.
    const bool exists = field >= 1 && field <= file.layout().fieldCount();
    storage::SetDriverError("field", (exists ? file.layout().field(field).label : "field " + std::to_string(field)) +
                                         " is not a text field: it cannot be searched");
    return;
  }
  if (state.engine->setSearch(state, field, on)) ClearError();
}

}  // namespace qor

// Walking the rows of a framework registry without disturbing its record buffer.
//
// A registry walk calls out to the registered objects, and those may walk the same
// registry again (a browse list's event asks the window for a refresh, which walks every
// browse list). Reading stored rows instead of fetching into the buffer keeps the walks
// independent and leaves the runtime's error code alone.
#pragma once

#include "platform/core/queue.h"

namespace quillet {

// Calls `visit(entry)` for each row of `queue` (may be null) from first to last, the
// row read as `Entry`. Rows added during the walk are visited; the count is read anew
// for every step.
template <typename Entry, typename Visit>
void ForEachRow(const qor::Queue* queue, Visit&& visit) {
  if (queue == nullptr) return;
  for (int position = 1; position <= queue->records(); ++position) {
    const Entry entry = *static_cast<const Entry*>(queue->row(position));
    visit(entry);
  }
}

}  // namespace quillet

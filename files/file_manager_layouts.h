// The layouts of the file manager's queues and the runtime property helpers its
// operations share. Internal to the files library.
#pragma once

#include <string>
#include <string_view>

#include "files/file_manager_types.h"
#include "platform/core/queue.h"
#include "platform/core/record_layout.h"

namespace quillet::detail {

const qor::RecordLayout& UsageLayout();      // INFO, keyed by ID (field 1)
const qor::RecordLayout& KeyEntryLayout();   // KEYS
const qor::RecordLayout& ComponentLayout();  // a key's FIELDS
const qor::RecordLayout& CopyLayout();       // BUFFERS, keyed by ID (field 1)
const qor::RecordLayout& StateLayout();      // SAVED, keyed by ID (field 2)

inline const qor::QueueKey kUsageById{1};
inline const qor::QueueKey kCopyById{1};
inline const qor::QueueKey kStateById{2};

// A property value read as a whole number (0 when it is not one).
long long PropertyNumber(std::string_view value);
// A flag property: true for a non-zero number.
inline bool PropertyFlag(std::string_view value) { return PropertyNumber(value) != 0; }

}  // namespace quillet::detail

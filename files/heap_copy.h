// Heap copies of texts as the file manager keeps them (key terms, buffer copies): the
// bytes up to the last non-blank one, at least one byte, owned by whoever made them.
#pragma once

#include <string_view>

#include "platform/core/field_types.h"

namespace quillet {

// A heap copy of `text` without its trailing blanks; an empty or all-blank text gives
// one blank. The caller frees it with FreeHeapCopy.
qor::TextRef HeapCopyTrimmed(std::string_view text);

// Frees a copy made by HeapCopyTrimmed and leaves the reference empty; an empty
// reference is left as it is.
void FreeHeapCopy(qor::TextRef& text);

}  // namespace quillet

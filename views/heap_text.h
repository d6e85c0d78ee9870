// Exact-length heap copies of texts, as sort orders and named filters keep their order
// and filter expressions.
//
// A heap text is a qor::TextRef whose bytes were allocated by MakeHeapText; its owner
// releases it with FreeHeapText. Both are safe from any thread for distinct texts.
#pragma once

#include <string_view>

#include "platform/core/field_types.h"

namespace quillet {

// A heap copy of `text` without its trailing blanks, exactly that long. An empty (or
// all-blank) text gives one byte holding a blank, so the copy is never empty: a
// reference made here always has a start and a length of at least 1. Never fails short
// of the allocator throwing.
qor::TextRef MakeHeapText(std::string_view text);

// Releases a text made by MakeHeapText and leaves the reference empty (null start,
// length 0). An empty reference is left as it is.
void FreeHeapText(qor::TextRef& text);

}  // namespace quillet

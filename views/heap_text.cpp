/*
 * Copies texts into arrays from new[] and releases them with delete[]; the copies carry no
 * terminator, so only the length bounds them.
 */
#include "views/heap_text.h"

#include <cstring>

#include "platform/core/text.h"

namespace quillet {

qor::TextRef MakeHeapText(std::string_view text) {
  const std::string_view trimmed = qor::TrimRight(text);
  const std::size_t length = trimmed.empty() ? 1 : trimmed.size();
  char* bytes = new char[length];
  if (trimmed.empty()) {
    bytes[0] = ' ';
  } else {
    std::memcpy(bytes, trimmed.data(), length);
  }
  return qor::TextRef{bytes, static_cast<std::uint32_t>(length)};
}

void FreeHeapText(qor::TextRef& text) {
  delete[] text.start;
  // Clearing the reference makes a repeated call harmless, because delete[] accepts null.
  text = qor::TextRef{};
}

}  // namespace quillet

/*
 * Copies carry no terminating zero, so readers must go by the stored length.
 */
#include "files/heap_copy.h"

#include <cstring>

#include "platform/core/text.h"

namespace quillet {

qor::TextRef HeapCopyTrimmed(std::string_view text) {
  // "ab" followed by two blanks gives 2 bytes, three blanks give 1.
  std::string_view kept = qor::TrimRight(text);
  if (kept.empty()) kept = " ";
  char* bytes = new char[kept.size()];
  std::memcpy(bytes, kept.data(), kept.size());
  return qor::TextRef{bytes, static_cast<std::uint32_t>(kept.size())};
}

void FreeHeapCopy(qor::TextRef& text) {
  delete[] text.start;
  text = qor::TextRef{};
}

}  // namespace quillet

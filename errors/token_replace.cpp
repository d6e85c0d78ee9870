/*
 * Edits the caller's string in place, one search and one replacement at a time.
 */
#include "errors/token_replace.h"

namespace quillet {

void ReplaceEvery(std::string& text, std::string_view token, std::string_view value, std::size_t limit) {
  if (token.empty()) return;
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t at = text.find(token, from);
    if (at == std::string::npos) return;
    text.replace(at, token.size(), value);
    if (text.size() > limit) text.resize(limit);
    // After a cut this can lie past the end, which stops the loop.
    from = at + value.size();
  }
}

}  // namespace quillet

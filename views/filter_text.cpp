/*
 * Builds a filter literal in one pass over the text's characters.
 */
#include "views/filter_text.h"

#include <algorithm>

namespace quillet {

std::string QuoteFilterText(std::string_view text) {
  std::string quoted;
  // Room for the two outer quotes and one extra per inner quote: O'Brien takes 7 + 2 + 1 = 10.
  quoted.reserve(text.size() + 2 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\'')));
  quoted += '\'';
  for (const char c : text) {
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  quoted += '\'';
  return quoted;
}

}  // namespace quillet

// Token replacement for the error manager's message expansion.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillet {

// Replaces every occurrence of `token` in `text` by `value`, leftmost first and
// case-sensitively, keeping at most `limit` characters after each replacement. The search
// resumes after the inserted value, so a value that contains the token is inserted once
// and never replaced again. An empty token changes nothing.
void ReplaceEvery(std::string& text, std::string_view token, std::string_view value, std::size_t limit);

}  // namespace quillet

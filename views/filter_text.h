// Fragments of the runtime's view-filter texts that more than one part of the framework
// writes: text literals, and the mark of a term compared without regard to case.
//
// Both functions are pure and safe from any thread.
#pragma once

#include <string>
#include <string_view>

namespace quillet {

// `text` as a single-quoted literal with every single quote doubled: O'Brien gives
// 'O''Brien'. Whatever the text holds, the literal is one value of the filter.
std::string QuoteFilterText(std::string_view text);

// True when `term` compares without regard to case: it contains "UPPER(".
inline bool NamesUpperCase(std::string_view term) { return term.find("UPPER(") != std::string_view::npos; }

}  // namespace quillet

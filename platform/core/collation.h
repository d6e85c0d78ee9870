// The order of texts that ignores case, as readers of names expect it: every letter in
// upper case without its accent, so that accented letters sort with their base letters
// (Á with A, Ö and Ø with O, Ç with C), and the letters written as two in upper case
// without accents as two (ß as SS, Æ as AE, Œ as OE, Þ as TH). Keys that ignore case
// order by it (the exact text breaks ties), and so do the locator and the scroll thumb's
// letters: this is the one place that says how.
// Texts are Windows-1252; characters that are not letters stay as they are. The folding
// is idempotent (a folded text folds to itself). Pure and safe from any thread.
#pragma once

#include <string>
#include <string_view>

namespace qor {

// The folded form of one character: one or two characters.
std::string_view SortFoldOf(unsigned char c);
// The folded form of a text, character by character.
std::string SortFold(std::string_view text);
// The first character of the folded form of `c` (what the locator compares).
unsigned char SortInitial(unsigned char c);

}  // namespace qor

/*
 * Folds Windows-1252 characters to unaccented upper case through a table of 256 entries. The table
 * is built on first use from UpperChar and then the exceptions in kFoldings. SortFoldOf looks up
 * one character, and both SortFold and SortInitial go through it, so they cannot disagree.
 */
#include "platform/core/collation.h"

#include <array>

#include "platform/core/text.h"

namespace qor {
namespace {

// The letters whose folded form is not their upper-case form: Windows-1252 code and fold.
struct Folding {
  unsigned char from, to;
  const char* fold;
};
constexpr Folding kFoldings[] = {
    {0x8A, 0x8A, "S"}, {0x9A, 0x9A, "S"},  {0x8C, 0x8C, "OE"}, {0x9C, 0x9C, "OE"}, {0x8E, 0x8E, "Z"},
    {0x9E, 0x9E, "Z"}, {0x9F, 0x9F, "Y"},  {0xC0, 0xC5, "A"},  {0xC6, 0xC6, "AE"}, {0xC7, 0xC7, "C"},
    {0xC8, 0xCB, "E"}, {0xCC, 0xCF, "I"},  {0xD0, 0xD0, "D"},  {0xD1, 0xD1, "N"},  {0xD2, 0xD6, "O"},
    {0xD8, 0xD8, "O"}, {0xD9, 0xDC, "U"},  {0xDD, 0xDD, "Y"},  {0xDE, 0xDE, "TH"}, {0xDF, 0xDF, "SS"},
    {0xE0, 0xE5, "A"}, {0xE6, 0xE6, "AE"}, {0xE7, 0xE7, "C"},  {0xE8, 0xEB, "E"},  {0xEC, 0xEF, "I"},
    {0xF0, 0xF0, "D"}, {0xF1, 0xF1, "N"},  {0xF2, 0xF6, "O"},  {0xF8, 0xF8, "O"},  {0xF9, 0xFC, "U"},
    {0xFD, 0xFD, "Y"}, {0xFE, 0xFE, "TH"}, {0xFF, 0xFF, "Y"},
};

// Every character's folded form, made once: its text and length.
struct FoldTable {
  // Two bytes per character: the fold of c starts at c * 2, so 0xC6 (198) has its "AE" at 396 and
  // 397. No terminator is stored; length tells how many bytes count.
  std::array<char, std::size_t{256} * 2> text{};
  std::array<unsigned char, 256> length{};
  FoldTable() {
    for (int c = 0; c < 256; ++c) {
      text[static_cast<std::size_t>(c) * 2] = static_cast<char>(UpperChar(static_cast<unsigned char>(c)));
      length[static_cast<std::size_t>(c)] = 1;
    }
    // Must follow the upper-case pass, whose entries it overwrites.
    for (const Folding& folding : kFoldings) {
      // An int counter, since an unsigned char would wrap after 0xFF and never pass a range ending
      // there.
      for (int c = folding.from; c <= folding.to; ++c) {
        const std::string_view fold(folding.fold);
        for (std::size_t i = 0; i < fold.size(); ++i) text[static_cast<std::size_t>(c) * 2 + i] = fold[i];
        length[static_cast<std::size_t>(c)] = static_cast<unsigned char>(fold.size());
      }
    }
  }
};

const FoldTable& Table() {
  static const FoldTable table;
  return table;
}

}  // namespace

std::string_view SortFoldOf(unsigned char c) {
  const FoldTable& table = Table();
  // The view points into the static table, so it does not depend on the caller's data.
  return {table.text.data() + static_cast<std::size_t>(c) * 2, table.length[c]};
}

std::string SortFold(std::string_view text) {
  std::string out;
  // Only a first guess: two-letter folds make the result longer than the text.
  out.reserve(text.size());
  for (const char c : text) out += SortFoldOf(static_cast<unsigned char>(c));
  return out;
}

unsigned char SortInitial(unsigned char c) { return static_cast<unsigned char>(SortFoldOf(c)[0]); }

}  // namespace qor

// The folding by which keys that ignore case order texts: accented letters as their base
// letters in upper case, the letters written as two as two, everything else unchanged.
#include "platform/core/collation.h"

#include <gtest/gtest.h>

#include "platform/core/text.h"

namespace qor {
namespace {

TEST(Collation, FoldsLettersToTheirBaseLettersInUpperCase) {
  const struct {
    const char* utf8;
    const char* folded;
  } cases[] = {
      {"Álvarez", "ALVAREZ"}, {"öberg", "OBERG"}, {"Ørsted", "ORSTED"},
      {"Straße", "STRASSE"},  {"Ærø", "AERO"},    {"Œuvre", "OEUVRE"},
      {"Þór", "THOR"},        {"Ça", "CA"},       {"Ñúñez", "NUNEZ"},
      {"Šťž", "S?Z"},         {"ÿŸ", "YY"},       {"O'Brien-2", "O'BRIEN-2"},
      {"×÷£µ", "×÷£µ"},       {"", ""},
  };
  for (const auto& c : cases) {
    const std::string text = Utf8ToCp1252(c.utf8);
    EXPECT_EQ(Cp1252ToUtf8(SortFold(text)), c.folded) << c.utf8;
    EXPECT_EQ(SortFold(SortFold(text)), SortFold(text)) << c.utf8;  // folding twice changes nothing
  }
  EXPECT_EQ(SortInitial(0xC1), 'A');  // Á
  EXPECT_EQ(SortInitial(0xDF), 'S');  // ß
  EXPECT_EQ(SortInitial('q'), 'Q');
}

}  // namespace
}  // namespace qor

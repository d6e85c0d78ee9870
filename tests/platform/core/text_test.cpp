/*
 * Pins down the helpers for Windows-1252 text: conversion to and from UTF-8, case mapping, and
 * storing, trimming and comparing texts in fixed-size fields. Outside the conversion each
 * character is one byte, so sizes count both. Many checks run in both directions, from one form to
 * the other and back or with the two sides swapped.
 */
#include "platform/core/text.h"

#include <gtest/gtest.h>

#include <string>

namespace qor {
namespace {

TEST(Cp1252, EveryByteSurvivesTheRoundTripThroughUtf8) {
  std::string all;
  // All 256 values go in, the zero byte included, so a conversion that stopped at a zero would
  // fail.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string utf8 = Cp1252ToUtf8(all);
  // Starts at a wrong value, so the 0 expected below has to be written by the call.
  std::size_t replaced = 99;
  EXPECT_EQ(Utf8ToCp1252(utf8, &replaced), all);
  EXPECT_EQ(replaced, 0u);
}

struct CodePointCase {
  unsigned char byte;
  const char* utf8;
};

TEST(Cp1252, BytesMapToTheirUnicodeCharacters) {
  // Windows-1252 assigns no character to 0x81, 0x8D, 0x8F, 0x90 and 0x9D. They map to the control
  // code of the same value, which is what lets each byte survive a round trip.
  const CodePointCase cases[] = {
      {0x41, "A"},      {0x80, "\u20AC"}, {0x81, "\u0081"}, {0x8A, "\u0160"}, {0x8D, "\u008D"},
      {0x8F, "\u008F"}, {0x90, "\u0090"}, {0x9D, "\u009D"}, {0x9F, "\u0178"}, {0x99, "\u2122"},
      {0xA0, "\u00A0"}, {0xE9, "\u00E9"}, {0xFF, "\u00FF"},
  };
  for (const auto& c : cases) {
    const std::string byte(1, static_cast<char>(c.byte));
    EXPECT_EQ(Cp1252ToUtf8(byte), c.utf8) << "byte " << int(c.byte);
  }
}

TEST(Cp1252, CharactersOutsideTheSetAndBrokenUtf8BecomeQuestionMarks) {
  struct Case {
    std::string utf8;
    std::string expected;
    std::size_t replaced;
  };
  // Each question mark counts once. 0xC0 cannot begin a valid sequence, so it and the byte after
  // it are replaced separately, while E2 82 is a proper beginning of the euro sign and is replaced
  // as one.
  const Case cases[] = {
      {"caf\u00E9", "caf\xE9", 0},
      {"\u4E2D!", "?!", 1},             // no Windows-1252 form
      {"\u0080", "?", 1},               // 0x80 is the euro sign, U+0080 has no byte
      {"\xC3", "?", 1},                 // cut short at the end
      {"\xC3(", "?(", 1},               // continuation missing
      {"\xC0\x80", "??", 2},            // overlong
      {"\xED\xA0\x80", "???", 3},       // a surrogate
      {"\xF4\x90\x80\x80", "????", 4},  // beyond U+10FFFF
      {"\xE2\x82", "?", 1},             // a truncated euro sign is one broken character
      {"\xF0\x9F\x98\x80x", "?x", 1},   // a valid character outside the set
  };
  for (const auto& c : cases) {
    std::size_t replaced = 0;
    EXPECT_EQ(Utf8ToCp1252(c.utf8, &replaced), c.expected) << c.utf8;
    EXPECT_EQ(replaced, c.replaced) << c.utf8;
  }
}

TEST(CaseMapping, AccentedLettersMapBothWays) {
  struct Pair {
    unsigned char lower, upper;
  };
  // Most pairs lie 0x20 apart, as 0xE9 and 0xC9 do, but those below 0xA0 lie 0x10 apart, as 0x9A
  // and 0x8A do. One offset cannot serve for both.
  const Pair pairs[] = {{'a', 'A'},   {'z', 'Z'},   {0xE9, 0xC9}, {0xE0, 0xC0}, {0xFE, 0xDE},
                        {0xF8, 0xD8}, {0xF6, 0xD6}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E}};
  for (const auto& p : pairs) {
    EXPECT_EQ(UpperChar(p.lower), p.upper) << int(p.lower);
    EXPECT_EQ(LowerChar(p.upper), p.lower) << int(p.upper);
    EXPECT_TRUE(IsLowerChar(p.lower) && !IsUpperChar(p.lower)) << int(p.lower);
    EXPECT_TRUE(IsUpperChar(p.upper) && !IsLowerChar(p.upper)) << int(p.upper);
  }
  // Subtracting 0x20 from 0xFF would give 0xDF, which is ß, so this pair needs a rule of its own.
  EXPECT_EQ(UpperChar(0xFF), 0x9F);  // ÿ -> Ÿ
  EXPECT_EQ(LowerChar(0x9F), 0xFF);
  EXPECT_EQ(UpperChar(0xDF), 0xDF);  // ß stays
  EXPECT_TRUE(IsLowerChar(0xDF));
}

TEST(CaseMapping, NonLettersAreLeftAloneAndAreNotLetters) {
  // The list holds the neighbours of the ASCII letter ranges. It also holds 0xD7 and 0xF7, the
  // multiplication and division signs, which sit among the accented letters 0x20 apart, so a plain
  // range test would turn one into the other.
  const unsigned char others[] = {'0', '9', ' ', '@', '[', '`', '{', 0xD7, 0xF7, 0x80, 0x83, 0xA0, 0xB5, 0xBF};
  for (unsigned char c : others) {
    EXPECT_EQ(UpperChar(c), c) << int(c);
    EXPECT_EQ(LowerChar(c), c) << int(c);
    EXPECT_FALSE(IsAlphaChar(c)) << int(c);
  }
  EXPECT_TRUE(IsDigitChar('7'));
  EXPECT_FALSE(IsDigitChar(0xB2));  // superscript two
  EXPECT_EQ(Upper("m\xFCller \xDF"), "M\xDCLLER \xDF");
  EXPECT_EQ(Lower("\214UVRE"), "\234uvre");
}

TEST(CaseMapping, UpperAndLowerAreInverseOnEveryLetter) {
  for (int b = 0; b < 256; ++b) {
    const auto c = static_cast<unsigned char>(b);
    if (IsUpperChar(c)) {
      EXPECT_EQ(UpperChar(LowerChar(c)), c) << b;
    }
    // ß counts as lower case although UpperChar returns it unchanged, so it has no partner to
    // return from.
    if (IsLowerChar(c) && c != 0xDF) {
      EXPECT_EQ(LowerChar(UpperChar(c)), c) << b;
    }
    EXPECT_EQ(IsAlphaChar(c), IsUpperChar(c) || IsLowerChar(c)) << b;
  }
}

TEST(FixedText, StoreCutsAndPads) {
  char field[5];
  StoreFixed(field, sizeof field, "AB");
  EXPECT_EQ(std::string(field, 5), "AB   ");
  StoreFixed(field, sizeof field, "ABCDEFG");
  EXPECT_EQ(std::string(field, 5), "ABCDE");

  char cstr[5] = {'x', 'x', 'x', 'x', 'x'};
  StoreCString(cstr, sizeof cstr, "ABCDEFG");
  EXPECT_EQ(std::string(cstr, 5), std::string("ABCD\0", 5));
  // The shorter text must also clear the rest of the field, or C and D of the previous one would
  // remain behind the terminator.
  StoreCString(cstr, sizeof cstr, "A");
  EXPECT_EQ(std::string(cstr, 5), std::string("A\0\0\0\0", 5));
}

TEST(FixedText, TrimRemovesBlanksOnly) {
  EXPECT_EQ(TrimRight("ab  "), "ab");
  EXPECT_EQ(TrimRight("   "), "");
  EXPECT_EQ(TrimRight(std::string_view("a\0", 2)), std::string_view("a\0", 2));
  EXPECT_EQ(Trim("  a b  "), "a b");
  EXPECT_EQ(Trim(""), "");
}

TEST(FixedText, ComparisonIsBlankPaddedAndUnsigned) {
  struct Case {
    std::string_view a, b;
    int sign;
  };
  // The shorter side reads as if blanks followed. "AB" therefore meets the C of "ABC" with 0x20
  // and is lower, and it is also lower than "AB!", whose last byte is 0x21.
  const Case cases[] = {
      {"ABC", "ABC   ", 0}, {"", "   ", 0},      {"AB", "ABC", -1},
      {"AB!", "AB", 1},     {"AB", "AB\x1F", 1},  // a control byte sorts below the padding blank
      {"\xE9", "z", 1},     {"Z", "a", -1},      {"\xFF", "\x7F", 1},
  };
  for (const auto& c : cases) {
    // Compared both ways round, because either side may be the shorter one that needs the padding.
    const int ab = CompareBlankPadded(c.a, c.b), ba = CompareBlankPadded(c.b, c.a);
    EXPECT_EQ((ab > 0) - (ab < 0), c.sign) << c.a << " vs " << c.b;
    EXPECT_EQ((ba > 0) - (ba < 0), -c.sign) << c.b << " vs " << c.a;
  }
}

}  // namespace
}  // namespace qor

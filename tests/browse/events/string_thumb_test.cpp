// The string thumb: its fixed tables, its run-time alphabet and sample arithmetic, and the
// mapping between values and positions in its three modes and for descending orders.
#include "browse/string_thumb.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "browse/thumb_samples.h"
#include "platform/core/field_ref.h"
#include "platform/core/text.h"
#include "tests/browse/events/thumb_test_support.h"

namespace quillet::testing {
namespace {

TEST(ThumbSamples, AlphabeticSamplesFollowTheirRule) {
  // Two blanks, then for every letter "X ", "XF", "XN", "XT"; A without "A ", Q and Z only
  // with "X " and "XN".
  std::string expected = "  ";
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const bool shortLetter = letter == 'Q' || letter == 'Z';
    for (char second : std::string(" FNT")) {
      if (letter == 'A' && second == ' ') continue;
      if (shortLetter && (second == 'F' || second == 'T')) continue;
      expected += letter;
      expected += second;
    }
  }
  EXPECT_EQ(kAlphabetSamples, expected);
}

TEST(ThumbSamples, NameSamplesAreOneHundredAscendingPrefixes) {
  ASSERT_EQ(kNameSamples.size(), 300u);
  for (int i = 1; i < kThumbSampleCount; ++i) {
    EXPECT_LT(kNameSamples.substr((i - 1) * 3, 3), kNameSamples.substr(i * 3, 3)) << "sample " << i;
  }
  EXPECT_EQ(kNameSamples.substr(0, 30), "   ALBAMEARNBAKBATBENBIABOBBRA");
  EXPECT_EQ(kNameSamples.substr(60 * 3, 3), "MIL");
  EXPECT_EQ(kNameSamples.substr(99 * 3, 3), "YOR");
}

TEST(ThumbSamples, PunctuationSetHasItsThirtyCharacters) {
  EXPECT_EQ(kThumbPunctuation.size(), 30u);
  for (int code : {32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44,  45,  46,
                   47, 58, 59, 61, 63, 64, 91, 92, 93, 94, 95, 96, 124, 126, 163}) {
    EXPECT_NE(kThumbPunctuation.find(static_cast<char>(code)), std::string_view::npos) << code;
  }
}

TEST(ThumbAlphabet, FlagsChooseTheCharacterClasses) {
  EXPECT_EQ(BuildThumbAlphabet(0), "");
  EXPECT_EQ(BuildThumbAlphabet(thumb_option::Digits), "0123456789");

  // Without mixed case the letters of texts folded as a key that ignores case folds them:
  // A-Z (an accented letter is its base letter there).
  EXPECT_EQ(BuildThumbAlphabet(thumb_option::Letters), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");

  const std::string mixed = BuildThumbAlphabet(thumb_option::Letters | thumb_option::MixedCase);
  EXPECT_NE(mixed.find('a'), std::string::npos);
  EXPECT_NE(mixed.find('A'), std::string::npos);

  const std::string all = BuildThumbAlphabet(thumb_option::Letters | thumb_option::MixedCase | thumb_option::Digits |
                                             thumb_option::Punctuation);
  EXPECT_LE(all.size(), 254u);
  for (std::size_t i = 1; i < all.size(); ++i) {
    EXPECT_LT(static_cast<unsigned char>(all[i - 1]), static_cast<unsigned char>(all[i]));
  }
  EXPECT_EQ(all.front(), ' ');
}

TEST(ThumbAlphabet, SampleNumbersAreDigitsInTheAlphabet) {
  EXPECT_EQ(SampleNumberIn("AB", "ABBA", true), 6);
  EXPECT_EQ(SampleTextIn("AB", 6), "ABBA");
  // Numbers outside the range stand for its first and its last text.
  EXPECT_EQ(SampleTextIn("AB", -1), "AAAA");
  EXPECT_EQ(SampleTextIn("AB", 16), "BBBB");
  // A character outside the alphabet ends the number where it sorts: C after B, so AAAC
  // counts as the beginning of AABA.
  EXPECT_EQ(SampleNumberIn("AB", "AAAC", true), 2);
  // Short texts are filled with blanks, which sort before A: BB counts as BBAA.
  EXPECT_EQ(SampleNumberIn("AB", "BB", true), 12);
  // Upper case unless mixed case; in mixed case "a" sorts after B, beyond the range.
  EXPECT_EQ(SampleNumberIn("AB", "abba", false), 6);
  EXPECT_EQ(SampleNumberIn("AB", "abba", true), 16);
  EXPECT_EQ(SampleTextIn("", 6), "    ");

  const std::string letters = BuildThumbAlphabet(thumb_option::Letters);
  for (const char* text : {"ABBO", "ZIMM", "SMIT"}) {
    EXPECT_EQ(SampleTextIn(letters, SampleNumberIn(letters, text, false)), text);
  }
  // Accented letters count as their base letters: Þ as TH, š as S, Ö as O.
  EXPECT_EQ(SampleNumberIn(letters, "\xDE\232az", false), SampleNumberIn(letters, "THSA", false));
  EXPECT_EQ(SampleNumberIn(letters, "\326BER", false), SampleNumberIn(letters, "OBER", false));
}

TEST(StringThumb, AlphabeticModePlacesMiller) {
  StringThumb thumb;
  thumb.Setup(0, ThumbLookup::AlphabeticSamples);
  EXPECT_FALSE(thumb.NeedsBounds());
  EXPECT_EQ(thumb.TESTLEN, 2);
  EXPECT_EQ(PercentOf(thumb, "MILLER"), 50);
  EXPECT_EQ(thumb.ValueAt(50), "MF");
  // Compared in upper case without the mixed-case bit.
  EXPECT_EQ(PercentOf(thumb, "miller"), 50);
}

TEST(StringThumb, NameModePlacesAdamsAndTheEnds) {
  StringThumb thumb;
  thumb.Setup(0, ThumbLookup::NameSamples);
  EXPECT_EQ(thumb.TESTLEN, 3);
  EXPECT_EQ(PercentOf(thumb, "ADAMS"), 1);
  EXPECT_EQ(PercentOf(thumb, ""), 1);  // before the first sample
  EXPECT_EQ(PercentOf(thumb, "ZZZ"), 100);
  EXPECT_EQ(thumb.ValueAt(0), "   ");
  EXPECT_EQ(thumb.ValueAt(100), "YOR");
  EXPECT_EQ(thumb.ValueAt(250), "YOR");  // held to the last position

  StringThumb descending;
  descending.Setup(thumb_option::Descending, ThumbLookup::NameSamples);
  EXPECT_EQ(PercentOf(descending, "ZZZ"), 1);
  EXPECT_EQ(PercentOf(descending, "ADAMS"), 99);
}

TEST(StringThumb, FixedTablesMapEveryPositionBackToItself) {
  for (const ThumbLookup mode : {ThumbLookup::NameSamples, ThumbLookup::AlphabeticSamples}) {
    StringThumb thumb;
    thumb.Setup(0, mode);
    for (int p = 1; p <= 100; ++p) {
      NameField field(thumb.ValueAt(static_cast<std::uint8_t>(p)));
      EXPECT_EQ(thumb.PercentFor(field.ref()), p) << "mode " << int(mode) << " position " << p;
    }
  }
}

TEST(StringThumb, ComputedModeSpansAbbotToZimmer) {
  StringThumb thumb;
  thumb.Setup(thumb_option::Letters, ThumbLookup::Computed);
  EXPECT_TRUE(thumb.NeedsBounds());
  Bound(thumb, "ABBOT", "ZIMMER");
  EXPECT_EQ(thumb.ROOT.view(), "");
  EXPECT_EQ(thumb.Sample(0), "ABBO");

  const std::int64_t a = thumb.SampleNumber("ABBO"), b = thumb.SampleNumber("ZIMM");
  const std::int64_t step = (b - a) / 100;
  for (int k = 0; k < 100; ++k) EXPECT_EQ(thumb.Sample(k), thumb.SampleText(a + k * step)) << k;
  EXPECT_LE(thumb.SampleNumber(thumb.Sample(99)), b);
  EXPECT_GT(thumb.SampleNumber(thumb.Sample(99)) + 2 * step, b);  // within one step of the end

  EXPECT_EQ(PercentOf(thumb, "ABBOT"), 1);
  EXPECT_EQ(PercentOf(thumb, "ZIMMER"), 100);
  const int miller = PercentOf(thumb, "MILLER");  // M is the 13th of 26 letters
  EXPECT_GT(miller, 40);
  EXPECT_LT(miller, 55);
  for (int p = 1; p <= 100; ++p) {
    NameField field(thumb.ValueAt(static_cast<std::uint8_t>(p)));
    EXPECT_EQ(thumb.PercentFor(field.ref()), p) << p;
  }
}

TEST(StringThumb, ComputedModeKeepsTheCommonRoot) {
  StringThumb thumb;
  thumb.Setup(thumb_option::Letters, ThumbLookup::Computed);
  Bound(thumb, "SMITH", "SMYTHE");
  EXPECT_EQ(thumb.ROOT.view(), "SM");
  // The remainder "ITH" is three characters: positions 3 and 4 take the first letter.
  EXPECT_EQ(thumb.Sample(0), "ITAA");
  const std::string letters = BuildThumbAlphabet(thumb_option::Letters);
  const std::int64_t a = thumb.SampleNumber("ITAA");
  const std::int64_t b = thumb.SampleNumber(std::string("YTH") + letters.back());
  EXPECT_EQ(thumb.Sample(99), thumb.SampleText(a + 99 * ((b - a) / 100)));
  for (int p : {1, 37, 100}) {
    const std::string value = thumb.ValueAt(static_cast<std::uint8_t>(p));
    EXPECT_EQ(value.size(), 6u);
    EXPECT_EQ(value.substr(0, 2), "SM") << p;
  }
  // Keys are the characters after the root's length, whatever the value begins with.
  EXPECT_EQ(PercentOf(thumb, "SMITH"), 1);
  EXPECT_EQ(PercentOf(thumb, "SMYTHE"), 100);
  EXPECT_LT(PercentOf(thumb, "SMITH"), PercentOf(thumb, "SMOLLETT"));
}

TEST(StringThumb, DescendingOrderMirrorsPositions) {
  StringThumb thumb;
  thumb.Setup(thumb_option::Letters | thumb_option::Descending, ThumbLookup::Computed);
  // The first record of a descending order holds the highest value.
  Bound(thumb, "ZIMMER", "ABBOT");
  for (int k = 1; k < 100; ++k) EXPECT_LT(thumb.Sample(k - 1), thumb.Sample(k)) << k;
  EXPECT_EQ(PercentOf(thumb, "ZIMMER"), 1);
  EXPECT_EQ(PercentOf(thumb, "ZZZ"), 1);
  EXPECT_EQ(PercentOf(thumb, "ABBOT"), 100);
  const std::string first = thumb.ValueAt(1);
  EXPECT_LT(first, "ZIMMER");
  EXPECT_GT(first, thumb.ValueAt(2));
  EXPECT_EQ(first, thumb.SampleText(thumb.SampleNumber("ZIMM") +
                                    (thumb.SampleNumber("ABBO") - thumb.SampleNumber("ZIMM")) / 100));
  for (int p = 1; p < 100; ++p) {
    NameField field(thumb.ValueAt(static_cast<std::uint8_t>(p)));
    EXPECT_EQ(thumb.PercentFor(field.ref()), p) << p;
  }
}

TEST(StringThumb, BoundsOnFixedTablesAndReleaseAreHarmless) {
  StringThumb names;
  names.Setup(0, ThumbLookup::NameSamples);
  Bound(names, "ABBOT", "ZIMMER");  // the fixed table is not touched
  EXPECT_EQ(names.Sample(1), "ALB");
  names.Teardown();
  EXPECT_EQ(names.Sample(1), "ALB");

  StringThumb computed;
  computed.Setup(thumb_option::Letters, ThumbLookup::Computed);
  Bound(computed, "", "");  // an empty view's bounds
  EXPECT_EQ(computed.Sample(0), "AAAA");
  computed.Teardown();
  computed.Teardown();
  EXPECT_EQ(computed.REF.length, 0u);
  EXPECT_EQ(computed.SORTCHARS.length, 0u);
  EXPECT_EQ(PercentOf(computed, "MILLER"), 1);
  EXPECT_EQ(computed.ValueAt(50), "");

  StringThumb none;
  none.Setup(0, static_cast<ThumbLookup>(7));  // an unknown mode has no table
  EXPECT_EQ(PercentOf(none, "MILLER"), 1);
  EXPECT_EQ(none.ValueAt(50), "");
}

}  // namespace
}  // namespace quillet::testing

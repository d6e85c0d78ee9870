// The computed samples of the string thumb against the key's order: numbers that never
// run against the order of the texts, for characters in and outside the alphabet, the
// room the accented letters take, and the bounds of last names as generated files hold
// them (apostrophes, accented initials, mixed case).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "browse/string_thumb.h"
#include "browse/thumb_samples.h"
#include "platform/core/collation.h"
#include "platform/core/field_ref.h"
#include "platform/core/text.h"
#include "tests/browse/events/thumb_test_support.h"

namespace quillet::testing {
namespace {

// A text as a key compares it: folded when the key ignores case (collation.h), then by code.
std::string KeyOf(const std::string& text, bool mixedCase) { return mixedCase ? text : qor::SortFold(text); }

struct AlphabetCase {
  const char* what;
  std::uint8_t flags;
};

void PrintTo(const AlphabetCase& c, std::ostream* os) { *os << c.what; }

class ThumbNumbering : public ::testing::TestWithParam<AlphabetCase> {};

TEST_P(ThumbNumbering, NumbersFollowTheKeyOrderInAndOutsideTheAlphabet) {
  const AlphabetCase c = GetParam();
  const bool mixedCase = (c.flags & thumb_option::MixedCase) != 0;
  const std::string alphabet = BuildThumbAlphabet(c.flags);
  // Characters of every kind a last name holds: blank, apostrophe, hyphen, digits, basic
  // and accented capitals and small letters, and characters no alphabet of letters has
  // that sort among the accented letters (the sharp s, the multiplication sign, the pound).
  const std::string characters = Name(" '-1AZazÀÞßà×£Š");
  std::vector<std::string> texts;  // in the key's order, each with its key
  for (char a : characters)
    for (char b : characters)
      for (char d : characters)
        for (char e : characters) texts.push_back(std::string{a, b, d, e});
  std::vector<std::string> keys;
  for (const std::string& text : texts) keys.push_back(KeyOf(text, mixedCase));
  std::vector<std::size_t> order(texts.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&keys](std::size_t x, std::size_t y) { return keys[x] < keys[y]; });
  std::vector<std::string> sorted;
  for (std::size_t i : order) sorted.push_back(texts[i]);
  texts = std::move(sorted);

  std::int64_t previous = SampleNumberIn(alphabet, texts.front(), mixedCase);
  for (std::size_t i = 1; i < texts.size(); ++i) {
    const std::int64_t number = SampleNumberIn(alphabet, texts[i], mixedCase);
    ASSERT_LE(previous, number) << qor::Cp1252ToUtf8(texts[i - 1]) << " then " << qor::Cp1252ToUtf8(texts[i]);
    previous = number;
  }

  // Texts of the alphabet's own characters get distinct numbers that give them back.
  std::vector<std::string> own;
  for (const std::string& text : texts) {
    const std::string compared = KeyOf(text, mixedCase).substr(0, 4);  // ß folds to two letters
    if (std::all_of(compared.begin(), compared.end(), [&](char x) { return alphabet.find(x) != std::string::npos; })) {
      own.push_back(compared);
    }
  }
  own.erase(std::unique(own.begin(), own.end()), own.end());
  ASSERT_FALSE(own.empty());
  for (std::size_t i = 0; i < own.size(); ++i) {
    const std::int64_t number = SampleNumberIn(alphabet, own[i], mixedCase);
    ASSERT_EQ(SampleTextIn(alphabet, number), own[i]);
    if (i > 0) {
      ASSERT_LT(SampleNumberIn(alphabet, own[i - 1], mixedCase), number);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Alphabets, ThumbNumbering,
    ::testing::Values(AlphabetCase{"letters", thumb_option::Letters},
                      AlphabetCase{"letters, punctuation and digits",
                                   thumb_option::Letters | thumb_option::Punctuation | thumb_option::Digits},
                      AlphabetCase{"letters in mixed case", thumb_option::Letters | thumb_option::MixedCase},
                      AlphabetCase{"everything", thumb_option::Letters | thumb_option::Punctuation |
                                                     thumb_option::Digits | thumb_option::MixedCase}),
    [](const ::testing::TestParamInfo<AlphabetCase>& tested) {
      std::string name;
      for (const char* p = tested.param.what; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
      return name;
    });

TEST(ThumbNumbering, AccentedLettersCountAsTheirBaseLetters) {
  const std::string letters = BuildThumbAlphabet(thumb_option::Letters);
  const auto number = [&](std::string_view utf8) { return SampleNumberIn(letters, Name(utf8), false); };
  EXPECT_EQ(number("Álvarez"), number("Alvarez"));
  EXPECT_EQ(number("Öberg"), number("Oberg"));
  EXPECT_EQ(number("Straße"), number("Strasse"));
  EXPECT_LT(number("Öberg"), number("Zuniga"));
  // Alphabets of one kind share the range evenly: the plain numbers in base L.
  EXPECT_EQ(SampleNumberIn("0123456789", "1234", false), 1234);
  EXPECT_EQ(SampleTextIn("0123456789", 907), "0907");
}

struct BoundsCase {
  const char* low;
  const char* high;
  const char* root;
  const char* middleFrom;  // ValueAt(50) lies from here
  const char* middleTo;    // up to here
};

void PrintTo(const BoundsCase& c, std::ostream* os) { *os << c.low << ".." << c.high; }

class ComputedBounds : public ::testing::TestWithParam<BoundsCase> {};

TEST_P(ComputedBounds, SamplesAscendBetweenTheBoundsAndThePositionsFollowThem) {
  const BoundsCase c = GetParam();
  const std::string low = Name(c.low), high = Name(c.high);
  StringThumb thumb;
  thumb.Setup(thumb_option::Letters, ThumbLookup::Computed);
  Bound(thumb, low, high);
  EXPECT_EQ(thumb.ROOT.view(), Name(c.root));
  for (int k = 1; k < kThumbSampleCount; ++k) ASSERT_LT(thumb.Sample(k - 1), thumb.Sample(k)) << k;
  const std::string middle = thumb.ValueAt(50);
  EXPECT_GE(middle, Name(c.middleFrom)) << qor::Cp1252ToUtf8(middle);
  EXPECT_LE(middle, Name(c.middleTo)) << qor::Cp1252ToUtf8(middle);
  EXPECT_EQ(PercentOf(thumb, low), 1);
  EXPECT_EQ(PercentOf(thumb, high), 100);
  int previous = 0;
  for (int p = 1; p <= 100; ++p) {
    const int position = PercentOf(thumb, thumb.ValueAt(static_cast<std::uint8_t>(p)));
    EXPECT_EQ(position, p);
    EXPECT_GE(position, previous);
    previous = position;
  }
}

INSTANTIATE_TEST_SUITE_P(Names, ComputedBounds,
                         ::testing::Values(
                             // A generated file: Adams first, Öberg last (with the O's). The middle is in
                             // the middle of A to O.
                             BoundsCase{"Adams", "Öberg", "", "G", "I"},
                             // A page of one initial beginning with an apostrophe, which no letter alphabet holds.
                             BoundsCase{"D'Amour", "Durand", "D", "DJ", "DM"},
                             // Bounds that both begin with accented capitals spread over their base letters.
                             BoundsCase{"Åberg", "Öström", "", "G", "I"},
                             // The common beginning is found in upper case, as every comparison of the thumb is.
                             BoundsCase{"Smith", "SMYTHE", "SM", "SMP", "SMS"}));

TEST(ComputedBounds, MixedCaseFindsTheRootAsTheValuesStand) {
  StringThumb thumb;
  thumb.Setup(thumb_option::Letters | thumb_option::MixedCase, ThumbLookup::Computed);
  Bound(thumb, "SMITH", "Smythe");  // in this order as the values stand: M before m
  EXPECT_EQ(thumb.ROOT.view(), "S");
  for (int k = 1; k < kThumbSampleCount; ++k) ASSERT_LE(thumb.Sample(k - 1), thumb.Sample(k)) << k;
}

}  // namespace
}  // namespace quillet::testing

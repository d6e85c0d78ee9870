/*
 * Drives FieldRef, a typed view on a variable's bytes through which any kind of field is read,
 * assigned, compared and cleared in the same way. Of() takes kind and size from the variable
 * itself; the three-argument constructor states them by hand, which lets tests build overlapping,
 * oversized and undersized fields. The usual path is to write through one reference and then check
 * both the variable and the text it reads as. Values change kind by way of the number or text the
 * source reads as, and the size given limits which bytes are touched.
 */
#include "platform/core/field_ref.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace qor {
namespace {

// Reduces a comparison result to -1, 0 or 1, because the tests rely on its sign and not on its
// magnitude.
int SignOf(int v) { return (v > 0) - (v < 0); }

// One variable of every kind, with canaries around the texts to catch overruns.
struct Variables {
  char before[4] = {'#', '#', '#', '#'};
  char fixed[6] = {};
  CStr<6> cstr;
  PStr<6> pstr;
  char after[4] = {'#', '#', '#', '#'};
  std::int8_t i8 = 0;
  std::uint8_t u8 = 0;
  std::int16_t i16 = 0;
  std::uint16_t u16 = 0;
  std::int32_t i32 = 0;
  std::uint32_t u32 = 0;
  double real = 0;
  Date date;
  TextRef ref;
  void* object = nullptr;

  // The canaries have no terminating zero, so their length of 4 has to be passed to the string
  // constructor.
  bool canariesIntact() const { return std::string(before, 4) == "####" && std::string(after, 4) == "####"; }
};

TEST(FieldRefTypes, TypesAreDeducedFromMembers) {
  Variables v;
  EXPECT_EQ(FieldRef::Of(v.fixed).type(), FieldType::FixedText);
  EXPECT_EQ(FieldRef::Of(v.fixed).size(), 6u);
  EXPECT_EQ(FieldRef::Of(v.cstr).type(), FieldType::CString);
  EXPECT_EQ(FieldRef::Of(v.pstr).type(), FieldType::PString);
  EXPECT_EQ(FieldRef::Of(v.i8).type(), FieldType::Int8);
  EXPECT_EQ(FieldRef::Of(v.u32).type(), FieldType::UInt32);
  EXPECT_EQ(FieldRef::Of(v.real).type(), FieldType::Real);
  EXPECT_EQ(FieldRef::Of(v.date).type(), FieldType::Date);
  EXPECT_EQ(FieldRef::Of(v.ref).type(), FieldType::TextRef);
  EXPECT_EQ(FieldRef::Of(v.object).type(), FieldType::Reference);
  // Capacity counts characters, not bytes. All six bytes of a fixed text hold characters, while
  // the other two kinds give one up to the terminator or the length. A 32-bit integer needs 11, as
  // in "-2147483648".
  EXPECT_EQ(FieldRef::Of(v.fixed).capacity(), 6u);
  EXPECT_EQ(FieldRef::Of(v.cstr).capacity(), 5u);
  EXPECT_EQ(FieldRef::Of(v.pstr).capacity(), 5u);
  EXPECT_EQ(FieldRef::Of(v.i32).capacity(), 11u);
  EXPECT_TRUE(FieldRef::Of(v.pstr).isText());
  EXPECT_TRUE(FieldRef::Of(v.date).isNumeric());
  EXPECT_FALSE(FieldRef::Of(v.object).isNumeric());
}

TEST(FieldRefTypes, InlineTextsAreTheTextsHeldInTheFieldsOwnBytes) {
  // The loop takes None and Reference as the two ends of the enumeration; a kind added after
  // Reference would not be visited.
  for (int t = static_cast<int>(FieldType::None); t <= static_cast<int>(FieldType::Reference); ++t) {
    const auto type = static_cast<FieldType>(t);
    const bool inline_ = type == FieldType::FixedText || type == FieldType::CString || type == FieldType::PString;
    EXPECT_EQ(IsInlineText(type), inline_) << t;
    char bytes[16] = {};
    // TextRef is where the two questions part: it is text, but its characters lie outside the
    // field.
    EXPECT_EQ(FieldRef(type, bytes, sizeof bytes).isText(), inline_ || type == FieldType::TextRef) << t;
  }
}

// Assigning one value to every kind of field: what each field then reads as text.
TEST(FieldRefAssign, ConversionTable) {
  struct Case {
    const char* value;  // assigned as text
    // Lambdas without captures convert to this pointer, so a case names its field while the
    // Variables it belongs to is made anew in the loop.
    FieldRef (*field)(Variables&);
    const char* expected;
  };
  const auto fixed = [](Variables& v) { return FieldRef::Of(v.fixed); };
  const auto cstr = [](Variables& v) { return FieldRef::Of(v.cstr); };
  const auto pstr = [](Variables& v) { return FieldRef::Of(v.pstr); };
  const auto i8 = [](Variables& v) { return FieldRef::Of(v.i8); };
  const auto u8 = [](Variables& v) { return FieldRef::Of(v.u8); };
  const auto i16 = [](Variables& v) { return FieldRef::Of(v.i16); };
  const auto u16 = [](Variables& v) { return FieldRef::Of(v.u16); };
  const auto i32 = [](Variables& v) { return FieldRef::Of(v.i32); };
  const auto u32 = [](Variables& v) { return FieldRef::Of(v.u32); };
  const auto real = [](Variables& v) { return FieldRef::Of(v.real); };
  const auto date = [](Variables& v) { return FieldRef::Of(v.date); };
  // Numbers are read after leading blanks and up to the first character that does not fit, so "
  // 42abc" gives 42 and "abc" gives 0. Fractions are dropped toward zero. Values too wide for an
  // integer wrap: 300 - 256 = 44 for 8 bits and 70000 - 65536 = 4464 for 16.
  const Case cases[] = {
      {"AB", fixed, "AB    "},
      {"ABCDEFGH", fixed, "ABCDEF"},
      {"ABCDEFGH", cstr, "ABCDE"},
      {"ABCDEFGH", pstr, "ABCDE"},
      {"AB", pstr, "AB"},
      {"  42abc", i32, "42"},
      {"abc", i32, "0"},
      {"", i32, "0"},
      {"-17", i32, "-17"},
      {"+17", i16, "17"},
      {"12.9", i32, "12"},
      {"-12.9", i32, "-12"},
      {"300", i8, "44"},  // wraps as the 8-bit conversion does
      {"-1", u8, "255"},
      {"70000", i16, "4464"},
      {"-1", u16, "65535"},
      {"-1", u32, "4294967295"},
      {"4294967296", u32, "0"},
      {"1e3", i32, "1000"},
      {"1e400", real, "inf"},
      {"2.50", real, "2.5"},
      {"3", real, "3"},
      {"0.1", real, "0.1"},
      {"-0.000", real, "0"},
      {"1234567.125", real, "1234567.125"},
      {"1e20", real, "1e+20"},
      {".5", real, "0.5"},
      {"5.", real, "5"},
      {"77000", date, "77000"},
  };
  for (const auto& c : cases) {
    // Each case gets fresh variables, so nothing a previous case stored can pass for a result.
    Variables v;
    FieldRef f = c.field(v);
    f.assignText(c.value);
    EXPECT_EQ(f.text(), c.expected) << "'" << c.value << "' into type " << int(f.type());
    EXPECT_TRUE(v.canariesIntact());
  }
}

TEST(FieldRefAssign, NumbersIntoTextsAndBetweenTypes) {
  Variables v;
  FieldRef fixed = FieldRef::Of(v.fixed), cstr = FieldRef::Of(v.cstr), real = FieldRef::Of(v.real),
           i8 = FieldRef::Of(v.i8), i32 = FieldRef::Of(v.i32);
  v.real = 12.75;
  fixed.assign(real);
  EXPECT_EQ(fixed.text(), "12.75 ");
  i32.assign(real);
  EXPECT_EQ(v.i32, 12);
  // This is below the 32-bit minimum, so it wraps to 4294967296 - 2500000000 = 1794967296. The
  // expected value goes through 64 bits because converting such a double straight to 32 bits is
  // undefined in C++.
  v.real = -2.5e9;
  i32.assign(real);  // rounded toward zero, then wrapped to 32 bits
  EXPECT_EQ(v.i32, static_cast<std::int32_t>(static_cast<std::int64_t>(-2.5e9)));
  // NaN has no integer value and its direct conversion is undefined in C++, so the assignment has
  // to settle on 0 by itself.
  v.real = std::nan("");
  i32.assign(real);
  EXPECT_EQ(v.i32, 0);
  v.i32 = -123456;
  cstr.assign(i32);
  EXPECT_EQ(cstr.text(), "-1234");   // cut to the capacity
  i8.assign(FieldRef::Of(v.fixed));  // "12.75 " read as a number
  EXPECT_EQ(v.i8, 12);
  // What converts back is the cut text "-1234" that cstr now holds, not the -123456 it came from.
  real.assign(cstr);
  EXPECT_EQ(v.real, -1234.0);
  EXPECT_TRUE(v.canariesIntact());
}

TEST(FieldRefAssign, TextsCopyBetweenKinds) {
  Variables v;
  // All six bytes are filled and no zero follows, so only the declared size tells where this text
  // ends.
  std::memcpy(v.fixed, "HELLO ", 6);
  FieldRef fixed = FieldRef::Of(v.fixed), cstr = FieldRef::Of(v.cstr), pstr = FieldRef::Of(v.pstr);
  pstr.assign(fixed);
  EXPECT_EQ(v.pstr.length, 5);  // the trailing blank does not fit
  EXPECT_EQ(pstr.text(), "HELLO");
  cstr.assignText("AB");
  fixed.assign(cstr);
  EXPECT_EQ(std::string(v.fixed, 6), "AB    ");
  // Source and target are the same bytes here; blanking the target before reading the source would
  // lose the text.
  fixed.assign(fixed);  // a field assigned to itself is unchanged
  EXPECT_EQ(std::string(v.fixed, 6), "AB    ");
  EXPECT_TRUE(v.canariesIntact());
}

TEST(FieldRefAssign, OverlappingTextsGiveWhatACopyGives) {
  // Texts of every kind, at every offset and size inside one buffer, assigned onto each
  // other: the result must be that of assigning from a copy of the source's text.
  const FieldType kinds[] = {FieldType::FixedText, FieldType::CString, FieldType::PString};
  // The furthest target ends after 4 + 8 + 3 = 15 bytes, so each case stays within the 16.
  // Widening the loops below means enlarging this as well.
  constexpr std::size_t kBytes = 16;
  // At offset 0 the first byte is a valid prefix length of 5. At offsets 1 to 4 a letter stands in
  // that place, such as A with the value 65, and must be held to the capacity. The zero at index
  // 11 is reached only by a source at offset 4 with size 8.
  const char initial[kBytes + 1] = "\005ABCDEFGHIJ\0KLM";
  int cases = 0;
  for (FieldType fromType : kinds) {
    for (FieldType toType : kinds) {
      for (std::uint32_t fromAt = 0; fromAt < 5; ++fromAt) {
        for (std::uint32_t toAt = 0; toAt < 5; ++toAt) {
          for (std::uint32_t size = 2; size <= 8; ++size) {
            for (std::uint32_t toSize : {size - 1, size, size + 3}) {
              char direct[kBytes], copied[kBytes];
              std::memcpy(direct, initial, kBytes);
              std::memcpy(copied, initial, kBytes);
              FieldRef(toType, direct + toAt, toSize).assign(FieldRef(fromType, direct + fromAt, size));
              // text() returns a string of its own, so the source has been read completely before
              // assignText writes to the same buffer.
              const std::string text = FieldRef(fromType, copied + fromAt, size).text();
              FieldRef(toType, copied + toAt, toSize).assignText(text);
              // The whole buffer is compared, so bytes outside the target must agree too, not just
              // the text assigned.
              ASSERT_EQ(std::string(direct, kBytes), std::string(copied, kBytes))
                  << static_cast<int>(fromType) << "@" << fromAt << "/" << size << " -> " << static_cast<int>(toType)
                  << "@" << toAt << "/" << toSize;
              ++cases;
            }
          }
        }
      }
    }
  }
  // Nine pairs of kinds, 25 pairs of offsets, 7 sizes and 3 target sizes make 4725 cases. The
  // count catches a loop that was narrowed by accident.
  EXPECT_EQ(cases, 9 * 5 * 5 * 7 * 3);

  // A fixed text moved one byte on within itself, both ways.
  char bytes[8] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};
  // The target starts one byte after the source. A plain forward copy would read back what it had
  // just written and end with "AAAAAAAH".
  FieldRef(FieldType::FixedText, bytes + 1, 6).assign(FieldRef(FieldType::FixedText, bytes, 6));
  EXPECT_EQ(std::string(bytes, 8), "AABCDEFH");
  // This starts from the previous result, "AABCDEFH", and moves its last six bytes, "BCDEFH", down
  // by two. Copying from the end backwards would overwrite bytes not yet read; the final "FH" lies
  // outside the target and stays.
  FieldRef(FieldType::FixedText, bytes, 6).assign(FieldRef(FieldType::FixedText, bytes + 2, 6));
  EXPECT_EQ(std::string(bytes, 8), "BCDEFHFH");
  // A text reference onto the field it refers to.
  char name[6] = {'S', 'M', 'I', 'T', 'H', ' '};
  TextRef ref{name + 1, 4};
  // The four characters referred to, "MITH", lie in name itself, so they have to reach the front
  // before the two bytes left over are blanked.
  FieldRef::Of(name).assign(FieldRef::Of(ref));
  EXPECT_EQ(std::string(name, 6), "MITH  ");
}

TEST(FieldRefAssign, PrefixedAndZeroTerminatedTextsNeverOverflow) {
  // Oversized declared sizes are held to the bytes that exist: a prefixed text of 300
  // bytes holds at most 255 characters, and the length byte is honoured only up to capacity.
  struct Big {
    unsigned char bytes[300];
    char guard[8];
  } big{};
  // The guard follows the 300 bytes directly, so a write past the field would change a '#'.
  std::memset(big.guard, '#', sizeof big.guard);
  FieldRef prefixed(FieldType::PString, big.bytes, sizeof big.bytes);
  prefixed.assignText(std::string(1000, 'x'));
  EXPECT_EQ(big.bytes[0], 255);
  EXPECT_EQ(prefixed.text().size(), 255u);
  EXPECT_EQ(prefixed.capacity(), 255u);
  prefixed.clear(1);
  EXPECT_EQ(prefixed.text(), std::string(255, '\xFF'));
  EXPECT_EQ(std::string(big.guard, 8), "########");

  PStr<4> small;
  small.length = 200;  // corrupt length: reading stays inside the field
  EXPECT_EQ(FieldRef::Of(small).text().size(), 3u);

  CStr<4> unterminated;
  std::memset(unterminated.bytes, 'z', 4);
  // Without a zero byte, reading stops at the end of the field. The text is then four characters
  // long, one more than an assignment could store there.
  EXPECT_EQ(FieldRef::Of(unterminated).text(), "zzzz");

  std::int32_t number = 5;
  FieldRef tooSmall(FieldType::Int32, &number, 2);  // a declaration smaller than its type
  // An Int32 needs four bytes and only two are declared. The write is dropped as a whole, and
  // reading gives 0 and not half of a number.
  tooSmall.assignInteger(99);
  EXPECT_EQ(number, 5);
  EXPECT_EQ(tooSmall.integer(), 0);
}

TEST(FieldRefCompare, ComparisonTable) {
  Variables v;
  std::memcpy(v.fixed, "ABC   ", 6);
  FieldRef fixed = FieldRef::Of(v.fixed);
  struct Case {
    const char* text;
    int sign;  // of fixed.compareText(text)
  };
  // The shorter side counts as followed by blanks, so "AB" meets the C with a blank and sorts
  // lower. Bytes compare unsigned: 0xE9 is 233 and lies above the blank it meets, whereas as a
  // signed char it would be negative and lie below.
  const Case cases[] = {
      {"ABC", 0}, {"ABC        ", 0}, {"ABD", -1}, {"AB", 1}, {"ABCA", -1}, {"abc", -1}, {"ABC\xE9", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(SignOf(fixed.compareText(c.text)), c.sign) << c.text;

  FieldRef cstr = FieldRef::Of(v.cstr);
  cstr.assignText("ABC");
  EXPECT_EQ(fixed.compare(cstr), 0);
  EXPECT_EQ(FieldRef().compareText("   "), 0);  // an empty reference reads as empty text
}

TEST(FieldRefCompare, TextsAgainstNumbers) {
  Variables v;
  v.i32 = 10;
  FieldRef number = FieldRef::Of(v.i32);
  struct Case {
    const char* text;
    int sign;  // of number.compareText(text)
  };
  // A text counts as a number only if all of it reads as one, apart from blanks around it. This is
  // stricter than assignment, which would take the 10 out of "10a". Otherwise the number turns
  // into text and the blank-padded comparison decides.
  const Case cases[] = {
      {"9", 1},                               // as numbers: 10 > 9 (as texts "10" < "9")
      {" 10 ", 0},                            // blanks around a number do not matter
      {"10.5", -1}, {"1e1", 0}, {"10a", -1},  // not a number: compared with the text "10"
      {"1", 1},     {"", 1},                  // empty text is no number: "10" sorts after the blank
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SignOf(number.compareText(c.text)), c.sign) << c.text;
    // and the same seen from the text's side
    TextRef ref{c.text, static_cast<std::uint32_t>(std::strlen(c.text))};
    EXPECT_EQ(SignOf(FieldRef::Of(ref).compare(number)), -c.sign) << c.text;
  }
}

TEST(FieldRefCompare, NumbersAcrossTypesAndReferences) {
  Variables v;
  // Neither 32-bit type can hold both values. As signed, 4000000000 would become -294967296 and
  // sort below -1; as unsigned, -1 would become 4294967295 and sort above it. The comparison has
  // to be made in something wider.
  v.u32 = 4000000000u;
  v.i32 = -1;
  v.real = 3.5;
  v.i8 = 3;
  EXPECT_GT(FieldRef::Of(v.u32).compare(FieldRef::Of(v.i32)), 0);
  // Cutting the real to an integer first would make 3.5 equal to 3.
  EXPECT_GT(FieldRef::Of(v.real).compare(FieldRef::Of(v.i8)), 0);
  v.real = 3;
  EXPECT_EQ(FieldRef::Of(v.real).compare(FieldRef::Of(v.i8)), 0);
  v.real = std::nan("");
  EXPECT_LT(FieldRef::Of(v.real).compare(FieldRef::Of(v.i8)), 0);  // NaN sorts lowest
  // NaN is not equal to itself under ==, but ordering rows by a key needs each value to equal
  // itself.
  EXPECT_EQ(FieldRef::Of(v.real).compare(FieldRef::Of(v.real)), 0);

  // Both pointers go into one array, so C++ defines which of them is lower.
  int a[2];
  void* pa = &a[0];
  void* pb = &a[1];
  EXPECT_LT(FieldRef::Of(pa).compare(FieldRef::Of(pb)), 0);
  EXPECT_EQ(FieldRef::Of(pa).pointer(), &a[0]);
  EXPECT_EQ(FieldRef::Of(pa).text(), "");
  FieldRef::Of(pa).assign(FieldRef::Of(pb));
  EXPECT_EQ(pa, &a[1]);
}

TEST(FieldRefClear, DirectionsGiveBlankHighestAndLowest) {
  Variables v;
  FieldRef fixed = FieldRef::Of(v.fixed), cstr = FieldRef::Of(v.cstr), pstr = FieldRef::Of(v.pstr);
  // The direction picks the fill: 0 blanks the field, 1 gives its highest value and -1 its lowest.
  // For a fixed text these are the bytes 0x20, 0xFF and 0x00 over the full size.
  fixed.clear();
  EXPECT_EQ(std::string(v.fixed, 6), "      ");
  fixed.clear(1);
  EXPECT_EQ(std::string(v.fixed, 6), std::string(6, '\xFF'));
  fixed.clear(-1);
  EXPECT_EQ(std::string(v.fixed, 6), std::string(6, '\0'));
  cstr.clear(1);
  EXPECT_EQ(cstr.text(), std::string(5, '\xFF'));
  // Only the five characters before it become 0xFF; the terminator has to survive.
  EXPECT_EQ(v.cstr.bytes[5], '\0');
  pstr.clear(1);
  EXPECT_EQ(pstr.text(), std::string(5, '\xFF'));
  pstr.clear(0);
  EXPECT_EQ(pstr.text(), "");
  EXPECT_TRUE(v.canariesIntact());

  // Highest and lowest bracket every other value of the field.
  fixed.clear(1);
  EXPECT_GT(fixed.compareText("zzzzzz"), 0);
  fixed.clear(-1);
  // Empty text compares as blanks, and a zero byte sorts below a blank.
  EXPECT_LT(fixed.compareText(""), 0);

  FieldRef i16 = FieldRef::Of(v.i16), u8 = FieldRef::Of(v.u8), real = FieldRef::Of(v.real), date = FieldRef::Of(v.date);
  i16.clear(1);
  u8.clear(-1);
  real.clear(-1);
  date.clear(1);
  EXPECT_EQ(v.i16, 32767);
  EXPECT_EQ(v.u8, 0);
  // lowest() is the most negative double; min() would be the smallest positive normal one.
  EXPECT_EQ(v.real, std::numeric_limits<double>::lowest());
  EXPECT_EQ(v.date.days, std::numeric_limits<std::int32_t>::max());
  i16.clear(-1);
  EXPECT_EQ(v.i16, -32768);
  v.object = &v;
  FieldRef::Of(v.object).clear();
  EXPECT_EQ(v.object, nullptr);
}

TEST(FieldRefText, RealsAndDatesReadAsText) {
  struct Case {
    double value;
    const char* text;
  };
  // Reals use as few digits as still read back exactly: 1.5 stays short, while 0.1 + 0.2 is a
  // different double from 0.3 and needs 17 digits. Negative zero loses its sign, which the check
  // below accepts because -0.0 == 0.0.
  const Case cases[] = {{0.0, "0"},       {-0.0, "0"},
                        {1.5, "1.5"},     {100.0, "100"},
                        {-2.25, "-2.25"}, {0.1 + 0.2, "0.30000000000000004"},
                        {1e-7, "1e-07"},  {123456789012.5, "123456789012.5"}};
  for (const auto& c : cases) {
    double value = c.value;
    EXPECT_EQ(FieldRef::Of(value).text(), c.text);
    // the text form reads back as the same value
    double back = 0;
    FieldRef::Of(back).assignText(c.text);
    EXPECT_EQ(back, c.value) << c.text;
  }
  Date d{73000};
  EXPECT_EQ(FieldRef::Of(d).text(), "73000");
  EXPECT_EQ(FieldRef::Of(d).integer(), 73000);
}

TEST(FieldRefText, TextReferencesAreReadOnly) {
  const char* words = "HELLO";
  TextRef ref{words, 5};
  FieldRef f = FieldRef::Of(ref);
  EXPECT_EQ(f.text(), "HELLO");
  EXPECT_EQ(f.compareText("HELLO  "), 0);
  // The characters belong to a string literal, which must not be written, so assigning and
  // clearing do nothing. The reference is not pointed elsewhere either, as ref.start shows.
  f.assignText("BYE");
  f.clear();
  EXPECT_EQ(ref.start, words);
  EXPECT_EQ(f.text(), "HELLO");
}

}  // namespace
}  // namespace qor

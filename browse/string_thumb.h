// StringThumb: maps a text key (a last name) to a scroll-thumb position and back.
//
// Because a browse list holds one page of rows, its thumb cannot be placed by row
// number. A string thumb places it by value instead, through a table of 100 ascending
// samples: position p (1 to 100) stands for the values from sample p - 1 up to (not
// including) sample p. Three lookup modes (ThumbLookup):
//   NameSamples        the fixed name samples (three-letter surname prefixes, kNameSamples);
//   AlphabeticSamples  the fixed alphabetic samples (two-letter prefixes, kAlphabetSamples);
//   Computed           samples computed at run time by SetBounds, evenly spaced between the
//                      first and last value of the view, over an alphabet chosen by the
//                      option bits: four characters each, after the common beginning
//                      (ROOT) of the two values.
// Unless thumb_option::MixedCase is set, values are turned to upper case before every
// comparison; with thumb_option::Descending the positions are mirrored (p becomes
// 100 - p) for an order that runs from high to low values.
//
// Lifecycle: constructed zero → Setup (before DefineSortOrder hands it to the browse
// list) → SetBounds (Computed, whenever the browse list recomputes the bounds) → Teardown
// (by the browse list's Teardown; the destructor releases anything still held). The
// fixed tables are shared read-only; a Computed thumb owns its sample block and alphabet.
// Used on the window's thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "browse/thumb.h"
#include "platform/core/field_types.h"

namespace quillet {

// The lookup mode of a string thumb (LOOKUPMODE); the numbers are the mode's own.
enum class ThumbLookup : std::uint8_t {
  None = 0,               // no table: PercentFor answers 1, ValueAt an empty text
  NameSamples = 1,        // the fixed name samples
  AlphabeticSamples = 2,  // the fixed alphabetic samples
  Computed = 3,           // samples computed between the bounds
};

class StringThumb : public Thumb {
 public:
  StringThumb() = default;
  ~StringThumb() override;

  // Stores the option bits and the lookup mode and binds the sample table: NameSamples
  // (TESTLEN 3), AlphabeticSamples (TESTLEN 2), Computed a new block of 100
  // four-character samples (blank until SetBounds) and the alphabet of the option bits
  // (SORTCHARS). Any other mode leaves the table empty: PercentFor then answers 1 and
  // ValueAt an empty text. A second Setup releases the first one's tables.
  void Setup(std::uint8_t flags, ThumbLookup mode);

  // --- Virtual operations, in slot order ---------------------------------------------

  // The position (1 to 100) of `value`: the number of samples that do not sort after its
  // key (in Computed the TESTLEN + 1 characters after ROOT's length; else the value, at
  // most 79 characters), mirrored with Descending; 0 becomes 1.
  std::uint8_t PercentFor(const qor::FieldRef& value) override;
  // The value that stands for `position` (mirrored with Descending; 0 counts as 1,
  // above 100 as 100): ROOT followed by sample position - 1.
  std::string ValueAt(std::uint8_t position) override;
  // Releases the Computed sample block and the alphabet; the fixed tables stay. A second
  // call does nothing.
  void Teardown() override;
  // Computed: computes ROOT (the common beginning of `low` and `high` without trailing
  // blanks, compared and kept in upper case unless MixedCase, at most 39 characters) and
  // the 100 samples evenly spaced (in SampleNumberIn's numbers) between the four
  // characters of each value that follow it (the low one rounded down with the
  // alphabet's first character, the high one up with its last). `low` is the first
  // record's value, `high` the last's; with Descending the first record holds the
  // highest value and the table is still built ascending. Other modes: nothing (their
  // tables are fixed).
  void SetBounds(const qor::FieldRef& low, const qor::FieldRef& high) override;
  // True in Computed.
  bool NeedsBounds() override;

  // --- Non-virtual helpers -------------------------------------------------------------

  // The number of a four-character sample in the thumb's alphabet (SampleNumberIn),
  // upper-cased first unless MixedCase.
  std::int64_t SampleNumber(std::string_view text) const;
  // The four characters of `number` in the thumb's alphabet (SampleTextIn).
  std::string SampleText(std::int64_t number) const;
  // Sample `index` (0 to 99) of the table; empty outside it or without a table.
  std::string_view Sample(int index) const;

  // --- Fields, after CONTROLS, in declared order -----------------------------------

  ThumbLookup LOOKUPMODE{};  // the lookup mode
  qor::TextRef REF;          // the sample table: 100 samples of TESTLEN characters
  qor::CStr<40> ROOT;        // Computed: common beginning of the bounds; else empty
  qor::TextRef SORTCHARS;    // Computed: the alphabet, ascending by character code
  std::uint8_t TESTLEN = 0;  // characters per sample: 3, 2 or 4

 private:
  std::string_view Alphabet() const { return SORTCHARS.view(); }
  bool HasOption(std::uint8_t bit) const { return (CONTROLS & bit) != 0; }
  // The four-character sample that starts at 1-based position `from` of `value`
  // (blank-filled), its characters from position max(1, remaining) on replaced by
  // `filler`, where remaining is the number of characters of `value` from `from` on.
  static std::string BoundSample(std::string_view value, std::size_t from, char filler);

  std::unique_ptr<char[]> sampleBlock_;    // Computed samples (REF)
  std::unique_ptr<char[]> alphabetBlock_;  // SORTCHARS with its terminating zero
};

}  // namespace quillet

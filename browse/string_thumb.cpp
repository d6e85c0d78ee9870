/*
 * Converts text keys to thumb positions and back through one flat table of fixed-width samples.
 * Setup binds the table and its sample width; in Computed mode it only allocates a blank block,
 * which SetBounds fills later, so bounds must be set before those positions mean anything.
 * SetBounds splits off the common beginning of the two bounds, turns the characters after it into
 * numbers, and writes evenly spaced numbers back as text. PercentFor and ValueAt then both rely on
 * the same ROOT, TESTLEN and REF.
 */
#include "browse/string_thumb.h"

#include <algorithm>
#include <cstring>

#include "browse/thumb_samples.h"
#include "platform/core/collation.h"
#include "platform/core/field_ref.h"
#include "platform/core/text.h"

namespace quillet {
namespace {

constexpr std::size_t kMaxBoundLength = 79;  // characters of a bound or key looked at
constexpr std::size_t kRootCapacity = sizeof(qor::CStr<40>::bytes) - 1;
constexpr std::uint8_t kComputedSampleLength = 4;

// The result points into the caller's text, which must outlive it; SetBounds therefore keeps its
// folded texts in named strings.
std::string_view Cut(std::string_view text, std::size_t length) {
  return text.substr(0, std::min(text.size(), length));
}

}  // namespace

StringThumb::~StringThumb() { StringThumb::Teardown(); }

void StringThumb::Setup(std::uint8_t flags, ThumbLookup mode) {
  Teardown();
  REF = {};
  ROOT = {};
  TESTLEN = 0;
  LOOKUPMODE = mode;
  Thumb::Setup(flags);
  switch (mode) {
    case ThumbLookup::NameSamples:
      REF = {kNameSamples.data(), static_cast<std::uint32_t>(kNameSamples.size())};
      TESTLEN = 3;
      break;
    case ThumbLookup::AlphabeticSamples:
      REF = {kAlphabetSamples.data(), static_cast<std::uint32_t>(kAlphabetSamples.size())};
      TESTLEN = 2;
      break;
    case ThumbLookup::Computed: {
      constexpr std::size_t blockSize = std::size_t{kComputedSampleLength} * kThumbSampleCount;
      sampleBlock_ = std::make_unique<char[]>(blockSize);
      std::memset(sampleBlock_.get(), ' ', blockSize);
      REF = {sampleBlock_.get(), static_cast<std::uint32_t>(blockSize)};
      TESTLEN = kComputedSampleLength;
      const std::string alphabet = BuildThumbAlphabet(flags);
      alphabetBlock_ = std::make_unique<char[]>(alphabet.size() + 1);  // zero-filled: terminated
      std::memcpy(alphabetBlock_.get(), alphabet.data(), alphabet.size());
      SORTCHARS = {alphabetBlock_.get(), static_cast<std::uint32_t>(alphabet.size())};
      break;
    }
    default: break;
  }
}

std::string_view StringThumb::Sample(int index) const {
  if (index < 0 || TESTLEN == 0) return {};
  const auto start = static_cast<std::size_t>(index) * TESTLEN;
  const std::string_view table = REF.view();
  if (start + TESTLEN > table.size()) return {};
  return table.substr(start, TESTLEN);
}

std::uint8_t StringThumb::PercentFor(const qor::FieldRef& value) {
  const std::string text = value.text();
  const std::string_view root = ROOT.view();
  // With a ROOT the key is cut out by length: for ROOT "MA" and TESTLEN 4, "MARTINEZ" gives the
  // five characters "RTINE".
  std::string key = root.empty()
                        ? std::string(Cut(text, kMaxBoundLength))
                        : std::string(std::string_view(text).substr(std::min(root.size(), text.size()), TESTLEN + 1u));
  if (!HasOption(thumb_option::MixedCase)) key = qor::SortFold(key);

  const int samples =
      TESTLEN == 0 ? 0 : static_cast<int>(std::min<std::size_t>(REF.length / TESTLEN, kThumbSampleCount));
  // Stays at the full count when no sample sorts after the key, so a key at or beyond the last
  // sample gets 100.
  int position = samples;
  for (int i = 0; i < samples; ++i) {
    if (qor::CompareBlankPadded(Sample(i), key) > 0) {
      position = i;
      break;
    }
  }
  // The table ascends in both orders, so only the result is mirrored: 30 becomes 70, and 100
  // becomes 0, which is then raised to 1.
  if (HasOption(thumb_option::Descending)) position = kThumbSampleCount - position;
  return static_cast<std::uint8_t>(std::max(position, 1));
}

std::string StringThumb::ValueAt(std::uint8_t position) {
  int p = std::min<int>(position, kThumbSampleCount);
  if (HasOption(thumb_option::Descending)) p = kThumbSampleCount - p;
  if (p == 0) p = 1;
  std::string value(ROOT.view());
  value += Sample(p - 1);
  return value;
}

void StringThumb::Teardown() {
  // Compared before the block is freed, so REF is never left pointing into it, while a REF to a
  // fixed table survives.
  if (sampleBlock_ && REF.start == sampleBlock_.get()) REF = {};
  sampleBlock_.reset();
  alphabetBlock_.reset();
  SORTCHARS = {};
}

// `from` must be at least 1, or the subtraction wraps around. For "SMITH" from 3, three characters
// remain: the copy gives "ITH " and the filler then replaces positions 3 and 4, leaving "IT" and
// two fillers. With five or more remaining, nothing is replaced.
std::string StringThumb::BoundSample(std::string_view value, std::size_t from, char filler) {
  std::string sample(kComputedSampleLength, ' ');
  const std::size_t start = from - 1;
  const std::size_t remaining = start < value.size() ? value.size() - start : 0;
  for (std::size_t i = 0; i < kComputedSampleLength && start + i < value.size(); ++i) sample[i] = value[start + i];
  for (std::size_t position = std::max<std::size_t>(remaining, 1); position <= kComputedSampleLength; ++position) {
    sample[position - 1] = filler;
  }
  return sample;
}

void StringThumb::SetBounds(const qor::FieldRef& low, const qor::FieldRef& high) {
  if (LOOKUPMODE != ThumbLookup::Computed || !sampleBlock_) return;
  // The root is found by comparing, so the values are compared as every other comparison
  // of the thumb compares them: folded as keys that ignore case fold them, unless mixed case.
  const bool mixedCase = HasOption(thumb_option::MixedCase);
  const std::string lowText = mixedCase ? low.text() : qor::SortFold(low.text());
  const std::string highText = mixedCase ? high.text() : qor::SortFold(high.text());
  const std::string_view lo = Cut(qor::TrimRight(lowText), kMaxBoundLength);
  const std::string_view hi = Cut(qor::TrimRight(highText), kMaxBoundLength);

  // For "MARSHALL" and "MARTIN" the first difference is at position 4, so ROOT becomes "MAR". If
  // one value begins the other, or both are equal, the loop stops one past the shorter.
  const std::size_t shorter = std::min(lo.size(), hi.size());
  std::size_t differ = 1;  // 1-based position of the first difference
  while (differ <= shorter && lo[differ - 1] == hi[differ - 1]) ++differ;

  ROOT = {};
  qor::StoreCString(ROOT.bytes, sizeof(ROOT.bytes), Cut(lo, std::min(differ - 1, kRootCapacity)));

  const std::string_view alphabet = Alphabet();
  const char first = alphabet.empty() ? ' ' : alphabet.front();
  const char last = alphabet.empty() ? ' ' : alphabet.back();
  const std::int64_t a = SampleNumber(BoundSample(lo, differ, first));
  const std::int64_t b = SampleNumber(BoundSample(hi, differ, last));
  // Bounds numbered 100 and 1100 give step 10 and samples 100 to 1090. Bounds less than 100 apart
  // give step 0, so all samples are equal.
  const std::int64_t step = (b - a) / kThumbSampleCount;  // truncated: the last sample stays within the bounds

  const bool descending = HasOption(thumb_option::Descending);
  for (int k = 0; k < kThumbSampleCount; ++k) {
    // In descending order `a` is the higher bound and the step is negative, so filling from the
    // last slot backwards keeps the table ascending, as PercentFor's search needs.
    const int index = descending ? kThumbSampleCount - 1 - k : k;
    const std::string sample = SampleText(a + k * step);
    std::memcpy(sampleBlock_.get() + static_cast<std::size_t>(index) * kComputedSampleLength, sample.data(),
                kComputedSampleLength);
  }
}

bool StringThumb::NeedsBounds() { return LOOKUPMODE == ThumbLookup::Computed; }

std::int64_t StringThumb::SampleNumber(std::string_view text) const {
  return SampleNumberIn(Alphabet(), text, HasOption(thumb_option::MixedCase));
}

std::string StringThumb::SampleText(std::int64_t number) const { return SampleTextIn(Alphabet(), number); }

}  // namespace quillet

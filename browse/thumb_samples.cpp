#include "browse/thumb_samples.h"

#include <algorithm>
#include <cstddef>

#include "browse/thumb.h"
#include "platform/core/collation.h"
#include "platform/core/text.h"

namespace quillet {
namespace {

constexpr char kNameTable[] =
    "   ALBAMEARNBAKBATBENBIABOBBRA"   //  0
    "BROBUACACCARCENCHRCOECONCORCRU"   // 10
    "DASDELDIADONDURELDEVEFELFISFLO"   // 20
    "FREFUTGARGIBGOLGOSGREGUTHAMHEM"   // 30
    "HOBHOTINGJASJONKAGKEAKIRKORKYO"   // 40
    "LATLEOLIGLOUMACMAQMARMAUMCKMER"   // 50
    "MILMONMORNATNOLOKEPAGPAUPETPIN"   // 60
    "PORPULRAUREYROBROSRUBSALSCASCH"   // 70
    "SCRSHASIGSKISNASOUSTESTISUNTAY"   // 80
    "TIRTUCVANWACWASWEIWIEWIMWOLYOR";  // 90

constexpr char kAlphabetTable[] =
    "  AFANATB BFBNBTC CF"   //  0
    "CNCTD DFDNDTE EFENET"   // 10
    "F FFFNFTG GFGNGTH HF"   // 20
    "HNHTI IFINITJ JFJNJT"   // 30
    "K KFKNKTL LFLNLTM MF"   // 40
    "MNMTN NFNNNTO OFONOT"   // 50
    "P PFPNPTQ QNR RFRNRT"   // 60
    "S SFSNSTT TFTNTTU UF"   // 70
    "UNUTV VFVNVTW WFWNWT"   // 80
    "X XFXNXTY YFYNYTZ ZN";  // 90

static_assert(sizeof(kNameTable) - 1 == std::size_t{3} * kThumbSampleCount);
static_assert(sizeof(kAlphabetTable) - 1 == std::size_t{2} * kThumbSampleCount);

// 30 characters; only membership matters.
constexpr char kPunctuation[] = " !\"#$%&'()*+,-./:;=?@[\\]^_`|~\xA3";
static_assert(sizeof(kPunctuation) - 1 == 30);

constexpr std::size_t kMaxAlphabet = 254;
constexpr int kSampleLength = 4;

}  // namespace

const std::string_view kNameSamples(kNameTable, sizeof(kNameTable) - 1);
const std::string_view kAlphabetSamples(kAlphabetTable, sizeof(kAlphabetTable) - 1);
const std::string_view kThumbPunctuation(kPunctuation, sizeof(kPunctuation) - 1);

std::string BuildThumbAlphabet(std::uint8_t flags) {
  std::string alphabet;
  for (int code = 1; code <= 255 && alphabet.size() < kMaxAlphabet; ++code) {
    const auto c = static_cast<unsigned char>(code);
    const bool taken =
        ((flags & thumb_option::Punctuation) &&
         kThumbPunctuation.find(static_cast<char>(c)) != std::string_view::npos) ||
        ((flags & thumb_option::Digits) && c >= '0' && c <= '9') ||
        ((flags & thumb_option::Letters) && qor::IsAlphaChar(c) &&
         ((flags & thumb_option::MixedCase) ||
          (qor::IsUpperChar(c) && qor::SortFoldOf(c) == std::string_view(reinterpret_cast<const char*>(&c), 1))));
    if (taken) alphabet += static_cast<char>(c);
  }
  return alphabet;
}

namespace {

// How the number range is shared out among the characters of an alphabet in ascending
// code order (so its basic characters come first): see thumb_samples.h.
class CharacterShares {
 public:
  explicit CharacterShares(std::string_view alphabet) : alphabet_(alphabet) {
    for (char c : alphabet) ++(static_cast<unsigned char>(c) < 128 ? basicCount_ : extendedCount_);
    // The extended characters together weigh one basic character, in whole numbers.
    basicShare_ = basicCount_ > 0 && extendedCount_ > 0 ? extendedCount_ : 1;
    total_ = basicCount_ * basicShare_ + extendedCount_;
  }

  // The sum of all shares; at most 127 * 128 for an alphabet of at most 254 characters,
  // so its fourth power, the whole range, fits comfortably.
  std::int64_t total() const { return total_; }
  std::int64_t share(std::size_t index) const {
    return static_cast<std::int64_t>(index) < basicCount_ ? basicShare_ : 1;
  }
  // The shares of the characters before `index` (0 to the alphabet's size).
  std::int64_t before(std::size_t index) const {
    const std::int64_t basic = std::min<std::int64_t>(static_cast<std::int64_t>(index), basicCount_);
    return basic * basicShare_ + (static_cast<std::int64_t>(index) - basic);
  }
  // The index of the character whose share holds `offset` (0 to total() - 1).
  std::size_t at(std::int64_t offset) const {
    const std::int64_t basicEnd = basicCount_ * basicShare_;
    return static_cast<std::size_t>(offset < basicEnd ? offset / basicShare_ : basicCount_ + (offset - basicEnd));
  }
  // The index of `c`, or of the first character above it (the size when none is).
  std::size_t place(char c) const {
    return static_cast<std::size_t>(
        std::lower_bound(alphabet_.begin(), alphabet_.end(), c,
                         [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); }) -
        alphabet_.begin());
  }
  bool holds(std::size_t index, char c) const { return index < alphabet_.size() && alphabet_[index] == c; }

 private:
  std::string_view alphabet_;
  std::int64_t basicCount_ = 0, extendedCount_ = 0, basicShare_ = 1, total_ = 0;
};

}  // namespace

std::int64_t SampleNumberIn(std::string_view alphabet, std::string_view text, bool mixedCase) {
  if (alphabet.empty()) return 0;
  std::string sample(mixedCase ? std::string(text.substr(0, kSampleLength))
                               : qor::SortFold(text.substr(0, kSampleLength)));
  sample.resize(kSampleLength, ' ');
  const CharacterShares shares(alphabet);
  const std::int64_t total = shares.total();
  // One unit of the current position's shares: the shares of the characters before it,
  // multiplied, times total() for each position after it.
  std::int64_t unit = total * total * total;
  std::int64_t number = 0;
  for (int i = 0; i < kSampleLength; ++i) {
    const char c = sample[static_cast<std::size_t>(i)];
    const std::size_t index = shares.place(c);
    number += shares.before(index) * unit;
    if (!shares.holds(index, c)) break;  // not in the alphabet: the number ends where it sorts
    if (i + 1 < kSampleLength) unit = unit / total * shares.share(index);
  }
  return number;
}

std::string SampleTextIn(std::string_view alphabet, std::int64_t number) {
  std::string sample(kSampleLength, ' ');
  if (alphabet.empty()) return sample;
  const CharacterShares shares(alphabet);
  const std::int64_t total = shares.total();
  std::int64_t unit = total * total * total;
  number = std::clamp<std::int64_t>(number, 0, unit * total - 1);
  for (int i = 0; i < kSampleLength; ++i) {
    const std::size_t index = shares.at(number / unit);
    number -= shares.before(index) * unit;
    sample[static_cast<std::size_t>(i)] = alphabet[index];
    if (i + 1 < kSampleLength) unit = unit / total * shares.share(index);
  }
  return sample;
}

}  // namespace quillet

#include "browse/thumb_samples.h"

#include "browse/thumb.h"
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

static_assert(sizeof(kNameTable) - 1 == 3 * kThumbSampleCount);
static_assert(sizeof(kAlphabetTable) - 1 == 2 * kThumbSampleCount);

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
        ((flags & thumb_option::Punctuation) && kThumbPunctuation.find(static_cast<char>(c)) != std::string_view::npos) ||
        ((flags & thumb_option::Digits) && c >= '0' && c <= '9') ||
        ((flags & thumb_option::Letters) && qor::IsAlphaChar(c) &&
         ((flags & thumb_option::MixedCase) || qor::IsUpperChar(c)));
    if (taken) alphabet += static_cast<char>(c);
  }
  return alphabet;
}

std::int64_t SampleNumberIn(std::string_view alphabet, std::string_view text, bool mixedCase) {
  std::string sample(text.substr(0, kSampleLength));
  sample.resize(kSampleLength, ' ');
  if (!mixedCase) sample = qor::Upper(sample);
  const auto base = static_cast<std::int64_t>(alphabet.size());
  std::int64_t number = 0;
  for (char c : sample) {
    const auto index = alphabet.find(c);
    number = number * base + (index == std::string_view::npos ? -1 : static_cast<std::int64_t>(index));
  }
  return number;
}

std::string SampleTextIn(std::string_view alphabet, std::int64_t number) {
  std::string sample(kSampleLength, ' ');
  if (alphabet.empty()) return sample;
  const auto base = static_cast<std::int64_t>(alphabet.size());
  for (int i = kSampleLength - 1; i >= 0; --i) {
    const std::int64_t digit = ((number % base) + base) % base;
    sample[static_cast<std::size_t>(i)] = alphabet[static_cast<std::size_t>(digit)];
    number = (number - digit) / base;
  }
  return sample;
}

}  // namespace quillet

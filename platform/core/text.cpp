#include "platform/core/text.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace qor {
namespace {

// Unicode code points of the bytes 0x80..0x9F; the five bytes Windows-1252 leaves
// unassigned map to the C1 control of the same value so that no byte is lost.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
};

constexpr char32_t CodePointOf(unsigned char c) {
  return (c >= 0x80 && c <= 0x9F) ? kHighControls[c - 0x80] : char32_t(c);
}

// The Windows-1252 byte of a code point, or -1 when the set has none.
int ByteOf(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (std::size_t i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] == cp) return static_cast<int>(0x80 + i);
  }
  return -1;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {  // every code point of the table is below 0x10000
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes one UTF-8 sequence at text[i]. Returns the bytes it took; cp is the code point,
// or -1 for an ill-formed sequence, in which case the bytes taken are its maximal
// well-formed prefix (at least one), so that one '?' stands for one broken character.
std::size_t DecodeUtf8(std::string_view text, std::size_t i, long& cp) {
  const auto lead = static_cast<unsigned char>(text[i]);
  if (lead < 0x80) {
    cp = lead;
    return 1;
  }
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the first continuation byte
  long value = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    cp = -1;
    return 1;
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (i + k >= text.size()) {
      cp = -1;
      return k;
    }
    const auto c = static_cast<unsigned char>(text[i + k]);
    const unsigned char min = k == 1 ? low : 0x80, max = k == 1 ? high : 0xBF;
    if (c < min || c > max) {
      cp = -1;
      return k;
    }
    value = (value << 6) | (c & 0x3F);
  }
  cp = value;
  return length;
}

}  // namespace

bool IsUpperChar(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9F ||
         (c >= 0xC0 && c <= 0xDE && c != 0xD7);
}

bool IsLowerChar(unsigned char c) {
  return (c >= 'a' && c <= 'z') || c == 0x9A || c == 0x9C || c == 0x9E || (c >= 0xDF && c != 0xF7);
}

bool IsAlphaChar(unsigned char c) { return IsUpperChar(c) || IsLowerChar(c); }

bool IsDigitChar(unsigned char c) { return c >= '0' && c <= '9'; }

unsigned char UpperChar(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 0x20);
  switch (c) {
    case 0x9A: return 0x8A;  // š
    case 0x9C: return 0x8C;  // œ
    case 0x9E: return 0x8E;  // ž
    case 0xFF: return 0x9F;  // ÿ
    case 0xDF: return 0xDF;  // ß has no single-byte capital
    case 0xF7: return 0xF7;  // ÷ is no letter
    default: break;
  }
  if (c >= 0xE0) return static_cast<unsigned char>(c - 0x20);
  return c;
}

unsigned char LowerChar(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 0x20);
  switch (c) {
    case 0x8A: return 0x9A;  // Š
    case 0x8C: return 0x9C;  // Œ
    case 0x8E: return 0x9E;  // Ž
    case 0x9F: return 0xFF;  // Ÿ
    case 0xD7: return 0xD7;  // × is no letter
    default: break;
  }
  if (c >= 0xC0 && c <= 0xDE) return static_cast<unsigned char>(c + 0x20);
  return c;
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(UpperChar(static_cast<unsigned char>(c)));
  return out;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(LowerChar(static_cast<unsigned char>(c)));
  return out;
}

std::string_view TrimRight(std::string_view text) {
  const auto end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

std::string_view Trim(std::string_view text) {
  const auto start = text.find_first_not_of(' ');
  return start == std::string_view::npos ? std::string_view() : TrimRight(text.substr(start));
}

void StoreFixed(char* field, std::size_t size, std::string_view value) {
  if (field == nullptr || size == 0) return;
  const std::size_t n = std::min(size, value.size());
  if (n > 0) std::memmove(field, value.data(), n);
  std::memset(field + n, ' ', size - n);
}

void StoreCString(char* field, std::size_t size, std::string_view value) {
  if (field == nullptr || size == 0) return;
  const std::size_t n = std::min(size - 1, value.size());
  if (n > 0) std::memmove(field, value.data(), n);
  std::memset(field + n, 0, size - n);  // terminator, and no stale bytes behind it
}

int CompareBlankPadded(std::string_view a, std::string_view b) {
  const std::size_t n = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(i < a.size() ? a[i] : ' ');
    const auto y = static_cast<unsigned char>(i < b.size() ? b[i] : ' ');
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  for (char c : text) AppendUtf8(out, CodePointOf(static_cast<unsigned char>(c)));
  return out;
}

std::string Utf8ToCp1252(std::string_view text, std::size_t* replaced) {
  std::string out;
  out.reserve(text.size());
  std::size_t unmapped = 0;
  for (std::size_t i = 0; i < text.size();) {
    long cp = 0;
    i += DecodeUtf8(text, i, cp);
    const int byte = cp < 0 ? -1 : ByteOf(static_cast<char32_t>(cp));
    if (byte < 0) {
      out += '?';
      ++unmapped;
    } else {
      out += static_cast<char>(byte);
    }
  }
  if (replaced) *replaced = unmapped;
  return out;
}

bool IsUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    long cp = 0;
    i += DecodeUtf8(text, i, cp);
    if (cp < 0) return false;
  }
  return true;
}

std::string EscapeControls(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      const auto next = static_cast<unsigned char>(text[++i]);
      out += "\\u00";
      out += kHex[next >> 4];
      out += kHex[next & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace qor

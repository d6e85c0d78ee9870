#include "platform/core/field_ref.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "platform/core/text.h"

namespace qor {
namespace {

// Fields may sit unaligned in packed records, so values are moved with memcpy.
template <typename T>
T Load(const void* address) {
  T value;
  std::memcpy(&value, address, sizeof(T));
  return value;
}

template <typename T>
void Save(void* address, T value) {
  std::memcpy(address, &value, sizeof(T));
}

// What clear(direction) stores in a number: the type's highest value (direction > 0), its
// lowest (< 0), or 0.
template <typename T>
T Extreme(int direction) {
  if (direction > 0) return std::numeric_limits<T>::max();
  if (direction < 0) return std::numeric_limits<T>::lowest();
  return T{0};
}

bool Usable(const FieldRef& f) { return !f.empty() && f.size() >= TraitsOf(f.type()).minimumSize; }

enum class Kind { Empty, Text, Number, Pointer };

Kind KindOf(const FieldRef& f) {
  if (!Usable(f)) return Kind::Empty;
  if (f.isText()) return Kind::Text;
  if (f.isNumeric()) return Kind::Number;
  return Kind::Pointer;
}

// The characters a prefixed text can hold: its size less the length byte, at most 255.
std::uint32_t PStringCapacity(std::uint32_t size) { return size == 0 ? 0 : std::min<std::uint32_t>(size - 1, 255); }

// The stored text of a text field (no copy); empty for every other field.
std::string_view TextView(const FieldRef& f) {
  if (!Usable(f)) return {};
  const char* bytes = static_cast<const char*>(f.address());
  switch (f.type()) {
    case FieldType::FixedText: return {bytes, f.size()};
    case FieldType::CString: return {bytes, ::strnlen(bytes, f.size())};
    case FieldType::PString: {
      const auto length = static_cast<unsigned char>(bytes[0]);
      return {bytes + 1, std::min<std::uint32_t>(length, PStringCapacity(f.size()))};
    }
    case FieldType::TextRef: return Load<TextRef>(bytes).view();
    default: return {};
  }
}

// A number as the runtime holds it in a conversion: exact integers stay integers.
struct Number {
  bool isReal = false;
  std::int64_t integer = 0;
  double real = 0;
  double asReal() const { return isReal ? real : static_cast<double>(integer); }
};

// Rounds toward zero into the 64-bit range; NaN gives 0 (a plain cast would be undefined).
std::int64_t TruncateToInt64(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  if (value < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

// Where the first significant digit stands relative to the decimal point (1 for 5.0,
// -2 for 0.005), exponent included; only its sign is used, to tell huge from tiny.
long DecimalMagnitude(std::string_view intDigits, std::string_view fracDigits, std::string_view exponent) {
  long magnitude = 0;
  if (const auto first = intDigits.find_first_not_of('0'); first != std::string_view::npos) {
    magnitude = static_cast<long>(intDigits.size() - first);
  } else if (const auto firstFrac = fracDigits.find_first_not_of('0'); firstFrac != std::string_view::npos) {
    magnitude = -static_cast<long>(firstFrac);
  }
  long power = 0;  // the exponent's value, held well inside the range of long
  bool negativePower = false;
  for (char c : exponent) {
    if (c == '-') negativePower = true;
    if (IsDigitChar(static_cast<unsigned char>(c)) && power < 100000000) power = power * 10 + (c - '0');
  }
  return magnitude + (negativePower ? -power : power);
}

// Reads the number at the start of `text` after leading blanks: an optional sign, digits
// with an optional fraction, an optional exponent. `consumed` is the characters used,
// blanks included, or 0 when there is no number (the value is then 0).
Number ParseLeadingNumber(std::string_view text, std::size_t& consumed) {
  consumed = 0;
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  const bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  const std::size_t intStart = i;
  while (i < text.size() && IsDigitChar(static_cast<unsigned char>(text[i]))) ++i;
  const std::string_view intDigits = text.substr(intStart, i - intStart);
  std::string_view fracDigits;
  if (i < text.size() && text[i] == '.') {
    const std::size_t fracStart = i + 1;
    std::size_t j = fracStart;
    while (j < text.size() && IsDigitChar(static_cast<unsigned char>(text[j]))) ++j;
    if (!intDigits.empty() || j > fracStart) {
      fracDigits = text.substr(fracStart, j - fracStart);
      i = j;
    }
  }
  if (intDigits.empty() && fracDigits.empty()) return {};
  const bool hasPoint = i > intStart + intDigits.size();
  std::string_view exponent;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '-' || text[j] == '+')) ++j;
    const std::size_t digitsStart = j;
    while (j < text.size() && IsDigitChar(static_cast<unsigned char>(text[j]))) ++j;
    if (j > digitsStart) {
      exponent = text.substr(i, j - i);
      i = j;
    }
  }
  consumed = i;

  Number number;
  if (!hasPoint && exponent.empty()) {
    std::string digits = negative ? "-" : "";
    digits.append(intDigits);
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), number.integer);
    if (result.ec == std::errc()) return number;
  }
  // A fraction, an exponent or an integer beyond 64 bits: read as a real.
  std::string normal = negative ? "-" : "";
  normal.append(intDigits.empty() ? std::string_view("0") : intDigits);
  normal += '.';
  normal.append(fracDigits.empty() ? std::string_view("0") : fracDigits);
  normal.append(exponent);
  number.isReal = true;
  const auto result = std::from_chars(normal.data(), normal.data() + normal.size(), number.real);
  if (result.ec == std::errc::result_out_of_range) {
    // Beyond the range of a double: too large gives infinity, too small zero.
    number.real = DecimalMagnitude(intDigits, fracDigits, exponent) < 0 ? 0.0 : std::numeric_limits<double>::infinity();
    if (negative) number.real = -number.real;
  }
  return number;
}

// True when the whole text, blanks around it aside, is one number.
bool ReadsAsNumber(std::string_view text, Number& number) {
  const std::string_view trimmed = Trim(text);
  std::size_t consumed = 0;
  number = ParseLeadingNumber(trimmed, consumed);
  return consumed > 0 && consumed == trimmed.size();
}

Number NumberOf(const FieldRef& f) {
  Number n;
  if (!Usable(f)) return n;
  const void* a = f.address();
  switch (f.type()) {
    case FieldType::Int8: n.integer = Load<std::int8_t>(a); break;
    case FieldType::UInt8: n.integer = Load<std::uint8_t>(a); break;
    case FieldType::Int16: n.integer = Load<std::int16_t>(a); break;
    case FieldType::UInt16: n.integer = Load<std::uint16_t>(a); break;
    case FieldType::Int32: n.integer = Load<std::int32_t>(a); break;
    case FieldType::UInt32: n.integer = Load<std::uint32_t>(a); break;
    case FieldType::Date: n.integer = Load<Date>(a).days; break;
    case FieldType::Real:
      n.isReal = true;
      n.real = Load<double>(a);
      break;
    case FieldType::FixedText:
    case FieldType::CString:
    case FieldType::PString:
    case FieldType::TextRef: {
      std::size_t consumed = 0;
      n = ParseLeadingNumber(TextView(f), consumed);
      break;
    }
    case FieldType::None:
    case FieldType::Reference: break;
  }
  return n;
}

int Sign(bool less, bool greater) { return less ? -1 : (greater ? 1 : 0); }

// Orders reals totally (NaN below every other value and equal to itself), so that sorting
// and searching by a real field stay well defined.
int CompareReals(double a, double b) {
  const bool nanA = std::isnan(a), nanB = std::isnan(b);
  if (nanA || nanB) return Sign(nanA && !nanB, nanB && !nanA);
  return Sign(a<b, a> b);
}

int CompareNumbers(const Number& a, const Number& b) {
  if (!a.isReal && !b.isReal) return Sign(a.integer<b.integer, a.integer> b.integer);
  return CompareReals(a.asReal(), b.asReal());
}

std::string IntegerText(std::int64_t value) { return std::to_string(value); }

// A real's text: the shortest decimal that reads back as the same value, without trailing
// zeros; plain digits for ordinary magnitudes, an exponent only for very large or small ones.
std::string RealText(double value) {
  if (value == 0) return "0";  // also for -0
  char buffer[64];
  const double magnitude = std::fabs(value);
  const bool plain = std::isfinite(value) && magnitude >= 1e-5 && magnitude < 1e15;
  const auto result = plain ? std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed)
                            : std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string NumberText(const Number& n) { return n.isReal ? RealText(n.real) : IntegerText(n.integer); }

// Compares a text with a number by the runtime's rule.
int CompareTextWithNumber(std::string_view text, const Number& number) {
  Number read;
  if (ReadsAsNumber(text, read)) return CompareNumbers(read, number);
  return CompareBlankPadded(text, NumberText(number));
}

template <typename T>
void SaveWrapped(void* address, std::int64_t value) {
  Save<T>(address, static_cast<T>(value));  // modular, as C++20 defines it
}

}  // namespace

bool FieldRef::isText() const { return TraitsOf(type_).text; }

bool FieldRef::isNumeric() const { return TraitsOf(type_).numeric; }

std::uint32_t FieldRef::capacity() const {
  if (!Usable(*this)) return 0;
  switch (type_) {
    case FieldType::FixedText: return size_;
    case FieldType::CString: return size_ == 0 ? 0 : size_ - 1;
    case FieldType::PString: return PStringCapacity(size_);
    case FieldType::TextRef: return static_cast<std::uint32_t>(TextView(*this).size());
    default: return TraitsOf(type_).widestNumber;
  }
}

std::string FieldRef::text() const {
  switch (KindOf(*this)) {
    case Kind::Text: return std::string(TextView(*this));
    case Kind::Number: return NumberText(NumberOf(*this));
    default: return {};
  }
}

std::string_view FieldRef::textView() const { return TextView(*this); }

std::int64_t FieldRef::integer() const {
  const Number n = NumberOf(*this);
  return n.isReal ? TruncateToInt64(n.real) : n.integer;
}

double FieldRef::real() const { return NumberOf(*this).asReal(); }

void* FieldRef::pointer() const {
  if (type_ != FieldType::Reference || !Usable(*this)) return nullptr;
  return Load<void*>(address_);
}

void FieldRef::assign(const FieldRef& from) {
  switch (KindOf(*this)) {
    case Kind::Text:
      // A text source is stored straight from its bytes: its view is taken before anything
      // is written, and the stores move the characters with memmove before padding behind
      // them, so a source overlapping this field still gives what a copy would.
      if (KindOf(from) == Kind::Number) {
        assignText(NumberText(NumberOf(from)));
      } else {
        assignText(TextView(from));  // empty for an empty or pointer source, as text() is
      }
      break;
    case Kind::Number:
      if (from.type() == FieldType::Real) {
        assignReal(from.real());
      } else if (from.isText()) {
        assignText(TextView(from));  // read before anything is written
      } else {
        assignInteger(from.integer());
      }
      break;
    case Kind::Pointer: assignPointer(from.pointer()); break;
    case Kind::Empty: break;
  }
}

void FieldRef::assignText(std::string_view value) {
  if (!Usable(*this)) return;
  char* bytes = static_cast<char*>(address_);
  switch (type_) {
    case FieldType::FixedText: StoreFixed(bytes, size_, value); return;
    case FieldType::CString: StoreCString(bytes, size_, value); return;
    case FieldType::PString: {
      const std::size_t n = std::min<std::size_t>(value.size(), PStringCapacity(size_));
      if (n > 0) std::memmove(bytes + 1, value.data(), n);
      std::memset(bytes + 1 + n, 0, size_ - 1 - n);
      bytes[0] = static_cast<char>(n);
      return;
    }
    case FieldType::TextRef:
    case FieldType::Reference:
    case FieldType::None: return;
    default: break;
  }
  std::size_t consumed = 0;
  const Number n = ParseLeadingNumber(value, consumed);
  if (n.isReal) {
    assignReal(n.real);
  } else {
    assignInteger(n.integer);
  }
}

void FieldRef::assignInteger(std::int64_t value) {
  if (!Usable(*this)) return;
  switch (type_) {
    case FieldType::Int8: SaveWrapped<std::int8_t>(address_, value); break;
    case FieldType::UInt8: SaveWrapped<std::uint8_t>(address_, value); break;
    case FieldType::Int16: SaveWrapped<std::int16_t>(address_, value); break;
    case FieldType::UInt16: SaveWrapped<std::uint16_t>(address_, value); break;
    case FieldType::Int32: SaveWrapped<std::int32_t>(address_, value); break;
    case FieldType::UInt32: SaveWrapped<std::uint32_t>(address_, value); break;
    case FieldType::Date: Save<Date>(address_, Date{static_cast<std::int32_t>(value)}); break;
    case FieldType::Real: Save<double>(address_, static_cast<double>(value)); break;
    case FieldType::FixedText:
    case FieldType::CString:
    case FieldType::PString: assignText(IntegerText(value)); break;
    case FieldType::TextRef:
    case FieldType::Reference:
    case FieldType::None: break;
  }
}

void FieldRef::assignReal(double value) {
  if (!Usable(*this)) return;
  if (type_ == FieldType::Real) {
    Save<double>(address_, value);
  } else if (isText()) {
    assignText(RealText(value));
  } else {
    assignInteger(TruncateToInt64(value));
  }
}

void FieldRef::assignPointer(void* value) {
  if (type_ == FieldType::Reference && Usable(*this)) Save<void*>(address_, value);
}

int FieldRef::compare(const FieldRef& other) const {
  Kind mine = KindOf(*this), theirs = KindOf(other);
  if (mine == Kind::Pointer || theirs == Kind::Pointer) {
    const void *a = pointer(), *b = other.pointer();
    return Sign(std::less<>()(a, b), std::less<>()(b, a));
  }
  // An empty reference reads as empty text or 0, whichever the other side is.
  if (mine == Kind::Empty) mine = theirs;
  if (theirs == Kind::Empty) theirs = mine;
  if (mine == Kind::Empty) return 0;
  if (mine == Kind::Text && theirs == Kind::Text) return CompareBlankPadded(TextView(*this), TextView(other));
  if (mine == Kind::Number && theirs == Kind::Number) return CompareNumbers(NumberOf(*this), NumberOf(other));
  if (mine == Kind::Text) return CompareTextWithNumber(TextView(*this), NumberOf(other));
  return -CompareTextWithNumber(TextView(other), NumberOf(*this));
}

int FieldRef::compareText(std::string_view value) const {
  TextRef ref{value.data(), static_cast<std::uint32_t>(value.size())};
  return compare(FieldRef(FieldType::TextRef, &ref, sizeof ref));
}

void FieldRef::clear(int direction) {
  if (!Usable(*this)) return;
  char* bytes = static_cast<char*>(address_);
  const bool high = direction > 0, low = direction < 0;
  switch (type_) {
    case FieldType::FixedText: std::memset(bytes, high ? 0xFF : (low ? 0 : ' '), size_); break;
    case FieldType::CString:
      std::memset(bytes, 0, size_);
      if (high && size_ > 0) std::memset(bytes, 0xFF, size_ - 1);
      break;
    case FieldType::PString:
      std::memset(bytes, 0, size_);
      if (high) {
        const std::uint32_t n = PStringCapacity(size_);
        std::memset(bytes + 1, 0xFF, n);
        bytes[0] = static_cast<char>(n);
      }
      break;
    case FieldType::TextRef: break;  // refers to text it does not own: nothing to clear
    case FieldType::Int8: Save(bytes, Extreme<std::int8_t>(direction)); break;
    case FieldType::UInt8: Save(bytes, Extreme<std::uint8_t>(direction)); break;
    case FieldType::Int16: Save(bytes, Extreme<std::int16_t>(direction)); break;
    case FieldType::UInt16: Save(bytes, Extreme<std::uint16_t>(direction)); break;
    case FieldType::Int32: Save(bytes, Extreme<std::int32_t>(direction)); break;
    case FieldType::UInt32: Save(bytes, Extreme<std::uint32_t>(direction)); break;
    case FieldType::Date: Save(bytes, Date{Extreme<std::int32_t>(direction)}); break;
    case FieldType::Real: Save(bytes, Extreme<double>(direction)); break;
    case FieldType::Reference: Save<void*>(bytes, nullptr); break;
    case FieldType::None: break;
  }
}

}  // namespace qor

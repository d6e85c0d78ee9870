// The value types of the runtime: the C++ shapes of record fields and queue fields.
//
// A record is a plain struct of these members, laid out without padding where the file
// format requires it (see the data dictionary). Every type here is trivially copyable,
// so a record can be copied, cleared and compared as bytes by the runtime.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace qor {

// A control number of a window: 0 is the window itself, or, in a field that names a
// control, no control at all.
using ControlId = std::int32_t;

// A date: a signed day number, 0 for "no date". Day 4 is 1801-01-01 (the runtime's
// epoch: day 0 would be 1800-12-28), so that the day numbers of files made elsewhere keep
// their meaning.
//
// Trivial on purpose, like the rest of a record: records are packed, so a date in one sits
// at any address, and a constructor of its own would run there (undefined for a 4-byte
// member at an odd address). `Date{}` and a value-initialised record give day 0.
struct Date {
  std::int32_t days;
  friend bool operator==(Date, Date) = default;
  friend auto operator<=>(Date, Date) = default;
};

// A zero-terminated text of declared size N: at most N - 1 characters, then a zero.
template <std::size_t N>
struct CStr {
  static_assert(N >= 1);
  char bytes[N] = {};
  std::string_view view() const { return {bytes, ::strnlen(bytes, N)}; }
};

// A length-prefixed text of declared size N: one length byte, then at most N - 1
// (and at most 255) characters.
template <std::size_t N>
struct PStr {
  static_assert(N >= 2 && N <= 256);
  unsigned char length = 0;
  char bytes[N - 1] = {};
  std::string_view view() const { return {bytes, length < N ? length : N - 1}; }
};

// A reference to text somewhere else (start and length): the runtime never copies or
// owns the bytes it refers to.
struct TextRef {
  const char* start = nullptr;
  std::uint32_t length = 0;
  std::string_view view() const { return start ? std::string_view(start, length) : std::string_view(); }
};

}  // namespace qor

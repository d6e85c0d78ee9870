// FieldRef: a typed reference to one field or variable.
//
// Through a FieldRef the framework reads, assigns, compares and clears a value without
// knowing its type: field pair lists copy groups of fields with it, the view manager
// builds filter values with it, the locator compares typed characters with it. A
// FieldRef does not own what it refers to; the referred memory must outlive it.
//
// Conversion rules (the runtime's):
//  - texts of any kind are compared blank-padded: "ABC" equals "ABC   "; bytes compare
//    as unsigned (Windows-1252 byte order); a text compared with a number compares as
//    numbers when the text reads as a number, else as texts of the number's text form;
//  - assigning a longer text to a shorter field cuts it, never fails; a fixed text is
//    padded with blanks, a zero-terminated text keeps at most its capacity;
//  - assigning a number to a text writes its text form; a text to a number reads the
//    leading number in it (blanks skipped, 0 when there is none);
//  - integers assigned out of range wrap as the C++ conversion of the field's type does
//    (the runtime's truncation); reals assigned to integers are rounded toward zero
//    (held to the 64-bit range first, NaN giving 0), then wrapped the same way;
//  - a real's text form is the shortest decimal that reads back as the same value, without
//    trailing zeros ("2.5", "3", "0.1"); only magnitudes below 1e-5 or from 1e15 up use an
//    exponent ("1e+20"); dates read as their day number;
//  - a TextRef field is only read: assignments and clear leave it alone; a Reference field
//    takes only another Reference's address (any other source gives nullptr);
//  - a reference whose size is smaller than its type needs is treated as empty, so that
//    nothing reads or writes outside the field.
// FieldRef holds no state of its own: its calls are as thread safe as the memory referred to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/core/field_types.h"

namespace qor {

enum class FieldType : std::uint8_t {
  None = 0,   // an empty reference: reads as empty text or 0, ignores writes
  FixedText,  // size bytes, padded with blanks
  CString,    // zero-terminated, capacity size - 1
  PString,    // length byte, then at most size - 1 characters
  TextRef,    // a qor::TextRef (read only through the reference; assignment re-points nothing)
  Int8,
  UInt8,
  Int16,
  UInt16,
  Int32,
  UInt32,
  Real,       // double
  Date,       // qor::Date, a signed 32-bit day number
  Reference,  // an object pointer (void*); compares by address, text form is empty
};

// What each field type is, one row per type in the order of FieldType: the name a file's
// declaration gives it (nullptr: no file stores it), the fewest bytes a field of it needs
// (a FieldRef with fewer is treated as empty, so that nothing reads or writes past the
// field), what it holds, and for a number the characters its widest value takes as a
// text (the -2147483648 of an Int32). An inline text's characters lie in the field's own bytes
// (fixed, zero-terminated and prefixed texts); a TextRef is a text too, but only points
// at one elsewhere.
struct FieldTypeTraits {
  const char* storedName;
  std::uint32_t minimumSize;
  bool inlineText;
  bool text;
  bool numeric;  // integers, reals and dates
  std::uint32_t widestNumber;
};

inline constexpr FieldTypeTraits kFieldTypeTraits[] = {
    /* None      */ {nullptr, 0, false, false, false, 0},
    /* FixedText */ {"text", 0, true, true, false, 0},
    /* CString   */ {"cstring", 0, true, true, false, 0},
    /* PString   */ {"pstring", 1, true, true, false, 0},
    /* TextRef   */ {nullptr, sizeof(TextRef), false, true, false, 0},
    /* Int8      */ {"int8", 1, false, false, true, 4},
    /* UInt8     */ {"uint8", 1, false, false, true, 3},
    /* Int16     */ {"int16", 2, false, false, true, 6},
    /* UInt16    */ {"uint16", 2, false, false, true, 5},
    /* Int32     */ {"int32", 4, false, false, true, 11},
    /* UInt32    */ {"uint32", 4, false, false, true, 10},
    /* Real      */ {"real", sizeof(double), false, false, true, 24},
    /* Date      */ {"date", sizeof(Date), false, false, true, 11},
    /* Reference */ {nullptr, sizeof(void*), false, false, false, 0},
};
static_assert(std::size(kFieldTypeTraits) == static_cast<std::size_t>(FieldType::Reference) + 1,
              "one row of kFieldTypeTraits per FieldType");

// The row of `type`; a value outside FieldType reads as None.
constexpr const FieldTypeTraits& TraitsOf(FieldType type) {
  const auto n = static_cast<std::size_t>(type);
  return n < std::size(kFieldTypeTraits) ? kFieldTypeTraits[n] : kFieldTypeTraits[0];
}

// True for the texts whose characters lie in the field's own bytes.
constexpr bool IsInlineText(FieldType type) { return TraitsOf(type).inlineText; }

class FieldRef {
 public:
  FieldRef() = default;
  FieldRef(FieldType type, void* address, std::uint32_t size) : type_(type), address_(address), size_(size) {}

  // Typed constructors from C++ objects; the type is deduced (see Of below).
  template <typename T>
  static FieldRef Of(T& object);

  FieldType type() const { return type_; }
  void* address() const { return address_; }
  std::uint32_t size() const { return size_; }  // bytes the field occupies
  bool empty() const { return type_ == FieldType::None || address_ == nullptr; }
  bool isText() const;
  bool isNumeric() const;  // integers, reals and dates
  // The most characters a text form can hold (size for fixed texts, size - 1 for the
  // zero-terminated and prefixed kinds); for numbers the width of their widest text form.
  std::uint32_t capacity() const;

  // The value as text: a fixed text with its trailing blanks, other texts as stored,
  // numbers in decimal (reals without trailing zeros), dates as their day number.
  std::string text() const;
  // The stored characters of a text field without a copy (a fixed text with its trailing
  // blanks); empty for every other field.
  std::string_view textView() const;
  std::int64_t integer() const;  // texts read as numbers (0 when none)
  double real() const;
  void* pointer() const;  // the Reference value, nullptr for every other type

  void assign(const FieldRef& from);  // typed copy with conversion
  void assignText(std::string_view value);
  void assignInteger(std::int64_t value);
  void assignReal(double value);
  void assignPointer(void* value);  // only for Reference fields

  // <0, 0, >0 as the runtime orders: texts blank-padded and by unsigned byte, numbers
  // numerically (a NaN below every other real), references by address. An empty reference
  // compares as empty text with a text and as 0 with a number.
  int compare(const FieldRef& other) const;
  int compareText(std::string_view value) const;

  // clear(0): blanks for texts, 0 for numbers, nullptr for references;
  // clear(1): the highest value of the type (texts all 0xFF bytes);
  // clear(-1): the lowest value (texts all zero bytes, numbers their minimum).
  // A zero-terminated text keeps its terminator and a prefixed text its length byte.
  void clear(int direction = 0);

  friend bool operator==(const FieldRef& a, const FieldRef& b) {
    return a.type_ == b.type_ && a.address_ == b.address_ && a.size_ == b.size_;
  }

 private:
  FieldType type_ = FieldType::None;
  void* address_ = nullptr;
  std::uint32_t size_ = 0;
};

// The FieldType that holds a C++ member of type T.
template <typename T>
constexpr FieldType FieldTypeOf() {
  using U = std::remove_cv_t<T>;
  if constexpr (std::is_same_v<U, std::int8_t>) return FieldType::Int8;
  else if constexpr (std::is_same_v<U, std::uint8_t>) return FieldType::UInt8;
  else if constexpr (std::is_same_v<U, std::int16_t>) return FieldType::Int16;
  else if constexpr (std::is_same_v<U, std::uint16_t>) return FieldType::UInt16;
  else if constexpr (std::is_same_v<U, std::int32_t>) return FieldType::Int32;
  else if constexpr (std::is_same_v<U, std::uint32_t>) return FieldType::UInt32;
  else if constexpr (std::is_same_v<U, double>) return FieldType::Real;
  else if constexpr (std::is_same_v<U, Date>) return FieldType::Date;
  else if constexpr (std::is_same_v<U, TextRef>) return FieldType::TextRef;
  else if constexpr (std::is_pointer_v<U>) return FieldType::Reference;
  else if constexpr (std::is_array_v<U> && std::is_same_v<std::remove_extent_t<U>, char>) return FieldType::FixedText;
  else if constexpr (requires { U::bytes; } && sizeof(U) == sizeof(U::bytes)) return FieldType::CString;
  else if constexpr (requires {
                       U::length;
                       U::bytes;
                     })
    return FieldType::PString;
  else static_assert(sizeof(U) == 0, "no runtime field type for this C++ type");
}

template <typename T>
FieldRef FieldRef::Of(T& object) {
  return FieldRef(FieldTypeOf<T>(), const_cast<std::remove_cv_t<T>*>(&object), sizeof(T));
}

}  // namespace qor

// Helpers of the string thumb tests: names written here in UTF-8 and stored in the data
// file's single-byte set, and values handed to a thumb as a record's last-name field
// holds them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "browse/string_thumb.h"
#include "platform/core/field_ref.h"
#include "platform/core/text.h"

namespace quillet::testing {

// A name written in UTF-8 here, stored in the data file's single-byte set.
inline std::string Name(std::string_view utf8) { return qor::Utf8ToCp1252(utf8); }

// A fixed-text field holding `value`, as a record's last name would.
struct NameField {
  explicit NameField(std::string_view value) { qor::StoreFixed(text, sizeof(text), value); }
  qor::FieldRef ref() { return qor::FieldRef::Of(text); }
  char text[20];
};

// The thumb's position of `value`.
inline std::uint8_t PercentOf(StringThumb& thumb, std::string_view value) {
  NameField field(value);
  return thumb.PercentFor(field.ref());
}

// Gives the thumb the bounds `low` (the first record's value) and `high` (the last's).
inline void Bound(StringThumb& thumb, std::string_view low, std::string_view high) {
  NameField lowField(low), highField(high);
  thumb.SetBounds(lowField.ref(), highField.ref());
}

}  // namespace quillet::testing

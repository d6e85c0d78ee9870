// Storing UTF-8 values in the record's text fields, as the program would: converted to
// Windows-1252 (a character without a Windows-1252 form becomes '?'), cut to the field's
// length, padded with blanks; and telling what was changed on the way, so that an import
// can report it. Pure functions, safe from any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/field_ref.h"

namespace kvd {

struct TextStoring {
  // Each character that had no Windows-1252 form, as UTF-8 ("Ł"), and each byte sequence
  // that is not UTF-8, as "byte 0xC3"; in order, each once.
  std::vector<std::string> replaced;
  bool nul = false;          // NUL characters, which a text cannot hold, became '?'
  bool cut = false;          // characters beyond the field's capacity were dropped
  std::size_t length = 0;    // characters of the converted value, trailing blanks not counted
  std::size_t capacity = 0;  // characters the field holds
  std::string storedUtf8;    // the field's value afterwards, UTF-8, without trailing blanks
};

// Stores `utf8` in the text field `field` (a fixed, zero-terminated or prefixed text).
TextStoring StoreUtf8Text(qor::FieldRef field, std::string_view utf8);

// The field's text as UTF-8 without trailing blanks (for export and reports).
std::string TextFieldAsUtf8(const qor::FieldRef& field);

}  // namespace kvd

#include "tools/kvd/text_value.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/text.h"

namespace kvd {

namespace {

// The length of the UTF-8 sequence that `lead` starts, or 1 for a byte that starts none.
std::size_t SequenceLength(unsigned char lead) {
  if (lead < 0xC2) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  if (lead < 0xF5) return 4;
  return 1;
}

// The characters and broken sequences of `utf8` that Utf8ToCp1252 replaces.
std::vector<std::string> ReplacedPieces(std::string_view utf8) {
  std::vector<std::string> pieces;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[pos]);
    std::size_t end = pos + 1;
    const std::size_t wanted = SequenceLength(lead);
    while (end < utf8.size() && end - pos < wanted && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) ++end;
    const std::string_view piece = utf8.substr(pos, end - pos);
    std::size_t replaced = 0;
    qor::Utf8ToCp1252(piece, &replaced);
    if (replaced > 0) {
      std::string name;
      if (piece.size() == wanted && wanted > 1) {
        name = std::string(piece);
      } else {
        char text[24];
        std::snprintf(text, sizeof text, "byte 0x%02X", lead);
        name = text;
      }
      if (std::find(pieces.begin(), pieces.end(), name) == pieces.end()) pieces.push_back(std::move(name));
    }
    pos = end;
  }
  return pieces;
}

}  // namespace

TextStoring StoreUtf8Text(qor::FieldRef field, std::string_view utf8) {
  TextStoring result;
  result.capacity = field.capacity();
  // Plain ASCII without NUL, as nearly every value is, is its own Windows-1252 form.
  if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return c != '\0' && static_cast<unsigned char>(c) < 0x80; })) {
    result.length = qor::TrimRight(utf8).size();
    result.cut = result.length > result.capacity;
    field.assignText(utf8);
    if (result.cut) result.storedUtf8 = TextFieldAsUtf8(field);
    return result;
  }
  std::size_t replacedCount = 0;
  std::string single = qor::Utf8ToCp1252(utf8, &replacedCount);
  if (replacedCount > 0) result.replaced = ReplacedPieces(utf8);
  // A NUL would end the text for every program that reads the file.
  result.nul = std::find(single.begin(), single.end(), '\0') != single.end();
  std::replace(single.begin(), single.end(), '\0', '?');
  result.length = qor::TrimRight(single).size();
  result.cut = result.length > result.capacity;
  field.assignText(single);
  if (replacedCount > 0 || result.nul || result.cut) result.storedUtf8 = TextFieldAsUtf8(field);
  return result;
}

std::string TextFieldAsUtf8(const qor::FieldRef& field) { return qor::Cp1252ToUtf8(qor::TrimRight(field.text())); }

}  // namespace kvd

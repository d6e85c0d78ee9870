/*
 * Converts between a field's stored value and the text an entry control shows or takes back. The
 * letter after the picture's '@' picks the conversion in both directions; without one the field's
 * text form is used. A typed date or number is first parsed as a whole, then stored and read back,
 * so a refused one leaves the field as it was. Nothing is kept between calls; the only state
 * touched is the field passed in.
 */
#include "platform/ui/entry_picture.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "platform/core/calendar.h"
#include "platform/core/text.h"
#include "platform/ui/list_format.h"

namespace qor {

namespace {

// Answers the lower-cased letter, so "@S20" and "@s20" are both 's'; 0 stands for no picture. The
// cast matters because tolower is undefined for negative char values.
char PictureKind(std::string_view picture) {
  if (picture.size() < 2 || picture[0] != '@') return 0;
  return static_cast<char>(std::tolower(static_cast<unsigned char>(picture[1])));
}

// N of "@sN" (0 when the picture gives no length).
std::size_t PictureLength(std::string_view picture) {
  std::size_t length = 0;
  for (std::size_t i = 2; i < picture.size() && picture[i] >= '0' && picture[i] <= '9'; ++i) {
    // The guard ends growth at six digits, so a long run of them cannot overflow: "@s20" gives 2,
    // then 20.
    if (length < 100000) length = length * 10 + static_cast<std::size_t>(picture[i] - '0');
  }
  return length;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return TrimRight(text);
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// An optional sign and decimal digits, blanks around them; blank is 0.
std::optional<std::int64_t> ReadWholeNumber(std::string_view text) {
  text = Trimmed(text);
  if (text.empty()) return 0;
  bool negative = false;
  if (text.front() == '-' || text.front() == '+') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // Refuses before multiplying, so that value * 10 plus any digit stays within 64 bits.
    if (value > (std::numeric_limits<std::int64_t>::max() - 9) / 10) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

// Assigns `value` when the field holds it exactly; false (the field unchanged) otherwise.
bool AssignExactly(FieldRef field, std::int64_t value) {
  // Keeps the raw bytes, because a value the field cannot hold shows only after storing it, when
  // the read-back differs; the bytes then go back.
  std::vector<char> before(field.size());
  std::memcpy(before.data(), field.address(), field.size());
  field.assignInteger(value);
  if (field.integer() == value) return true;
  std::memcpy(field.address(), before.data(), field.size());
  return false;
}

}  // namespace

std::size_t EntryTextLimit(std::string_view picture, const FieldRef& field) {
  if (field.empty()) return 0;
  // 0 here means that the field itself sets no limit.
  const std::size_t holds = field.isText() ? field.capacity() : 0;
  switch (PictureKind(picture)) {
    case 's': {
      const std::size_t length = PictureLength(picture);
      if (length == 0) return holds;
      // "@s20" on a text field holding 10 gives 10; on a field that is not text it gives 20.
      return holds == 0 ? length : std::min(length, holds);
    }
    case 0: return holds;
    default: return 0;
  }
}

std::string EntryText(std::string_view picture, const FieldRef& value) {
  if (value.empty()) return {};
  std::string text = FormatPicture(picture, value);
  if (value.isText() || PictureKind(picture) == 's') text = std::string(TrimRight(text));
  return text;
}

std::string ReadEntryText(std::string_view picture, std::string_view text, FieldRef field) {
  if (field.empty()) return {};
  switch (PictureKind(picture)) {
    case 's': {
      const std::size_t length = PictureLength(picture);
      field.assignText(length > 0 && text.size() > length ? text.substr(0, length) : text);
      return {};
    }
    case 'd': {
      const DateReading reading = ReadDateText(text);
      if (!reading.dayNumber) {
        return Quoted(Trimmed(text)) + " is not a date (" + reading.problem +
               ").\nType the date as mm/dd/yyyy, or leave it blank for no date.";
      }
      if (!AssignExactly(field, *reading.dayNumber)) return Quoted(Trimmed(text)) + " cannot be stored here.";
      return {};
    }
    case 'n': {
      const std::optional<std::int64_t> number = ReadWholeNumber(text);
      if (!number) return Quoted(Trimmed(text)) + " is not a whole number.";
      if (!AssignExactly(field, *number)) return Quoted(Trimmed(text)) + " is too large for this field.";
      return {};
    }
    default: field.assignText(text); return {};
  }
}

}  // namespace qor

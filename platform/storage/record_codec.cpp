/*
 * Carries field and memo values between the record buffer and a statement, and judges stored
 * values before a field takes them. BindField and BindMemo write; ReadField and ReadMemo read.
 * ReadField checks a text stored for a text field by itself and leaves the other cases to
 * StoredValueProblem, so a change to the rules for texts must be made in both places. Record
 * versions have their own, stricter check in StoredVersionProblem.
 */
#include "platform/storage/record_codec.h"

#include <algorithm>
#include <cstdint>

#include "platform/core/calendar.h"
#include "platform/core/text.h"

namespace qor::storage {

std::uint32_t TextCapacity(FieldType type, std::uint32_t size) {
  switch (type) {
    case FieldType::FixedText: return size;
    case FieldType::CString: return size == 0 ? 0 : size - 1;
    // One byte of the size is set aside and the rest is capped at 255, so a size of 10 holds 9
    // characters and a size of 300 holds 255. Zero is caught first, since size - 1 is unsigned and
    // would wrap to a huge capacity.
    case FieldType::PString: return size == 0 ? 0 : std::min<std::uint32_t>(size - 1, 255);
    default: return 0;
  }
}

void BindField(ValueSink& values, int parameter, const FieldRef& field) {
  if (IsInlineText(field.type())) {
    std::string_view text = field.textView();
    // Only fixed texts lose their trailing blanks; in the other text types a blank at the end is
    // part of the value and is stored.
    if (field.type() == FieldType::FixedText) text = TrimRight(text);
    // Plain ASCII is its own UTF-8: the common case is bound as it stands, where it lies.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
      values.bindTextInPlace(parameter, text);
      return;
    }
    // The converted string is a temporary that ends with this statement, so it cannot be bound in
    // place as the ASCII text above is.
    values.bindText(parameter, Cp1252ToUtf8(text));
  } else if (field.type() == FieldType::Real) {
    values.bindReal(parameter, field.real());
  } else {
    values.bindInt(parameter, field.integer());
  }
}

namespace {

// The range of an integer field type; false for the others.
bool RangeOf(FieldType type, std::int64_t& low, std::int64_t& high) {
  switch (type) {
    case FieldType::Int8: low = INT8_MIN, high = INT8_MAX; return true;
    case FieldType::UInt8: low = 0, high = UINT8_MAX; return true;
    case FieldType::Int16: low = INT16_MIN, high = INT16_MAX; return true;
    case FieldType::UInt16: low = 0, high = UINT16_MAX; return true;
    case FieldType::Int32:
    case FieldType::Date: low = INT32_MIN, high = INT32_MAX; return true;
    case FieldType::UInt32: low = 0, high = UINT32_MAX; return true;
    // For these types low and high stay as the caller set them, and no range check applies.
    default: return false;
  }
}

const char* KindOf(ColumnKind kind) {
  switch (kind) {
    case ColumnKind::Integer: return "an integer";
    case ColumnKind::Real: return "a real";
    case ColumnKind::Text: return "a text";
    case ColumnKind::Null: return "nothing";
    default: return "a blob";
  }
}

}  // namespace

std::string StoredValueProblem(const Statement& statement, int column, FieldType type) {
  const ColumnKind stored = statement.kind(column);
  // NULL passes for every type, so ReadField goes on to read it through the column accessors and
  // reports success.
  if (stored == ColumnKind::Null) return {};
  if (IsInlineText(type)) {
    if (stored == ColumnKind::Blob) return "holds a blob where a text belongs";
    if (stored != ColumnKind::Text) return {};
    const std::string_view bytes = statement.columnBytes(column);
    if (bytes.find('\0') != std::string_view::npos) return "holds a text with a NUL inside";
    if (!IsUtf8(bytes)) return "holds a text that is not UTF-8";
    return {};
  }
  const char* what = type == FieldType::Date ? "a date" : type == FieldType::Real ? "a real" : "an integer";
  if (type == FieldType::Real) {
    // An integer is accepted for a real field, but a real is refused for an integer field, even
    // one without a fraction.
    return stored == ColumnKind::Integer || stored == ColumnKind::Real
               ? std::string()
               : std::string("holds ") + KindOf(stored) + " where " + what + " belongs";
  }
  // The kind is checked before columnInt is called, so that a text or a real is never turned into
  // a number on the way to the range check.
  if (stored != ColumnKind::Integer) return std::string("holds ") + KindOf(stored) + " where " + what + " belongs";
  std::int64_t low = 0, high = 0;
  const std::int64_t value = statement.columnInt(column);
  // For example, 200 stored for an Int8 field gives "holds 200, outside its range (-128 to 127)".
  if (RangeOf(type, low, high) && (value < low || value > high)) {
    return "holds " + std::to_string(value) + ", outside " +
           (type == FieldType::Date ? std::string("a day number") : "its range") + " (" + std::to_string(low) + " to " +
           std::to_string(high) + ")";
  }
  // A date of no year the runtime can write or read as a text (0 is no date).
  static const std::int64_t firstDay = DayOfCalendarDate({kFirstTextYear, 1, 1});
  static const std::int64_t lastDay = DayOfCalendarDate({kLastTextYear, 12, 31});
  // A date has already passed the 32-bit range check above; this narrower one adds the limits of
  // the calendar.
  if (type == FieldType::Date && value != 0 && (value < firstDay || value > lastDay)) {
    return "holds " + std::to_string(value) + ", a day outside the years " + std::to_string(kFirstTextYear) + " to " +
           std::to_string(kLastTextYear) + " (" + std::to_string(firstDay) + " to " + std::to_string(lastDay) + ")";
  }
  return {};
}

std::string StoredVersionProblem(const Statement& statement, int column) {
  const ColumnKind stored = statement.kind(column);
  // Unlike a field value, a version may not be NULL: that is reported as "its version holds
  // nothing, not a number".
  if (stored != ColumnKind::Integer) return std::string("its version holds ") + KindOf(stored) + ", not a number";
  const std::int64_t version = statement.columnInt(column);
  if (version >= 1 && version <= kMostVersion) return {};
  return "its version holds " + std::to_string(version) + ", outside 1 to " + std::to_string(kMostVersion);
}

bool ReadField(const Statement& statement, int column, FieldRef field) {
  if (IsInlineText(field.type()) && statement.kind(column) == ColumnKind::Text) {
    // The common case, judged and copied in one pass over its bytes: a stored text fits
    // unless it holds a NUL or is not UTF-8 (as StoredValueProblem says); plain ASCII
    // needs no conversion.
    const std::string_view utf8 = statement.columnBytes(column);
    bool ascii = true;
    for (const char c : utf8) {
      // A NUL ends the scan at once, and the field is blanked so that it does not keep the text of
      // an earlier record.
      if (c == '\0') {
        field.assignText({});
        return false;
      }
      ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    }
    if (ascii) {
      field.assignText(utf8);
    } else if (IsUtf8(utf8)) {
      field.assignText(Utf8ToCp1252(utf8));
    } else {
      field.assignText({});
      return false;
    }
    return true;
  }
  if (!StoredValueProblem(statement, column, field.type()).empty()) {
    if (IsInlineText(field.type())) {
      field.assignText({});
    } else {
      // Also clears real fields, which have no branch of their own here.
      field.assignInteger(0);
    }
    return false;
  }
  if (IsInlineText(field.type())) {
    field.assignText(statement.columnBytes(column));  // a number as text, or NULL's empty text: ASCII
  } else if (field.type() == FieldType::Real) {
    field.assignReal(statement.columnReal(column));
  } else {
    field.assignInteger(statement.columnInt(column));
  }
  return true;
}

void BindMemo(ValueSink& values, int parameter, std::string_view text) {
  values.bindText(parameter, Cp1252ToUtf8(text));
}

std::string ReadMemo(const Statement& statement, int column, std::uint32_t size) {
  std::string memo = Utf8ToCp1252(statement.columnBytes(column));
  // The cut comes after the conversion, so size counts Windows-1252 bytes: an "é" that takes two
  // bytes in UTF-8 counts as one, and no character is split.
  if (memo.size() > size) memo.resize(size);
  return memo;
}

}  // namespace qor::storage

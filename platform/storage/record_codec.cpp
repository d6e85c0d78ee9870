#include "platform/storage/record_codec.h"

#include <algorithm>
#include <cstdint>

#include "platform/core/text.h"

namespace qor::storage {

std::uint32_t TextCapacity(FieldType type, std::uint32_t size) {
  switch (type) {
    case FieldType::FixedText: return size;
    case FieldType::CString: return size == 0 ? 0 : size - 1;
    case FieldType::PString: return size == 0 ? 0 : std::min<std::uint32_t>(size - 1, 255);
    default: return 0;
  }
}

void BindField(sqlite3_stmt* statement, int parameter, const FieldRef& field) {
  if (IsInlineText(field.type())) {
    std::string_view text = field.textView();
    if (field.type() == FieldType::FixedText) text = TrimRight(text);
    // Plain ASCII is its own UTF-8: the common case is bound as it stands, where it lies.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
      sqlite3_bind_text(statement, parameter, text.empty() ? "" : text.data(), static_cast<int>(text.size()),
                        SQLITE_STATIC);  // "" rather than no pointer: an empty text, not NULL
      return;
    }
    std::string utf8 = Cp1252ToUtf8(text);
    sqlite3_bind_text(statement, parameter, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
  } else if (field.type() == FieldType::Real) {
    sqlite3_bind_double(statement, parameter, field.real());
  } else {
    sqlite3_bind_int64(statement, parameter, field.integer());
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
    default: return false;
  }
}

const char* KindOf(int sqliteType) {
  switch (sqliteType) {
    case SQLITE_INTEGER: return "an integer";
    case SQLITE_FLOAT: return "a real";
    case SQLITE_TEXT: return "a text";
    default: return "a blob";
  }
}

}  // namespace

std::string StoredValueProblem(sqlite3_stmt* statement, int column, FieldType type) {
  const int stored = sqlite3_column_type(statement, column);
  if (stored == SQLITE_NULL) return {};
  if (IsInlineText(type)) {
    if (stored == SQLITE_BLOB) return "holds a blob where a text belongs";
    if (stored != SQLITE_TEXT) return {};
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
    const auto size = static_cast<std::size_t>(sqlite3_column_bytes(statement, column));
    if (bytes && std::string_view(bytes, size).find('\0') != std::string_view::npos) return "holds a text with a NUL inside";
    return {};
  }
  const char* what = type == FieldType::Date ? "a date" : type == FieldType::Real ? "a real" : "an integer";
  if (type == FieldType::Real) {
    return stored == SQLITE_INTEGER || stored == SQLITE_FLOAT ? std::string() : std::string("holds ") + KindOf(stored) + " where " + what + " belongs";
  }
  if (stored != SQLITE_INTEGER) return std::string("holds ") + KindOf(stored) + " where " + what + " belongs";
  std::int64_t low = 0, high = 0;
  const std::int64_t value = sqlite3_column_int64(statement, column);
  if (RangeOf(type, low, high) && (value < low || value > high)) {
    return "holds " + std::to_string(value) + ", outside " + (type == FieldType::Date ? std::string("a day number") : "its range") +
           " (" + std::to_string(low) + " to " + std::to_string(high) + ")";
  }
  return {};
}

bool ReadField(sqlite3_stmt* statement, int column, FieldRef field) {
  if (!StoredValueProblem(statement, column, field.type()).empty()) {
    if (IsInlineText(field.type())) {
      field.assignText({});
    } else {
      field.assignInteger(0);
    }
    return false;
  }
  if (IsInlineText(field.type())) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    int size = sqlite3_column_bytes(statement, column);
    std::string_view utf8 = text ? std::string_view(text, static_cast<std::size_t>(size)) : std::string_view();
    // Plain ASCII needs no conversion: the common case is copied straight in.
    bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
      field.assignText(utf8);
    } else {
      field.assignText(Utf8ToCp1252(utf8));
    }
  } else if (field.type() == FieldType::Real) {
    field.assignReal(sqlite3_column_double(statement, column));
  } else {
    field.assignInteger(sqlite3_column_int64(statement, column));
  }
  return true;
}

void BindMemo(sqlite3_stmt* statement, int parameter, std::string_view text) {
  std::string utf8 = Cp1252ToUtf8(text);
  sqlite3_bind_text(statement, parameter, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

std::string ReadMemo(sqlite3_stmt* statement, int column, std::uint32_t size) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  int bytes = sqlite3_column_bytes(statement, column);
  std::string memo = text ? Utf8ToCp1252(std::string_view(text, static_cast<std::size_t>(bytes))) : std::string();
  if (memo.size() > size) memo.resize(size);
  return memo;
}

}  // namespace qor::storage

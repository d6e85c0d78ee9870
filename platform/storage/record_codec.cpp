#include "platform/storage/record_codec.h"

#include <algorithm>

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
    std::string utf8 = Cp1252ToUtf8(text);
    sqlite3_bind_text(statement, parameter, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
  } else if (field.type() == FieldType::Real) {
    sqlite3_bind_double(statement, parameter, field.real());
  } else {
    sqlite3_bind_int64(statement, parameter, field.integer());
  }
}

void ReadField(sqlite3_stmt* statement, int column, FieldRef field) {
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

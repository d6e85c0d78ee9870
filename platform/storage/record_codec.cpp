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

void BindField(ValueSink& values, int parameter, const FieldRef& field) {
  if (IsInlineText(field.type())) {
    std::string_view text = field.textView();
    if (field.type() == FieldType::FixedText) text = TrimRight(text);
    values.bindText(parameter, Cp1252ToUtf8(text));
  } else if (field.type() == FieldType::Real) {
    values.bindReal(parameter, field.real());
  } else {
    values.bindInt(parameter, field.integer());
  }
}

void ReadField(const Statement& statement, int column, FieldRef field) {
  if (IsInlineText(field.type())) {
    std::string_view utf8 = statement.columnBytes(column);
    // Plain ASCII needs no conversion: the common case is copied straight in.
    bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
      field.assignText(utf8);
    } else {
      field.assignText(Utf8ToCp1252(utf8));
    }
  } else if (field.type() == FieldType::Real) {
    field.assignReal(statement.columnReal(column));
  } else {
    field.assignInteger(statement.columnInt(column));
  }
}

void BindMemo(ValueSink& values, int parameter, std::string_view text) { values.bindText(parameter, Cp1252ToUtf8(text)); }

std::string ReadMemo(const Statement& statement, int column, std::uint32_t size) {
  std::string memo = Utf8ToCp1252(statement.columnBytes(column));
  if (memo.size() > size) memo.resize(size);
  return memo;
}

}  // namespace qor::storage

#include "platform/core/record_layout.h"

#include "platform/core/text.h"

namespace qor {

const FieldDecl& RecordLayout::field(int n) const {
  static const FieldDecl kNone;
  if (n < 1 || n > fieldCount()) return kNone;
  return fields_[static_cast<std::size_t>(n - 1)];
}

int RecordLayout::find(std::string_view label) const {
  const std::string wanted = Upper(label);
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (Upper(fields_[i].label) == wanted) return static_cast<int>(i + 1);
  }
  return 0;
}

FieldRef RecordLayout::ref(void* record, int n) const {
  const FieldDecl& decl = field(n);
  // A declaration that reaches past the record gives no reference rather than one that
  // would read or write outside it.
  if (record == nullptr || decl.type == FieldType::None || std::uint64_t{decl.offset} + decl.size > size_) {
    return {};
  }
  return FieldRef(decl.type, static_cast<char*>(record) + decl.offset, decl.size);
}

void ClearRecord(const RecordLayout& layout, void* record, int direction) {
  for (int n = 1; n <= layout.fieldCount(); ++n) layout.ref(record, n).clear(direction);
}

}  // namespace qor

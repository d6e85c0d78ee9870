// FileManager: a write refused because another station changed the record meanwhile.
// What this station was writing is compared with the record as it now is, field by
// field, and what the person changed is carried over onto it, so that neither station's
// change is lost.
#include <cstring>
#include <string>

#include "errors/error_ids.h"
#include "files/file_manager.h"
#include "files/file_manager_layouts.h"
#include "platform/core/record_layout.h"
#include "platform/core/text.h"
#include "platform/storage/file.h"
#include "platform/storage/file_decl.h"
#include "platform/storage/file_services.h"
#include "platform/storage/properties.h"
#include "platform/ui/list_format.h"

namespace quillet {

namespace {

// The bytes of a record as a copy keeps them, padded back to the record's size.
std::string Padded(std::string_view bytes, std::uint32_t size) {
  std::string padded(bytes.substr(0, size));
  padded.resize(size, ' ');
  return padded;
}

// A field's value as the person reads it: a text without trailing blanks, a date as
// mm/dd/yyyy (blank for none), a number as its digits.
std::string Shown(const qor::FieldDecl& field, const char* record) {
  const qor::FieldRef value(field.type, const_cast<char*>(record) + field.offset, field.size);
  return std::string(qor::TrimRight(qor::FormatPicture(field.type == qor::FieldType::Date ? "@d02b" : "", value)));
}

}  // namespace

std::string FileManager::ChangedFieldsText(std::string_view written) const {
  if (FILE == nullptr || RecordStart() == nullptr) return {};
  const std::string mine = Padded(written, RecordSize());
  const auto* now = static_cast<const char*>(RecordStart());
  std::string text;
  for (const qor::FieldDecl& field : FILE->layout().fields()) {
    if (field.offset + field.size > RecordSize()) continue;
    if (std::memcmp(mine.data() + field.offset, now + field.offset, field.size) == 0) continue;
    text += "\n" + qor::ColumnNameOf(field.label) + ": \"" + Shown(field, now) + "\" (saved by the other station), \"" +
            Shown(field, mine.data()) + "\" (here)";
  }
  return text.empty() ? text : "\n" + text;
}

bool FileManager::ChangedElsewhere() {
  const std::uint16_t noted = Usage().LASTERROR;
  return noted == error_id::kChangedElsewhere || noted == error_id::kChangedElsewhereRecall;
}

void FileManager::MergeChangedFields(std::uint16_t base, std::uint16_t typed) {
  if (FILE == nullptr || RecordStart() == nullptr) return;
  BufferCopy baseCopy, typedCopy;
  if (!FindCopy(base, &baseCopy) || !FindCopy(typed, &typedCopy)) return;
  const std::string before = Padded(baseCopy.BUFFER.view(), RecordSize());
  const std::string after = Padded(typedCopy.BUFFER.view(), RecordSize());
  auto* now = static_cast<char*>(RecordStart());
  for (const qor::FieldDecl& field : FILE->layout().fields()) {
    if (field.offset + field.size > RecordSize()) continue;
    if (std::memcmp(before.data() + field.offset, after.data() + field.offset, field.size) == 0) continue;
    std::memcpy(now + field.offset, after.data() + field.offset, field.size);
  }
  const int memos = MemoCount();
  for (int i = 1; i <= memos; ++i) {
    if (!FindCopy(base + i, &baseCopy) || !FindCopy(typed + i, &typedCopy)) continue;
    if (qor::TrimRight(baseCopy.BUFFER.view()) == qor::TrimRight(typedCopy.BUFFER.view())) continue;
    qor::FILE_SET_PROPERTY(*FILE, qor::prop::MemoPart, -i, qor::TrimRight(typedCopy.BUFFER.view()));
  }
}

}  // namespace quillet

/*
 * Describes the manager's plain queue records field by field and turns property texts into
 * numbers. Each layout is a local static, built on the first call and returned by reference, so
 * all queues made from it share one description. The order of the add calls numbers the fields
 * from 1, and the queue keys in the header rely on those numbers: moving a field here means
 * changing its key there.
 */
#include "files/file_manager_layouts.h"

#include <charconv>

#include "platform/core/text.h"

namespace quillet::detail {

// ID must stay first, as SelectUsage looks rows up through kUsageById, which is field 1.
const qor::RecordLayout& UsageLayout() {
  static const qor::RecordLayout layout = qor::RecordLayout::Of<FileUsage>()
                                              .add("ID", &FileUsage::ID)
                                              .add("USED", &FileUsage::USED)
                                              .add("OPENED", &FileUsage::OPENED)
                                              .add("ATEOF", &FileUsage::ATEOF)
                                              .add("AUTOINCDONE", &FileUsage::AUTOINCDONE)
                                              .add("LASTERROR", &FileUsage::LASTERROR);
  return layout;
}

// No queue key refers to these fields: KEYS rows stay in the order of declaration, and PRIMARYKEY
// is a row number in that order.
const qor::RecordLayout& KeyEntryLayout() {
  static const qor::RecordLayout layout = qor::RecordLayout::Of<KeyEntry>()
                                              .add("KEY", &KeyEntry::KEY)
                                              .add("DESCRIPTION", &KeyEntry::DESCRIPTION)
                                              .add("FIELDS", &KeyEntry::FIELDS)
                                              .add("AUTOINC", &KeyEntry::AUTOINC)
                                              .add("DUPS", &KeyEntry::DUPS)
                                              .add("NOCASE", &KeyEntry::NOCASE);
  return layout;
}

const qor::RecordLayout& ComponentLayout() {
  // FIELD is a field reference, which the queue copies with the record but has no
  // field type of its own; only the plain fields are declared.
  static const qor::RecordLayout layout = qor::RecordLayout::Of<KeyComponent>()
                                              .add("FIELDNAME", &KeyComponent::FIELDNAME)
                                              .add("ASCEND", &KeyComponent::ASCEND);
  return layout;
}

// ID comes first to match kCopyById.
const qor::RecordLayout& CopyLayout() {
  static const qor::RecordLayout layout =
      qor::RecordLayout::Of<BufferCopy>().add("ID", &BufferCopy::ID).add("BUFFER", &BufferCopy::BUFFER);
  return layout;
}

// BUFFER is declared before ID, which makes ID field 2, the number in kStateById.
const qor::RecordLayout& StateLayout() {
  static const qor::RecordLayout layout = qor::RecordLayout::Of<FileState>()
                                              .add("BUFFER", &FileState::BUFFER)
                                              .add("ID", &FileState::ID)
                                              .add("WHELD", &FileState::WHELD)
                                              .add("WWATCH", &FileState::WWATCH)
                                              .add("POS", &FileState::POS)
                                              .add("KEY", &FileState::KEY);
  return layout;
}

// Blanks are trimmed first because from_chars doesn't skip them. " 12 " gives 12 and "12abc" also
// gives 12, while an empty text, "abc" or a number too large for the type leaves 0.
long long PropertyNumber(std::string_view value) {
  const std::string_view text = qor::Trim(value);
  long long number = 0;
  std::from_chars(text.data(), text.data() + text.size(), number);
  return number;
}

}  // namespace quillet::detail

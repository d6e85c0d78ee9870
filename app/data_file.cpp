/*
 * Builds the declaration of the data file from the field table and holds the one record buffer and
 * the one file object over it. The parts feed one another: the layout goes into the declaration,
 * and the first call of DataFile hands the declaration and the buffer's address to the file.
 */
#include "app/data_file.h"

#include "platform/core/text.h"

namespace quillet {

const qor::RecordLayout& DataRecordLayout() {
#define QUILLET_ADD_FIELD(member, ...) .add(QUILLET_DATA_LABEL(member), &DataRecord::member)
  // Each row of the table becomes one add call, so the fields get their numbers in table order;
  // DataFieldRef relies on this when it uses a role's value as the field number.
  static const qor::RecordLayout layout = qor::RecordLayout::Of<DataRecord>() QUILLET_DATA_FIELDS(QUILLET_ADD_FIELD);
#undef QUILLET_ADD_FIELD
  return layout;
}

qor::FieldRef DataFieldRef(DataRecord& record, DataField role) {
  return DataRecordLayout().ref(&record, static_cast<int>(role));
}

std::string_view DataText(const DataRecord& record, DataField role) {
  // The cast only serves DataFieldRef's non-const parameter; nothing is written through it here.
  return qor::TrimRight(DataFieldRef(const_cast<DataRecord&>(record), role).textView());
}

qor::FileDecl DataFileDeclaration() {
  qor::FileDecl decl;
  decl.name = kDataFileName;
  decl.prefix = kDataPrefix;
  decl.driver = "KORVANTE";
  decl.layout = DataRecordLayout();
  qor::KeyDecl byLname;
  byLname.label = kByLnameLabel;
  byLname.components = {{KeyedField().number(), true}};
  byLname.duplicates = true;
  byLname.noCase = true;
  byLname.primary = false;
  decl.keys.push_back(byLname);
  // People are looked for by a part of their names.
  for (const DataFieldInfo& field : kDataFields) {
    if (field.has(kSearched)) decl.searchFields.push_back(field.number());
  }
  return decl;
}

DataRecord& DataRecordBuffer() {
  static DataRecord record{};
  return record;
}

qor::File& DataFile() {
  static qor::File file(DataFileDeclaration(), &DataRecordBuffer());
  return file;
}

// Keys count from 1, and the declaration pushes just this one; keys that the file has beyond it
// get the numbers from 2 on.
qor::Key& DataByLname() { return DataFile().key(1); }

}  // namespace quillet

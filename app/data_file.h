// The program's one data file, as its data dictionary declares it: "Data.kvd" in the
// working directory, driver KORVANTE, field prefix DAT, the record DataRecord (149 bytes)
// and the key DAT:BY_LNAME. The program and the kvd tool share this one declaration; its
// fields are those of the table in app/data_fields.h.
//
// DAT:BY_LNAME orders by its field (the one the table marks kKeyed) ignoring case,
// ascending, and allows duplicates (many people share a last name); it is not the primary
// key (the file has none), so positions name records by their record number.
#pragma once

#include <cstdint>
#include <string>

#include "app/data_fields.h"
#include "platform/core/field_ref.h"
#include "platform/core/record_layout.h"
#include "platform/storage/file.h"

namespace quillet {

// The record buffer: fixed length, each field right after the previous one; texts are
// Windows-1252 padded with blanks, dates signed 32-bit day numbers.
#pragma pack(push, 1)
struct DataRecord {
  QUILLET_DATA_FIELDS(QUILLET_DATA_MEMBER)
};
#pragma pack(pop)
static_assert(sizeof(DataRecord) == kDataRecordSize, "the data file's record has no gaps");

inline constexpr const char* kDataFileName = "Data.kvd";
// The view order of DAT:BY_LNAME, UPPER(label): reading a view in it goes through the
// key's index.
inline const std::string kByLnameOrder = std::string("UPPER(") + KeyedField().label + ")";

// The layout of DataRecord, field n as row n of the table.
const qor::RecordLayout& DataRecordLayout();

// Field `role` of `record`.
qor::FieldRef DataFieldRef(DataRecord& record, DataField role);
// The text of text field `role` of `record`, trailing blanks left out.
std::string_view DataText(const DataRecord& record, DataField role);

// The declaration of the data file (name, prefix, driver, the layout, the key DAT:BY_LNAME
// and the search index of new files).
qor::FileDecl DataFileDeclaration();

// The program-wide record buffer and the declared file over it (made on first use, living
// until the program ends). Not thread safe on first use; call from the main thread first.
DataRecord& DataRecordBuffer();
qor::File& DataFile();
qor::Key& DataByLname();  // DAT:BY_LNAME, key 1 of DataFile()

}  // namespace quillet

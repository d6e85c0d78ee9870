// The program's one data file, as its data dictionary declares it: "Data.kvd" in the
// working directory, driver KORVANTE, field prefix DAT, the 149-byte record DataRecord and
// the key DAT:BY_LNAME. The program and the kvd tool share this one declaration.
//
// DAT:BY_LNAME orders by last name ignoring case, ascending, and allows duplicates (many
// people share a last name); it is not the primary key (the file has none), so positions
// name records by their record number. Its order text is UPPER(DAT:LNAME).
#pragma once

#include <cstdint>

#include "platform/core/field_types.h"
#include "platform/storage/file.h"

namespace quillet {

// The record buffer: fixed length, each field right after the previous one; texts are
// Windows-1252 padded with blanks, dates signed 32-bit day numbers.
#pragma pack(push, 1)
struct DataRecord {
  char LNAME[20];
  char FNAME[20];
  char ADD1[20];
  char CITYFROM[20];
  char STATEFROM[20];
  char ZIPFROM[20];
  char COUNTRYFROM[20];
  char SEX[1];
  qor::Date LA_DATE;
  qor::Date ENTERED_DATE;
};
#pragma pack(pop)
static_assert(sizeof(DataRecord) == 149, "the data file's record is 149 bytes");

inline constexpr const char* kDataFileName = "Data.kvd";
inline constexpr const char* kByLnameLabel = "DAT:BY_LNAME";
// The view order of DAT:BY_LNAME: reading a view in it goes through the key's index.
inline constexpr const char* kByLnameOrder = "UPPER(DAT:LNAME)";

// The declaration of the data file (name, prefix, driver, layout with the labels
// "DAT:LNAME" ... "DAT:ENTERED_DATE", the key DAT:BY_LNAME on field 1).
qor::FileDecl DataFileDeclaration();

// The program-wide record buffer and the declared file over it (made on first use, living
// until the program ends). Not thread safe on first use; call from the main thread first.
DataRecord& DataRecordBuffer();
qor::File& DataFile();
qor::Key& DataByLname();  // DAT:BY_LNAME, key 1 of DataFile()

}  // namespace quillet

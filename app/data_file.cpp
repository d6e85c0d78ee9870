#include "app/data_file.h"

namespace quillet {

qor::FileDecl DataFileDeclaration() {
  qor::FileDecl decl;
  decl.name = kDataFileName;
  decl.prefix = "DAT";
  decl.driver = "KORVANTE";
  decl.layout = qor::RecordLayout::Of<DataRecord>()
                    .add("DAT:LNAME", &DataRecord::LNAME)
                    .add("DAT:FNAME", &DataRecord::FNAME)
                    .add("DAT:ADD1", &DataRecord::ADD1)
                    .add("DAT:CITYFROM", &DataRecord::CITYFROM)
                    .add("DAT:STATEFROM", &DataRecord::STATEFROM)
                    .add("DAT:ZIPFROM", &DataRecord::ZIPFROM)
                    .add("DAT:COUNTRYFROM", &DataRecord::COUNTRYFROM)
                    .add("DAT:SEX", &DataRecord::SEX)
                    .add("DAT:LA_DATE", &DataRecord::LA_DATE)
                    .add("DAT:ENTERED_DATE", &DataRecord::ENTERED_DATE);
  qor::KeyDecl byLname;
  byLname.label = kByLnameLabel;
  byLname.components = {{1, true}};
  byLname.duplicates = true;
  byLname.noCase = true;
  byLname.primary = false;
  decl.keys.push_back(byLname);
  // People are looked for by a part of their names.
  decl.searchFields = {1, 2};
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

qor::Key& DataByLname() { return DataFile().key(1); }

}  // namespace quillet

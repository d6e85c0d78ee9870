// A generated person as a record of the data file.
#pragma once

#include "app/data_file.h"
#include "tools/kvd/person_generator.h"

namespace kvd {

// Fills every field of `record` from `person` (texts blank-padded, dates as day numbers).
void FillDataRecord(const Person& person, quillet::DataRecord& record);

}  // namespace kvd

// The lines kvd index and kvd info list a data file's indexes with.
#pragma once

#include <ostream>

#include "tools/kvd/data_file_access.h"

namespace kvd {

// "search    PRE:NAME, PRE:CITY" (or "none") for the open file's search index.
void WriteIndexes(DataFileAccess& data, std::ostream& out);

}  // namespace kvd

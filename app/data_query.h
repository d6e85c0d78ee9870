// The queryable fields of the data file, as the program's "Example values" window and
// kvd's --example, --low and --high know them: the eight texts of the record, in the
// order of the list's columns, each compared without regard to case (the file's key
// ignores case, and so do people looking for a name or a city). The dates are not
// offered: the runtime's filters see them as day numbers, which nobody types.
#pragma once

#include "query/example_query.h"

namespace quillet {

// Declares the data file's queryable fields in `query` (after any it has already).
void DeclareDataQueryFields(ExampleQuery& query);

}  // namespace quillet

// The queryable fields of the data file, as the program's "Example values" window and
// kvd's --example, --low and --high know them: the fields app/data_fields.h marks
// kQueryable, texts all, in record order, each compared without regard to case (the file's key
// ignores case, and so do people looking for a name or a city). The dates are not
// offered: the runtime's filters see them as day numbers, which nobody types.
#pragma once

#include "query/example_query.h"

namespace quillet {

// Declares the data file's queryable fields in `query` (after any it has already).
void DeclareDataQueryFields(ExampleQuery& query);

}  // namespace quillet

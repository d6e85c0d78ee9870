// The data file's fields as kvd's help texts name them, made from the field table
// (app/data_fields.h) so that the help always lists the fields the file has.
#pragma once

#include <string>

#include "app/data_fields.h"

namespace kvd {

// The members of the fields that have `flag` (every field for 0), as a list in words:
// "A, B or C" with `lastJoin` " or ".
std::string FieldList(unsigned flag, const char* lastJoin);

// The member of the first field that has `flag` (the label without its prefix), for
// examples in the help.
std::string ExampleField(unsigned flag);

// "Records have four fields: A, B (texts of 20 characters), C (1 character) and D (a
// date).": the fields in record order, each run of one type and size followed by what
// it holds.
std::string RecordSentence();

// `text` with every paragraph (the parts between line breaks) broken into lines of at most
// `width` characters at blanks.
std::string Wrapped(const std::string& text, std::size_t width = 95);

}  // namespace kvd

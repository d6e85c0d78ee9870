// The data file's fields as kvd's help texts name them, made from the field table
// (app/data_fields.h) so that the help always lists the fields the file has.
#pragma once

#include <string>

#include "app/data_fields.h"

namespace kvd {

// The members of the fields that have `flag` (every field for 0), as a list in words:
// "LNAME, FNAME or SEX" with `lastJoin` " or ".
std::string FieldList(unsigned flag, const char* lastJoin);

// The first field that has `flag`, by its member ("LNAME"), for examples in the help.
std::string ExampleField(unsigned flag);

// "Records have ten fields: LNAME, ... (texts of 20 characters), SEX (1 character),
// LA_DATE and ENTERED_DATE (dates)."
std::string RecordSentence();

// `text` with every paragraph (the parts between line breaks) broken into lines of at most
// `width` characters at blanks.
std::string Wrapped(const std::string& text, std::size_t width = 95);

}  // namespace kvd

// How an entry control shows the field it edits, and reads what the person typed back
// into it, through the entry's picture (property 31771, e.g. "@s20", "@d02b", "@n6").
//
//   @sN    shown: the text cut to N characters, without trailing blanks;
//          read: the typed text cut to N characters (and to the field).
//   @dN[b] shown: the date as the picture gives it (list_format.h), blank for no date;
//          read: mm/dd/yyyy or yyyy-mm-dd (calendar.h ReadDateText); blank is no date (0).
//   @nN    shown: the number; read: an optional sign and digits (blank is 0) that the
//          field can hold.
//   none, or any other picture: the field's text form both ways.
// A text that does not read is refused: the field keeps its value, and the reason is a
// message for the person. Pure functions, safe from any thread (given their own fields).
#pragma once

#include <string>
#include <string_view>

#include "platform/core/field_ref.h"

namespace qor {

// The most characters an entry with `picture` takes for `field`: N of "@sN" (no more
// than a text field holds), a text field's capacity without a picture; 0 (no limit) for
// other pictures, whose texts are read and checked whole.
std::size_t EntryTextLimit(std::string_view picture, const FieldRef& field);

// The text an entry with `picture` shows for `value`.
std::string EntryText(std::string_view picture, const FieldRef& value);

// Reads the typed `text` through `picture` into `field`. Answers an empty text when the
// value was stored; otherwise the message that says why the text was refused (the field
// is unchanged then).
std::string ReadEntryText(std::string_view picture, std::string_view text, FieldRef field);

}  // namespace qor

// Moving records between the record buffer and SQLite: field values bound to statements
// and read back from result columns. Internal to the storage library.
//
// Texts are stored as UTF-8 converted from Windows-1252 (losslessly: every byte has a
// UTF-8 form); a fixed text is stored without its trailing blanks and padded again when
// read. A stored text longer than its field is cut. Integers and dates are INTEGER, reals
// REAL. Values that other programs stored and that fit no field of their kind are read
// as blank or 0 and reported, never converted.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/field_ref.h"
#include "platform/core/record_layout.h"

namespace qor::storage {

// The most characters a text field of `size` bytes holds.
std::uint32_t TextCapacity(FieldType type, std::uint32_t size);

// Binds field n of the record as parameter `parameter` of the statement. A text that is
// plain ASCII is bound where it lies, without a copy: the record must stay as it is until
// the statement's bindings are cleared (StatementUse does that when it ends).
void BindField(sqlite3_stmt* statement, int parameter, const FieldRef& field);

// Why the value of result column `column` does not fit a field of `type` (empty when it
// fits): a number outside the field's range, a value of another kind (a real or a text
// where an integer or date belongs, a text where a real belongs, a blob anywhere), a NUL
// inside a text. A number in a text column fits (it reads as its text), and so does a
// text longer than its field (it is cut).
std::string StoredValueProblem(sqlite3_stmt* statement, int column, FieldType type);

// Stores result column `column` into the field. A value that does not fit
// (StoredValueProblem) is never converted into another: the field is cleared instead
// (blank, 0) and false returned.
bool ReadField(sqlite3_stmt* statement, int column, FieldRef field);

// Memo texts (Windows-1252), bound as UTF-8 and read back, cut at `size`.
void BindMemo(sqlite3_stmt* statement, int parameter, std::string_view text);
std::string ReadMemo(sqlite3_stmt* statement, int column, std::uint32_t size);

}  // namespace qor::storage

// Moving records between the record buffer and the engine: field values bound to
// statements (or rows of a bulk insert) and read back from result columns. Internal to the
// storage library.
//
// Texts are stored as UTF-8 converted from Windows-1252 (losslessly: every byte has a
// UTF-8 form); a fixed text is stored without its trailing blanks and padded again when
// read. A stored text longer than its field is cut. Integers and dates are INTEGER, reals
// REAL. Values that other programs stored and that fit no field of their kind are read
// as blank or 0 and reported, never converted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/field_ref.h"
#include "platform/core/record_layout.h"
#include "platform/storage/engine.h"

namespace qor::storage {

// The most characters a text field of `size` bytes holds.
std::uint32_t TextCapacity(FieldType type, std::uint32_t size);

// Binds the field as parameter `parameter`. A text that is plain ASCII is bound where it
// lies (ValueSink::bindTextInPlace): the record must stay as it is until the bindings are
// cleared.
void BindField(ValueSink& values, int parameter, const FieldRef& field);

// Why the value of result column `column` does not fit a field of `type` (empty when it
// fits): a number outside the field's range, a value of another kind (a real or a text
// where an integer or date belongs, a text where a real belongs, a blob anywhere), a day
// outside the years 1 to 9999, a NUL inside a text or a text that is not UTF-8. A number in a text column fits (it
// reads as its text), and so does a text longer than its field (it is cut).
std::string StoredValueProblem(const Statement& statement, int column, FieldType type);

// Why the record version in result column `column` (kvd_version) is not one every write
// can bump and every watch compare (empty when it is): not an integer, or outside 1 to
// kMostVersion. A rebuild of the keys sets such a version to 1.
inline constexpr std::int64_t kMostVersion = std::int64_t{1} << 62;
std::string StoredVersionProblem(const Statement& statement, int column);

// Stores result column `column` into the field. A value that does not fit
// (StoredValueProblem) is never converted into another: the field is cleared instead
// (blank, 0) and false returned.
bool ReadField(const Statement& statement, int column, FieldRef field);

// Memo texts (Windows-1252), bound as UTF-8 and read back, cut at `size`.
void BindMemo(ValueSink& values, int parameter, std::string_view text);
std::string ReadMemo(const Statement& statement, int column, std::uint32_t size);

}  // namespace qor::storage

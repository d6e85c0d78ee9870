// The declaration a file stores against the program's, judged alike by every engine when
// it opens, rebuilds or checks a file. Internal to the storage library.
#pragma once

#include <vector>

#include "platform/storage/file_format.h"
#include "platform/storage/file_impl.h"

namespace qor::storage {

// Sets error 90 "declaration": the file was not made by this driver. Returns false.
bool NotMadeByTheDriver(const FileState& state);

// Judges the rows of the file's declaration table (file_format.h; `present` false when the
// file has no such table): the orders among them become the file's keys after the
// declaration's own (TakeStoredRows; the own connection is routed again), and the other
// rows must be the program's declaration in this format or an earlier one, which
// `state.formatVersion` then holds. False with error 90 when the file was not made by this
// driver, declares an order this driver cannot keep, or stores another declaration or a
// later format.
bool CheckStoredDeclaration(FileState& state, bool present, const std::vector<DeclarationRow>& rows);

}  // namespace qor::storage

// The search index of a keyed file: a trigram index the driver keeps in the file over
// chosen text fields, so that a view filter asking for a text anywhere in such a field
// (INSTRING('ann', F, 1, 1) <> 0), at its start (SUB(F, 1, n) = 'ann') or as the whole
// field (F = 'ann'), with F the field or UPPER of it, reads only the records that hold
// the text. The index never changes what a view reads, only how fast: every record is
// still judged by the whole filter. A new file gets the index over the fields its
// declaration names (FileDecl::searchFields); FILE_BUILDf remakes it, FILE_CHECK compares
// it with the records (out of step: keysDamaged, which FILE_BUILDf repairs).
//
// Calls set the runtime's error state as the file services do (file_services.h).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/storage/file.h"
#include "platform/storage/view.h"

namespace qor {

// The fields (1-based, in field order) the open file's search index covers; empty, with
// DriverError, when the file is not open.
std::vector<int> FILE_SEARCH_FIELDS(File& file);
// Gives text field `field` of the closed file a search index, made from its records at
// once (`on`), or drops the field's index; the file stays closed. No other station may
// have the file open meanwhile (AccessDenied when one has). Errors as FILE_BUILDf; DriverError for a field
// that is not a text field; InvalidKeyFile for a file of an earlier format (FILE_BUILDf brings it up
// to date first).
void FILE_SET_SEARCH(File& file, int field, bool on);

}  // namespace qor

// FILE_REMOVE: deletes a keyed file together with the files the driver keeps beside it,
// for tools that must not leave a file behind when making it failed.
#pragma once

#include "platform/storage/file.h"

namespace qor {

// Removes the closed file named file.name() and its companions (SQLite's journal files,
// the hold-lock file). Errors: 2 when there is no such file (companions are
// removed all the same), 5 when it cannot be removed, 90 when the file is open.
void FILE_REMOVE(File& file);

}  // namespace qor

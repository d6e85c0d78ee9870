// What the tools that make and keep data files ask of a file by its name (file.name(), a
// path or a server URI, file_name.h) besides the runtime's calls: whether it exists, how
// much room it takes, and removing it with everything the driver keeps beside it, so that
// a tool whose making of a file failed leaves nothing behind.
#pragma once

#include <cstdint>

#include "platform/storage/file.h"

namespace qor {

// Removes the closed file and its companions (on this machine SQLite's journal files and
// the hold-lock file; on a server its table, its declaration and its indexes). Errors: 2
// when there is no such file (companions are removed all the same), 5 when it cannot be
// removed, 90 when the file is open.
void FILE_REMOVE(File& file);

// True when something exists under the file's name: at a path anything (a file, a
// folder); on a server the file's table. False, with ERRCODE() set, when that cannot be
// told (the server cannot be reached, for example).
bool FILE_EXISTS(File& file);

// The bytes the file takes where it is stored (at a path the file's size; on a server its
// table with its indexes); -1 with ERRCODE() set when it cannot be told.
std::int64_t FILE_BYTES(File& file);

}  // namespace qor

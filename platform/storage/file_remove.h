// Making and removing whole keyed files, for tools that must not leave a file behind when
// making it failed, and must not remove a file that someone else has begun to use.
#pragma once

#include <cstdint>

#include "platform/storage/file.h"

namespace qor {

// What names one state of a file on disk: the file itself (device and inode) and
// SQLite's change counter, which every commit to it bumps. `exists` is false when there
// was no file.
struct FileIdentity {
  bool exists = false;
  std::uint64_t device = 0, inode = 0;
  std::uint32_t changeCounter = 0;
  bool operator==(const FileIdentity&) const = default;
};

// Makes a new, empty file of the declaration at file.name() when there is none: it is
// made under a temporary name and moved into place without replacing a file that
// appeared meanwhile. `made` then names the new file. The file must be closed. Errors:
// 90 "exists" when a file of that name exists (it is left as it is), 5 the folder is not
// writable, 90 others.
void FILE_CREATE_NEW(File& file, FileIdentity& made);

// Removes the closed file named file.name() and its companions (SQLite's journal files,
// the hold-lock file). Errors: 2 when there is no such file (companions are removed all
// the same), 5 when it cannot be removed, 90 when the file is open.
void FILE_REMOVE(File& file);

// Removes the file as FILE_REMOVE does, but only when it is still the file `made` names,
// unchanged since (no commit of any station), and no station has it open; the check and
// the removal happen under the file's exclusive sharing lock, so no station can open it
// in between. Otherwise the file stays, with error 90: "in use" (another station has it
// open), "changed" (it was written to, or replaced, since it was made).
void FILE_REMOVE_UNCHANGED(File& file, const FileIdentity& made);

}  // namespace qor

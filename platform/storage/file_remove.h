// Making, finding and removing whole keyed files by their names (file.name(): a path, or a
// file on a server, file_name.h), for tools that must not leave a file behind when making
// it failed, and must not remove a file that someone else has begun to use.
#pragma once

#include <cstdint>
#include <string>

#include "platform/storage/file.h"

namespace qor {

// What names one state of a file: on disk the file itself (device and inode) and
// SQLite's change counter, which every commit to it bumps; on a server its table (its oid
// as the inode; it is unchanged while it holds no records). `exists` is false when there
// was no file.
struct FileIdentity {
  bool exists = false;
  std::uint64_t device = 0, inode = 0;
  std::uint32_t changeCounter = 0;
  bool operator==(const FileIdentity&) const = default;
};

// Makes a new, empty file of the declaration at file.name() when there is none: it is
// made under a temporary name and moved into place without replacing a file that
// appeared meanwhile. On disk the move happens under the name's exclusive sharing lock,
// which every station that has the file open holds shared: so a creator that comes
// second touches nothing of the first one's file, and stale journals beside a free name
// (a removed file's) are removed only then. `made` then names the new file. The file must
// be closed. Errors: DriverError "exists" when a file of that name exists (it is left as it is), AccessDenied
// the folder is not writable or the lock file cannot be had, DriverError others.
void FILE_CREATE_NEW(File& file, FileIdentity& made);

// Removes the closed file named file.name() and its companions (on disk SQLite's journal
// files and the hold-lock file; on a server the file's declaration table and trigger
// function; a table the driver did not make is left alone, with AccessDenied). Errors: FileNotFound when
// there is no such file (companions are removed all the same), AccessDenied when it cannot be
// removed, DriverError when the file is open.
void FILE_REMOVE(File& file);

// Removes the file as FILE_REMOVE does, but only when it is still the file `made` names,
// unchanged since (no commit of any station), and no station has it open; the check and
// the removal happen under the file's exclusive sharing lock, so no station can open it
// in between. Otherwise the file stays, with DriverError: "in use" (another station has it
// open), "changed" (it was written to, or replaced, since it was made).
void FILE_REMOVE_UNCHANGED(File& file, const FileIdentity& made);

// True when something exists under the file's name: at a path anything (a file, a
// folder); on a server the file's table. False, with ERRCODE() set, when that cannot be
// told (the server cannot be reached, for example).
bool FILE_EXISTS(File& file);

// What the file at `path` on this machine is to the driver, for a tool that is about to
// replace it with a file of its own: "a data file" (by its header; any SQLite database,
// the form a data file has), "the journal of the data file NAME" and the like for a name
// that ends as the driver's companions of a data file do (its journals, its lock file),
// whether or not that file exists; empty for any other file or name.
std::string DriverFileRole(const std::string& path);

// The bytes the file takes where it is stored (on disk the file's size; on a server its
// table with its indexes and its declaration); -1 with ERRCODE() set when unknown.
std::int64_t FILE_BYTES(File& file);

}  // namespace qor

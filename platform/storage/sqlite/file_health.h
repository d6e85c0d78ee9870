// Checks that a file on disk is a sound file of its declaration, and the repair of its
// keys. Internal to the storage library.
#pragma once

#include <sys/stat.h>

#include <string>

#include "platform/storage/file_impl.h"
#include "platform/storage/file_remove.h"

struct sqlite3;

namespace qor::storage {

class SqliteConnection;

// A file is writable when the system lets this process write it and its permission bits
// let someone write it (a file marked read only stays read only, even for the superuser).
bool Writable(const std::string& path, const struct stat& info);

// Checks the file at `path` before it is opened for use, through a connection of its own
// that holds SQLite's read lock meanwhile (so another station's commit is never seen half
// written): first SQLite plays back the journal that a writer who died left beside it, so
// that the file is as it was before the interrupted change; then the database header is
// read. False with the error set: 5 when a journal must be played back but the file
// cannot be written; 90 when the file is empty, not a SQLite database, shorter than its
// header says (truncated), or kept busy by another station for longer than
// `busyMilliseconds`. `playedBack` (when given) tells whether a journal was played back:
// the file's last writer did not finish.
bool CheckOnDisk(const std::string& path, const struct stat& info, int busyMilliseconds, bool* playedBack = nullptr);

// The checks before the closed file is opened, rebuilt or checked, at its name(): it exists
// (else 2), it can be read (else 5, also for the superuser when no permission bit lets
// anyone read it), it can be written when `forWriting` (else 5), and CheckOnDisk. On success
// `state.path` is that name, `info` its status and the engine's `journalPlayedBack` whether
// CheckOnDisk played a journal back; false with the error set.
bool CheckBeforeUse(FileState& state, bool forWriting, struct stat& info);

// SQLite's change counter of the file open on `db` (header bytes 24..27, which every
// commit of any station changes), read through SQLite's own handle; 0 when unreadable.
std::uint32_t ChangeCounterThrough(sqlite3* db);

// Whether `path` still names the file of `device` and `inode` (one stat); false, with error
// 2 when it is gone and 90 "replaced" when another file took its name.
bool StillTheFile(const std::string& path, std::uint64_t device, std::uint64_t inode);

// Opens the file's own connection to `state.path` (read only or not) with the file's busy
// timeout, and checks the declaration stored in it (CheckDeclaration). False with the
// error set and the connection closed.
bool OpenOwnConnection(FileState& state, bool readOnly);

// The declaration stored in the open file against the file's own (file_format.h): false,
// with error 90 and a message naming the first difference, when they differ, the file is
// of a later format or was not made by this driver. The header's stamps (application_id,
// user_version) that are missing or disagree with the declaration table are left in the
// engine's headerProblem: the open refuses such a file (46), a rebuild stamps it again.
bool CheckDeclaration(FileState& state);

// The file's schema against what the driver makes (sqlite_guard.h, CheckSchema), on the
// open own connection: false with error 90 naming the first object the driver did not
// make, or with 46 for a key index or guard that FILE_BUILDf repairs (unless
// `repairing`, which lets those pass; in a file of an earlier format only a missing key
// index counts, the rest is what that version made).
bool CheckSchemaAtOpen(FileState& state, bool repairing);

// Runs SQLite's quick check of the whole file open on `db`. Returns 0 when it is sound, 46
// when only key indexes are damaged (a rebuild repairs them), 90 when the records
// themselves are damaged, kCheckUnfinished when the check could not go to its end for
// another reason than damage (another station kept the file busy, it was interrupted, the
// disk failed); `report` receives SQLite's first messages.
inline constexpr int kCheckUnfinished = -1;
int CheckIntegrity(sqlite3* db, std::string& report);

// Reads the first and the last entry of every key's index on the open own connection,
// as the first reads of a browse window do: SQLite checks each page on the way, so damage
// there is found at the open. False, with error 46 when only key indexes are damaged
// (CheckIntegrity tells) and 90 otherwise.
bool ProbeKeys(FileState& state);

// Sets the error of damage that CheckIntegrity found (`verdict` 46 or 90) in the file at
// `path`, as the open of a damaged file reports it.
void SetDamageError(const std::string& path, int verdict, const std::string& report);

// Stamps the file open on `db` with this program's format (file_format.h): its format
// line and the header's application_id and user_version, inside the caller's
// transaction. False on failure.
bool StampFormat(SqliteConnection& db);

// Rebuilds every key of the file at `state.path`, which must be closed: recomputes the key
// values from the fields and makes the indexes anew, dropping damaged index pages. Sets
// the runtime error; true on success.
bool RebuildKeys(FileState& state);

// The file at `path` as it is now: device, inode and SQLite's change counter (header bytes
// 24..27). Reads the header with a handle of its own, so call it only while no connection
// of this process has the file open (closing that handle would drop their locks).
FileIdentity IdentityOf(const std::string& path);

// Files up to this size are fully checked after they are opened (background_check.h);
// larger ones when damage shows.
inline constexpr long long kCheckOnOpenBytes = 32LL << 20;

}  // namespace qor::storage

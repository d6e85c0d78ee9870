// Opening, creating, rebuilding and closing files; driver options.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/core/error_state.h"
#include "platform/core/text.h"
#include "platform/storage/file_health.h"
#include "platform/storage/file_impl.h"
#include "platform/storage/file_remove.h"
#include "platform/storage/file_services.h"
#include "platform/storage/sqlite_guard.h"

namespace qor {
namespace {

using storage::FileState;

void ForgetCurrent(FileState& state) {
  storage::ReleaseHold(state);
  state.hasCurrent = false;
  state.currentWatched = false;
  state.holdNext = state.watchNext = state.noMemoNext = false;
}

// A journal left beside a file that is replaced would be played back into its successor.
void RemoveJournals(const std::string& path) {
  for (const char* journal : storage::kJournalSuffixes) ::unlink((path + journal).c_str());
}

// Files made by older versions use a write-ahead log, which SQLite cannot commit together
// with other files; they are turned to a rollback journal when no other station has them
// open (otherwise they stay as they are and cannot join a transaction over several files).
void LeaveWriteAheadLog(storage::Database& db, int busyMilliseconds) {
  {
    storage::StatementUse mode(db.statement("PRAGMA journal_mode"));
    if (!mode || mode.step() != SQLITE_ROW || mode.columnBytes(0) != "wal") return;
  }
  db.setBusyTimeout(0);
  db.exec("PRAGMA journal_mode = DELETE");
  db.setBusyTimeout(busyMilliseconds);
}

// Takes the file-wide sharing lock of the open; another station's conflicting open is
// waited for, polling, as long as "Recover=" asked.
bool TakeSharingLock(FileState& state, bool exclusive) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(state.lockWaitMilliseconds);
  auto pause = std::chrono::milliseconds(10);
  while (!state.locks.lockFile(exclusive)) {
    const auto now = Clock::now();
    if (now >= deadline) return false;
    std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(200));
  }
  return true;
}

}  // namespace

void FILE_OPEN(File& file, int mode) {
  FileState& state = storage::StateOf(file);
  if (!storage::EnsureBound(state)) return;
  if (state.open) {
    SetError(err::AlreadyOpen);
    return;
  }
  const bool wantsWrite = (mode & 3) != 0;
  struct stat info {};
  if (!storage::CheckBeforeUse(state, wantsWrite, info) || !storage::OpenOwnConnection(state, !wantsWrite)) return;
  if (!storage::CheckSchemaAtOpen(state, false)) return state.db.close();
  const std::string& path = state.path;
  auto abandon = [&] {
    state.db.close();
    state.locks.close();
  };
  if (wantsWrite) {
    LeaveWriteAheadLog(state.db, state.busyMilliseconds);
    // A rollback journal keeps a file whole through a power failure only when synced fully.
    if (state.db.exec("PRAGMA synchronous = FULL") != SQLITE_OK) {
      storage::SetSqliteError(state, state.db.lastCode());
      return abandon();
    }
  }
  state.open = true;  // the checks below read through the open connection
  // The full check of a file that may be checked whole: at once when the last writer died
  // in a change (after a crash damage is likeliest, and a damaged key is then rebuilt
  // before anything is read), otherwise on a thread of its own once the open is done.
  if (!storage::ProbeKeys(state)) {
    state.open = false;
    return abandon();
  }
  const bool checkWhole = info.st_size <= storage::kCheckOnOpenBytes;
  if (checkWhole && state.journalPlayedBack) {
    std::string report;
    const int verdict = storage::CheckIntegrity(state.db.handle(), report);
    if (verdict == storage::kCheckUnfinished) {
      state.open = false;
      storage::SetDriverError(std::to_string(sqlite3_extended_errcode(state.db.handle())), path + " cannot be checked: " + report);
      return abandon();
    }
    if (verdict != 0) {
      state.open = false;
      storage::SetDamageError(path, verdict, report);
      return abandon();
    }
  }
  // Holds need the lock file; a station that cannot make it reads without holding.
  if (state.locks.open(path)) {
    const bool exclusive = (mode & 0xF0) == 0x10;
    if (!TakeSharingLock(state, exclusive)) {
      state.open = false;
      storage::SetDriverError("lock", path + " is open elsewhere in a sharing mode that excludes this open",
                              err::AccessDenied);
      return abandon();
    }
  }
  // The name may have been removed or replaced between the look before opening and the
  // sharing lock (FILE_REMOVE_UNCHANGED removes under the exclusive lock).
  if (!storage::StillTheFile(path, info.st_dev, info.st_ino)) {
    state.open = false;
    return abandon();
  }
  state.device = info.st_dev;
  state.inode = info.st_ino;
  state.readOnly = !wantsWrite;
  if (checkWhole && !state.journalPlayedBack) {
    const storage::BackgroundCheck::FileState checked{state.device, state.inode,
                                                      storage::ChangeCounterThrough(state.db.handle())};
    state.check.start(path, checked, state.busyMilliseconds);
  }
  state.cursor.start({}, {});
  state.cursorKey = 0;
  ForgetCurrent(state);
  state.noteChange(0);
  ClearError();
}

namespace {

// Makes the file of the declaration under a temporary name beside `path` and returns that
// name, or an empty text with the error set (nothing is left behind).
std::string MakeUnderTemporaryName(FileState& state, const std::string& path) {
  const std::string fresh = path + ".kvd-new-" + std::to_string(::getpid());
  ::unlink(fresh.c_str());
  RemoveJournals(fresh);
  storage::Database& db = state.db;
  auto fail = [&](int rc) {
    storage::SetSqliteError(state, rc);
    if ((rc & 0xFF) == SQLITE_CANTOPEN) {
      storage::SetDriverError(std::to_string(rc), "cannot create " + path + ": " + db.lastMessage(), err::AccessDenied);
    }
    db.close();
    ::unlink(fresh.c_str());
    RemoveJournals(fresh);
    return std::string();
  };
  if (int rc = db.open(fresh, false, true); rc != SQLITE_OK) return fail(rc);
  const std::string header = "PRAGMA application_id = " + std::to_string(storage::kApplicationId) +
                             "; PRAGMA user_version = " + std::to_string(storage::kFormatVersion);
  if (int rc = db.exec(header); rc != SQLITE_OK) return fail(rc);
  if (int rc = db.exec("BEGIN"); rc != SQLITE_OK) return fail(rc);
  for (const std::string& statement : state.schema.createStatements()) {
    if (int rc = db.exec(statement); rc != SQLITE_OK) return fail(rc);
  }
  for (const std::string& statement : storage::GuardStatements()) {
    if (int rc = db.exec(statement); rc != SQLITE_OK) return fail(rc);
  }
  const auto lines = DeclarationText(state.file->declaration());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    storage::StatementUse insert(db.statement("INSERT INTO kvd_declaration(line, text) VALUES(?, ?)"));
    if (!insert) return fail(db.lastCode());
    insert.bindInt(1, static_cast<std::int64_t>(i + 1));
    insert.bindText(2, lines[i]);
    if (int rc = insert.step(); rc != SQLITE_DONE) return fail(db.fail(rc));
  }
  if (int rc = db.exec("COMMIT"); rc != SQLITE_OK) return fail(rc);
  db.close();
  RemoveJournals(fresh);
  return fresh;
}

// Moves `fresh` to `path` without replacing a file that is there (renameat2 with
// RENAME_NOREPLACE, or a hard link on file systems without it). False with errno set.
bool MoveIntoPlaceWithoutReplacing(const std::string& fresh, const std::string& path) {
  if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (::link(fresh.c_str(), path.c_str()) != 0) return false;
  ::unlink(fresh.c_str());
  return true;
}

}  // namespace

void FILE_CREATE(File& file) {
  FileState& state = storage::StateOf(file);
  if (!storage::EnsureBound(state) || !storage::EnsureClosed(state, "creating it anew")) return;
  const std::string path = file.name();
  const std::string fresh = MakeUnderTemporaryName(state, path);
  if (fresh.empty()) return;
  RemoveJournals(path);
  if (::rename(fresh.c_str(), path.c_str()) != 0) {
    storage::SetDriverError(std::to_string(errno), "cannot replace " + path + ": " + std::strerror(errno),
                            err::AccessDenied);
    ::unlink(fresh.c_str());
    return;
  }
  ClearError();
}

void FILE_CREATE_NEW(File& file, FileIdentity& made) {
  made = {};
  FileState& state = storage::StateOf(file);
  if (!storage::EnsureBound(state) || !storage::EnsureClosed(state, "creating it")) return;
  const std::string path = file.name();
  const std::string fresh = MakeUnderTemporaryName(state, path);
  if (fresh.empty()) return;
  // A journal beside the name could only be another file's, played back into this one.
  RemoveJournals(path);
  // Taken before the file can be seen under its name: another station may write to it
  // the moment it is there. The move keeps the inode.
  const FileIdentity identity = storage::IdentityOf(fresh);
  if (!MoveIntoPlaceWithoutReplacing(fresh, path)) {
    const int error = errno;
    ::unlink(fresh.c_str());
    if (error == EEXIST) {
      storage::SetDriverError("exists", path + " exists already");
    } else {
      storage::SetDriverError(std::to_string(error), "cannot create " + path + ": " + std::strerror(error),
                              err::AccessDenied);
    }
    return;
  }
  made = identity;
  ClearError();
}

void FILE_BUILDf(File& file) {
  FileState& state = storage::StateOf(file);
  if (!storage::EnsureBound(state) || !storage::EnsureClosed(state, "rebuilding its keys")) return;
  struct stat info {};
  if (storage::CheckBeforeUse(state, true, info)) storage::RebuildKeys(state);
}

void FILE_CLOSE(File& file) {
  FileState& state = storage::StateOf(file);
  if (!state.open) {
    ClearError();
    return;
  }
  if (state.inTransaction) storage::AbandonTransaction(state);
  ForgetCurrent(state);
  state.cursor.start({}, {});
  state.check.stop();
  state.db.close();
  state.locks.close();
  state.open = false;
  state.enlisted = false;
  ClearError();
}

std::string FILE_SEND(File& file, std::string_view option) {
  FileState& state = storage::StateOf(file);
  ClearError();
  auto equals = option.find('=');
  if (equals == std::string_view::npos) return {};
  const std::string name = Upper(Trim(option.substr(0, equals)));
  const std::string value = Upper(Trim(option.substr(equals + 1)));
  if (name == "RECOVER") {
    long long seconds = 0;
    std::from_chars(value.data(), value.data() + value.size(), seconds);
    state.busyMilliseconds = static_cast<int>(std::clamp(seconds, 0ll, 86400ll) * 1000);  // at most a day
    state.lockWaitMilliseconds = state.busyMilliseconds;
    state.db.setBusyTimeout(state.busyMilliseconds);
    return std::to_string(state.busyMilliseconds / 1000);
  }
  if (name == "BULKADD") {
    if (value == "ON" || value == "1") state.bulkAdd = true;
    if (value == "OFF" || value == "0") state.bulkAdd = false;
    return state.bulkAdd ? "on" : "off";
  }
  if (name == "QUICKSCAN") {
    if (value == "ON" || value == "1") state.quickScan = true;
    if (value == "OFF" || value == "0") state.quickScan = false;
    state.cursor.flush();
    return state.quickScan ? "on" : "off";
  }
  return {};
}

}  // namespace qor

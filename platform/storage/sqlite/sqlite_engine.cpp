#include "platform/storage/sqlite/sqlite_engine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <thread>

#include "platform/core/collation.h"
#include "platform/core/error_state.h"
#include "platform/core/text.h"
#include "platform/storage/check/check_problems.h"
#include "platform/storage/declared_orders.h"
#include "platform/storage/file_format.h"
#include "platform/storage/file_impl.h"
#include "platform/storage/file_remove.h"
#include "platform/storage/search_index.h"
#include "platform/storage/sqlite/file_health.h"
#include "platform/storage/sqlite/sqlite_guard.h"
#include "platform/storage/sqlite/sqlite_search.h"

namespace qor::storage {
namespace {

constexpr std::int64_t kHighestRecordNumber = std::numeric_limits<std::int64_t>::max();

// A journal left beside a file that is replaced would be played back into its successor.
void RemoveJournals(const std::string& path) {
  for (const char* journal : kJournalSuffixes) ::unlink((path + journal).c_str());
}

// Files made by older versions use a write-ahead log, which SQLite cannot commit together
// with other files; they are turned to a rollback journal when no other station has them
// open (otherwise they stay as they are and cannot join a transaction over several files).
void LeaveWriteAheadLog(SqliteConnection& db, int busyMilliseconds) {
  {
    StatementUse mode(db.statement("PRAGMA journal_mode"));
    if (!mode || mode.step() != Step::Row || mode.columnBytes(0) != "wal") return;
  }
  db.setBusyTimeout(0);
  db.exec("PRAGMA journal_mode = DELETE");
  db.setBusyTimeout(busyMilliseconds);
}

// SQLite's integrity check, its lines sorted into damaged keys and damaged records.
void RunIntegrityCheck(sqlite3* db, CheckFindings& findings) {
  sqlite3_stmt* check = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check(100)", -1, &check, nullptr) != SQLITE_OK) {
    findings.records.add(std::string("the integrity check cannot run: ") + sqlite3_errmsg(db));
    sqlite3_finalize(check);
    return;
  }
  int rc;
  while ((rc = sqlite3_step(check)) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    const std::string line = text ? text : "";
    if (line == "ok") break;
    // "row 5 missing from index ...", "wrong # of entries in index ...", "non-unique entry in index ..."
    if (line.find("index") != std::string::npos) {
      findings.keys.add("integrity check: " + line);
    } else {
      findings.records.add("integrity check: " + line);
    }
  }
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    findings.records.add(std::string("integrity check stopped: ") + sqlite3_errmsg(db));
  }
  sqlite3_finalize(check);
}

// The file's schema against what the driver makes (sqlite_guard.h).
void CheckSchemaObjects(FileState& state, sqlite3* db, CheckFindings& findings) {
  std::vector<SchemaProblem> problems;
  std::string failure;
  if (!CheckSchema(db, state.schema, problems, failure, &state.schema.searchFields)) {
    findings.records.add("the schema cannot be read: " + failure);
  }
  for (auto& problem : problems) {
    // What an earlier version made (file_health.h, CheckSchemaAtOpen): its upgrade remakes it.
    if (problem.repairable && problem.readable && state.formatVersion < kFormatVersion) continue;
    (problem.repairable ? findings.keys : findings.records).add(std::move(problem.text));
  }
}

// Makes the file of the declaration under a temporary name beside `path` and returns that
// name, or an empty text with the error set (nothing is left behind).
std::string MakeUnderTemporaryName(FileState& state, const std::string& path) {
  AdoptOrders(state, {});  // a new file declares no order
  std::string fresh = path + ".kvd-new-" + std::to_string(::getpid());
  ::unlink(fresh.c_str());
  RemoveJournals(fresh);
  SqliteConnection db;
  auto fail = [&] {
    SetConnectionError(state, db);
    if ((db.lastCode() & 0xFF) == SQLITE_CANTOPEN) {
      SetDriverError(std::to_string(db.lastCode()), "cannot create " + path + ": " + db.failure().message,
                     err::AccessDenied);
    }
    db.close();
    ::unlink(fresh.c_str());
    RemoveJournals(fresh);
    return std::string();
  };
  if (db.open(fresh, false, true) != SQLITE_OK) return fail();
  const std::string header = "PRAGMA application_id = " + std::to_string(kApplicationId) +
                             "; PRAGMA user_version = " + std::to_string(kFormatVersion);
  if (!db.exec(header) || !db.exec("BEGIN")) return fail();
  for (const std::string& statement : state.schema.createStatements()) {
    if (!db.exec(statement)) return fail();
  }
  for (const std::string& statement : GuardStatements()) {
    if (!db.exec(statement)) return fail();
  }
  state.schema.searchFields = NewFileSearchFields(state.file->declaration());
  for (int field : state.schema.searchFields) {
    if (!MakeSearchTable(db, state.schema, field)) return fail();
  }
  for (const auto& [line, text] : DeclarationRows(state.file->declaration())) {
    StatementUse insert(db.statement("INSERT INTO kvd_declaration(line, text) VALUES(?, ?)"));
    if (!insert) return fail();
    insert.bindInt(1, line);
    insert.bindText(2, text);
    if (insert.step() != Step::Done) return fail();
  }
  if (!db.exec("COMMIT")) return fail();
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

// Whether anything is at `path` (a dangling link too: a move would not replace it).
bool NameTaken(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// Takes `sharing`'s file-wide lock exclusively while nothing is at `path`, waiting up to
// `milliseconds` for another run that holds it while making the file. False when a file
// is there (at once: a station that holds the lock has it open) or the wait ran out.
bool LockFreeName(LockFileHolds& sharing, const std::string& path, int milliseconds) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    if (NameTaken(path)) return false;
    if (sharing.lockFile(true)) {
      if (!NameTaken(path)) return true;
      sharing.close();
      return false;
    }
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// Removes the file at `path` and its companions; false with the error set.
bool RemoveFiles(const std::string& path) {
  RemoveJournals(path);
  ::unlink(LockFileHolds::PathFor(path).c_str());
  if (::unlink(path.c_str()) != 0) {
    const int code = errno == ENOENT ? err::FileNotFound : err::AccessDenied;
    SetDriverError(std::to_string(errno), path + ": " + std::strerror(errno), code);
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<Engine> MakeSqliteEngine() { return std::make_unique<SqliteEngine>(); }

SqliteEngine& SqliteEngineOf(FileState& state) { return static_cast<SqliteEngine&>(*state.engine); }

SqliteConnection& SqliteOwn(FileState& state) { return SqliteEngineOf(state).connection(); }

bool SqliteEngine::open(FileState& state, bool forWriting, bool exclusive) {
  struct stat info {};
  if (!CheckBeforeUse(state, forWriting, info) || !OpenOwnConnection(state, !forWriting)) return false;
  if (state.pageCacheKiB != 0) setPageCache(state.pageCacheKiB);
  if (!CheckSchemaAtOpen(state, false)) {
    db_.close();
    return false;
  }
  if (!headerProblem.empty()) {
    SetDriverError("header",
                   DisplayName(state) + ": " + headerProblem +
                       "; `kvd check --repair` stamps it again after checking the declaration and every record",
                   err::InvalidKeyFile);
    db_.close();
    return false;
  }
  const std::string& path = state.path;
  auto abandon = [&] {
    state.open = false;
    db_.close();
    locks_.close();
    return false;
  };
  if (forWriting) {
    LeaveWriteAheadLog(db_, state.busyMilliseconds);
    // A rollback journal keeps a file whole through a power failure only when synced fully.
    if (!db_.exec("PRAGMA synchronous = FULL")) {
      SetConnectionError(state, db_);
      return abandon();
    }
  }
  state.open = true;  // the checks below read through the open connection
  // The full check of a file that may be checked whole: at once when the last writer died
  // in a change (after a crash damage is likeliest, and a damaged key is then rebuilt
  // before anything is read), otherwise on a thread of its own once the open is done.
  if (!ProbeKeys(state) || !CheckRecordNumbers(state)) return abandon();
  const bool checkWhole = info.st_size <= kCheckOnOpenBytes;
  if (checkWhole && journalPlayedBack) {
    std::string report;
    const int verdict = CheckIntegrity(db_.handle(), report);
    if (verdict == kCheckUnfinished) {
      SetDriverError(std::to_string(sqlite3_extended_errcode(db_.handle())), path + " cannot be checked: " + report);
      return abandon();
    }
    if (verdict != 0) {
      SetDamageError(path, verdict, report);
      return abandon();
    }
  }
  // Holds need the lock file; a station that cannot make it reads without holding.
  const bool lockable = locks_.open(path);
  if (!lockable && locks_.isLink()) {
    SetDriverError("lock", path + ": " + locks_.error(), err::AccessDenied);
    return abandon();
  }
  if (lockable && !locks_.lockFileWaiting(exclusive, state.lockWaitMilliseconds)) {
    SetDriverError("lock", path + " is open elsewhere in a sharing mode that excludes this open", err::AccessDenied);
    return abandon();
  }
  // The name may have been removed or replaced between the look before opening and the
  // sharing lock (FILE_REMOVE_UNCHANGED removes under the exclusive lock).
  if (!StillTheFile(path, info.st_dev, info.st_ino)) return abandon();
  device_ = info.st_dev;
  inode_ = info.st_ino;
  if (checkWhole && !journalPlayedBack) {
    const BackgroundCheck::Stamp checked{device_, inode_, ChangeCounterThrough(db_.handle())};
    afterOpen_.start(path, checked, state.busyMilliseconds);
  }
  return true;
}

void SqliteEngine::setPageCache(int kibibytes) {
  if (!db_.isOpen()) return;
  // A negative size is KiB to SQLite, a positive one pages.
  db_.exec("PRAGMA main.cache_size = " + std::to_string(-(kibibytes > 0 ? kibibytes : kDefaultPageCacheKiB)));
}

bool SqliteEngine::checkedSound(FileState& state, bool wait) {
  std::string report;
  const int verdict = afterOpen_.verdict(wait, report);
  if (verdict == 0) return true;
  SetDamageError(state.path, verdict, report);
  return false;
}

bool SqliteEngine::indexCountSound(FileState&) {
  const std::uint32_t counter = ChangeCounterThrough(db_.handle());
  return counter != 0 && BackgroundCheck::CountedSound({device_, inode_, counter});
}

bool SqliteEngine::stillTheFile(FileState& state, bool afterFetch) {
  // A fetch reads the file this connection opened, whatever its name names meanwhile.
  return afterFetch || StillTheFile(state.path, device_, inode_);
}

bool SqliteEngine::transactionLost(FileState& state) {
  // SQLite rolls a transaction back by itself when a write in it fails on the disk (I/O
  // errors, a full disk); later writes would then be committed one by one.
  return state.inTransaction && sqlite3_get_autocommit(static_cast<SqliteConnection&>(state.conn()).handle());
}

void SqliteEngine::close(FileState&) {
  afterOpen_.stop();
  db_.close();
  locks_.close();
}

bool SqliteEngine::create(FileState& state) {
  const std::string path = state.file->name();
  const std::string fresh = MakeUnderTemporaryName(state, path);
  if (fresh.empty()) return false;
  RemoveJournals(path);
  if (::rename(fresh.c_str(), path.c_str()) != 0) {
    SetDriverError(std::to_string(errno), "cannot replace " + path + ": " + std::strerror(errno), err::AccessDenied);
    ::unlink(fresh.c_str());
    return false;
  }
  return true;
}

bool SqliteEngine::createNew(FileState& state, FileIdentity& made) {
  const std::string path = state.file->name();
  const std::string fresh = MakeUnderTemporaryName(state, path);
  if (fresh.empty()) return false;
  auto fail = [&](const std::string& code, const std::string& message, int runtimeCode) {
    ::unlink(fresh.c_str());
    SetDriverError(code, message, runtimeCode);
    return false;
  };
  // The name is taken under its exclusive sharing lock: every station that has a file of
  // that name open holds the lock shared, and another run making the file holds it too.
  // Only so can a journal beside a free name be no live writer's (a removed file's, which
  // would be played back into this one) and be removed.
  LockFileHolds sharing;
  if (!sharing.open(path)) return fail("lock", "cannot create " + path + ": " + sharing.error(), err::AccessDenied);
  if (!LockFreeName(sharing, path, state.busyMilliseconds)) {
    if (NameTaken(path)) return fail("exists", path + " exists already", err::DriverError);
    return fail("in use", "cannot create " + path + ": another station holds its lock file", err::AccessDenied);
  }
  RemoveJournals(path);
  // Taken before the file can be seen under its name: another station may write to it
  // the moment it is there. The move keeps the inode.
  const FileIdentity identity = IdentityOf(fresh);
  if (!MoveIntoPlaceWithoutReplacing(fresh, path)) {
    const int error = errno;
    if (error == EEXIST) return fail("exists", path + " exists already", err::DriverError);
    return fail(std::to_string(error), "cannot create " + path + ": " + std::strerror(error), err::AccessDenied);
  }
  made = identity;
  return true;
}

bool SqliteEngine::rebuildKeys(FileState& state) {
  struct stat info {};
  return CheckBeforeUse(state, true, info) && RebuildKeys(state);
}

bool SqliteEngine::setSearch(FileState& state, int field, bool on) {
  struct stat info {};
  if (!CheckBeforeUse(state, true, info)) return false;
  // A station that has the file open writes no entries into a search table made after
  // its open: none may have it open while the tables change.
  LockFileHolds sharing;
  if (!sharing.open(state.path) || !sharing.lockFile(true)) {
    SetDriverError("in use", state.path + " is open elsewhere: close it there before changing its search index",
                   err::AccessDenied);
    return false;
  }
  if (!OpenOwnConnection(state, false)) return false;
  WriteGuard write(db_, true);
  if (!CheckSchemaAtOpen(state, false) || RefuseEarlierFormat(state, state.path)) return false;
  auto& fields = state.schema.searchFields;
  const bool has = std::find(fields.begin(), fields.end(), field) != fields.end();
  if (has == on) return true;
  if (!write.begin("BEGIN IMMEDIATE") ||
      !(on ? MakeSearchTable(db_, state.schema, field) : DropSearchTable(db_, state.schema, field)) ||
      !write.commit()) {
    SetConnectionError(state, db_);
    return false;
  }
  if (on) {
    fields.push_back(field);
    std::sort(fields.begin(), fields.end());
  } else {
    fields.erase(std::find(fields.begin(), fields.end(), field));
  }
  return true;
}

bool SqliteEngine::takeForOrderChange(FileState& state, bool repairing) {
  struct stat info {};
  if (!CheckBeforeUse(state, true, info)) return false;
  // Alone with the file: another station would go on writing records without the order.
  if (!locks_.open(state.path)) {
    SetDriverError(
        "lock", state.path + ": its lock file cannot be made, so other stations cannot be kept out: " + locks_.error(),
        err::AccessDenied);
    return false;
  }
  if (!locks_.lockFile(true)) {
    locks_.close();
    SetDriverError("lock", state.path + " is open elsewhere: close it there first", err::AccessDenied);
    return false;
  }
  if (OpenOwnConnection(state, false) && CheckSchemaAtOpen(state, repairing) && !RefuseEarlierFormat(state, state.path))
    return true;
  leaveOrderChange();
  return false;
}

void SqliteEngine::leaveOrderChange() {
  db_.close();
  locks_.close();
}

bool SqliteEngine::addOrder(FileState& state, const KeyDecl& order) {
  if (!takeForOrderChange(state, false)) return false;
  const std::vector<KeyDecl> before = DeclaredOrders(state);
  WriteGuard write(db_);
  auto leave = [&](bool done) {
    if (!done) {
      write.rollback();
      AdoptOrders(state, before);
    }
    leaveOrderChange();
    return done;
  };
  auto failed = [&] {
    SetConnectionError(state, db_);
    return leave(false);
  };
  if (!AdoptAddedOrder(state, before, order, state.path)) return leave(false);
  const KeyShape& shape = state.schema.keys.back();
  if (!write.begin("BEGIN IMMEDIATE") ||
      !db_.exec("ALTER TABLE records ADD COLUMN " + Schema::orderColumnDefinition(shape)) ||
      !StoreOrderLine(db_, "kvd_declaration", order))
    return failed();
  if (!RecomputeKeyValues(state, db_)) return leave(false);
  if (!db_.exec(state.schema.indexStatement(shape)) || !write.commit()) return failed();
  ClearError();
  return leave(true);
}

bool SqliteEngine::dropOrder(FileState& state, const std::string& label) {
  // A damaged index of the order need not stop it going.
  if (!takeForOrderChange(state, true)) return false;
  WriteGuard write(db_);
  auto leave = [&](bool done) {
    write.rollback();  // what was not committed
    leaveOrderChange();
    return done;
  };
  auto failed = [&] {
    SetConnectionError(state, db_);
    return leave(false);
  };
  const int gone = FindDeclaredOrder(state, label);
  if (gone < 0) return leave(false);
  std::vector<KeyDecl> orders = DeclaredOrders(state);
  const KeyShape shape = state.schema.keys[state.schema.declaredKeys + static_cast<std::size_t>(gone)];
  if (!write.begin("BEGIN IMMEDIATE") || !db_.exec("DROP INDEX IF EXISTS " + Quoted(shape.index)) ||
      !db_.exec("ALTER TABLE records DROP COLUMN " + Quoted(shape.column)) ||
      !RemoveOrderLine(db_, "kvd_declaration", orders[static_cast<std::size_t>(gone)]) || !write.commit())
    return failed();
  orders.erase(orders.begin() + gone);
  AdoptOrders(state, orders);
  ClearError();
  return leave(true);
}

bool SqliteEngine::check(FileState& state, FileCheckReport& report) {
  struct stat info {};
  if (!CheckBeforeUse(state, false, info) || !OpenOwnConnection(state, true)) return false;
  CheckFindings findings;
  CheckSchemaObjects(state, db_.handle(), findings);
  if (!headerProblem.empty()) findings.keys.add(headerProblem + " (a rebuild stamps it again)");
  RunIntegrityCheck(db_.handle(), findings);
  CheckFormat(state, findings);
  CheckEveryRecord(state, db_, report, findings);
  // A file of an earlier format holds its index otherwise; its upgrade makes it anew.
  if (!findings.records.any() && state.formatVersion >= kFormatVersion) VerifySearchIndex(state, db_, findings);
  db_.close();
  findings.fill(report);
  return true;
}

bool SqliteEngine::remove(FileState& state) { return RemoveFiles(state.file->name()); }

bool SqliteEngine::removeUnchanged(FileState& state, const FileIdentity& made) {
  const std::string path = state.file->name();
  LockFileHolds sharing;
  if (!sharing.open(path) || !sharing.lockFile(true)) {
    SetDriverError("in use", path + " is in use by another station: it stays");
    return false;
  }
  if (IdentityOf(path) != made) {
    SetDriverError("changed", path + " was written to by another station meanwhile: it stays");
    return false;
  }
  // Removed while the exclusive lock is held: a station that opened the name meanwhile
  // finds, once it has its sharing lock, that the name is gone (FILE_OPEN checks).
  return RemoveFiles(path);
}

bool SqliteEngine::exists(FileState& state, bool& found) {
  struct stat info {};
  found = ::stat(state.file->name().c_str(), &info) == 0;
  return true;
}

std::int64_t SqliteEngine::storedBytes(FileState& state) {
  struct stat info {};
  if (::stat(state.file->name().c_str(), &info) != 0) {
    SetDriverError(std::to_string(errno), state.file->name() + ": " + std::strerror(errno),
                   errno == ENOENT ? err::FileNotFound : err::AccessDenied);
    return -1;
  }
  return info.st_size;
}

std::string SqliteEngine::textCondition(const FileState& state, int field, const std::string& text, bool indexed,
                                        std::string& parameter) const {
  if (indexed) {
    parameter = TrigramPhrase(text);
    return "kvd_id IN (" + SearchSelect(state.schema, state.records, field) + ")";
  }
  // What the field holds folded holds the text folded (the fold goes character by character).
  parameter = Cp1252ToUtf8(SortFold(text));
  return "instr(kvd_upper(" + state.schema.fieldColumns[static_cast<std::size_t>(field - 1)] + "), ?) > 0";
}

std::int64_t SqliteEngine::searchMatches(FileState& state, int field, const std::string& text) {
  // The records the index finds, counted in the index alone.
  StatementUse count(
      state.conn().statement("SELECT count(*) FROM (" + SearchSelect(state.schema, state.records, field) + ")"));
  if (!count) {
    SetConnectionError(state);
    return -2;
  }
  count.bindText(1, TrigramPhrase(text));
  if (count.step() != Step::Row) {
    SetConnectionError(state);
    return -2;
  }
  return count.columnInt(0);
}

std::string SqliteEngine::temporaryOrderTable(const std::string& name) const {
  return "CREATE TEMP TABLE " + name + "(id INTEGER PRIMARY KEY, sort BLOB NOT NULL)";
}

std::string SqliteEngine::temporaryOrderIndex(const std::string& table, const std::string& index) const {
  return "CREATE UNIQUE INDEX temp." + index + " ON " + table + "(sort)";
}

bool SqliteEngine::beginWrite(FileState& state, bool adding) {
  // An add outside a transaction looks up the highest record number and inserts under
  // one write lock, so that two stations never take the same number.
  // A write that the search index follows is framed too, so that both go in or neither.
  framedWrite_ = (adding || !state.schema.searchFields.empty()) && !state.inTransaction;
  if (framedWrite_ && !state.conn().exec("BEGIN IMMEDIATE")) {
    framedWrite_ = false;
    SetConnectionError(state);
    return false;
  }
  return true;
}

bool SqliteEngine::endWrite(FileState& state, bool succeeded) {
  if (!framedWrite_) return true;
  framedWrite_ = false;
  if (succeeded && state.conn().exec("COMMIT")) return true;
  if (succeeded) SetConnectionError(state);
  state.conn().exec("ROLLBACK");
  return false;
}

std::int64_t SqliteEngine::nextRecordNumber(FileState& state) {
  if (state.inTransaction && state.nextId != 0) return state.nextId;
  StatementUse highest(state.conn().statement("SELECT coalesce(max(kvd_id), 0) FROM " + state.records));
  if (!highest || highest.step() != Step::Row) {
    SetConnectionError(state);
    return 0;
  }
  const std::int64_t top = highest.columnInt(0);
  if (top == kHighestRecordNumber) {
    // A new record is numbered past the highest one, so that the file's order of adding
    // stays the order of its numbers; past this one there is none.
    SetDriverError("numbers", state.path + ": record number " + std::to_string(top) +
                                  ", the highest there is, is taken: no record can be numbered past it (an export "
                                  "and an import into a new file number the records anew)");
    return 0;
  }
  return top + 1;
}

bool SqliteEngine::searchBefore(FileState& state, std::int64_t id) {
  searchedBefore_.clear();
  // While a bulk add defers the index, it is made from the records at the end.
  if (state.schema.searchFields.empty() || state.bulkKeys == BulkKeys::Deferred) return true;
  if (ReadIndexedValues(state.conn(), state.schema, state.records, id, searchedBefore_)) return true;
  SetConnectionError(state);
  return false;
}

bool SqliteEngine::searchAfter(FileState& state, std::int64_t id, bool removed) {
  if (state.schema.searchFields.empty() || state.bulkKeys == BulkKeys::Deferred) return true;
  if (Unindex(state.conn(), state.schema, state.records, id, searchedBefore_) &&
      (removed || Index(state.conn(), state.schema, state.records, id))) {
    searchedBefore_.clear();
    return true;
  }
  SetConnectionError(state);
  return false;
}

bool SqliteEngine::insertRecord(FileState& state, std::int64_t id, const std::vector<std::string>& keys) {
  if (!InsertWithStatement(state, id, keys)) return false;
  searchedBefore_.clear();
  if (!searchAfter(state, id, false)) return false;
  // After the highest number the next add looks it up, and is refused.
  if (state.inTransaction) state.nextId = id == kHighestRecordNumber ? 0 : id + 1;
  return true;
}

bool SqliteEngine::dataVersion(FileState& state, std::int64_t& version) {
  // The records table as the reading connection names it: "records" or "<schema>".records.
  const std::string& records = state.records;
  const std::string schema = records.size() > 8 ? records.substr(0, records.size() - 8) + "." : std::string();
  StatementUse pragma(state.conn().statement("PRAGMA " + schema + "data_version"));
  if (!pragma || pragma.step() != Step::Row) {
    SetConnectionError(state);
    return false;
  }
  version = pragma.columnInt(0);
  return true;
}

void SqliteEngine::refineFailure(FileState& state, EngineFailure& failure) {
  if ((std::strtol(failure.code.c_str(), nullptr, 10) & 0xFF) != SQLITE_CORRUPT || !state.open) return;
  std::string report;
  if (CheckIntegrity(db_.handle(), report) == err::InvalidKeyFile) {
    failure.runtimeCode = err::InvalidKeyFile;
    failure.message += " (key index damaged: " + report + ")";
  }
}

std::unique_ptr<TransactionCarrier> SqliteEngine::carry(const std::vector<FileState*>& files) {
  return CarrySqliteTransaction(files);
}

std::string SqliteEngine::exactCondition(const FileState& state, const SearchTerm& term, std::string& parameter) const {
  const std::string& column = state.schema.fieldColumns[static_cast<std::size_t>(term.field - 1)];
  return ExactTermSql(term, term.folded ? "kvd_upper(" + column + ")" : column, "instr", parameter);
}

}  // namespace qor::storage

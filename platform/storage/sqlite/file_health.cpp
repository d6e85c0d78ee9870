#include "platform/storage/sqlite/file_health.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "platform/core/error_state.h"
#include "platform/storage/check/stored_declaration.h"
#include "platform/storage/file_format.h"
#include "platform/storage/key_codec.h"
#include "platform/storage/record_codec.h"
#include "platform/storage/search_index.h"
#include "platform/storage/sqlite/sqlite_engine.h"
#include "platform/storage/sqlite/sqlite_guard.h"
#include "platform/storage/sqlite/sqlite_search.h"

namespace qor::storage {
namespace {

std::uint32_t BigEndian32(const unsigned char* bytes) {
  return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) | bytes[3];
}

// The number after `marker` in `text`, or -1.
long long NumberAfter(const std::string& text, const char* marker) {
  auto at = text.find(marker);
  if (at == std::string::npos) return -1;
  at += std::strlen(marker);
  long long value = 0;
  bool any = false;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
    value = value * 10 + (text[at++] - '0');
    any = true;
  }
  return any ? value : -1;
}

// Whether `page` belongs to an index's tree: a root page by the schema, any other page by
// the page statistics, when SQLite has them.
bool PageOfIndex(sqlite3* db, const std::map<long long, std::string>& roots, long long page) {
  if (auto root = roots.find(page); root != roots.end()) return root->second == "index";
  sqlite3_stmt* owner = nullptr;
  bool index = false;
  if (sqlite3_prepare_v2(db,
                         "SELECT s.type FROM dbstat AS d JOIN sqlite_schema AS s ON s.name = d.name "
                         "WHERE d.pageno = ?",
                         -1, &owner, nullptr) == SQLITE_OK) {
    sqlite3_bind_int64(owner, 1, page);
    if (sqlite3_step(owner) == SQLITE_ROW)
      index = std::string(reinterpret_cast<const char*>(sqlite3_column_text(owner, 0))) == "index";
  }
  sqlite3_finalize(owner);
  return index;
}

}  // namespace

bool StampFormat(SqliteConnection& db) {
  return StoreFormatLine(db, "kvd_declaration") && db.exec("PRAGMA application_id = " + std::to_string(kApplicationId) +
                                                           "; PRAGMA user_version = " + std::to_string(kFormatVersion));
}

FileIdentity IdentityOf(const std::string& path) {
  FileIdentity identity;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return identity;
  struct stat info {};
  unsigned char counter[4] = {};
  if (::fstat(fd, &info) == 0) {
    identity.exists = true;
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    if (::pread(fd, counter, sizeof counter, 24) == sizeof counter) identity.changeCounter = BigEndian32(counter);
  }
  ::close(fd);
  return identity;
}

bool Writable(const std::string& path, const struct stat& info) {
  return ::access(path.c_str(), W_OK) == 0 && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

namespace {

// The database header and size of the file a connection has open, read through SQLite's
// own handle of it: a handle of our own would, when closed, drop every lock this process
// holds on the file (POSIX record locks belong to the process, not to the handle).
bool CheckHeaderThrough(sqlite3* db, const std::string& path) {
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods) {
    SetDriverError(std::to_string(SQLITE_CANTOPEN), path + ": the file cannot be read");
    return false;
  }
  sqlite3_int64 size = 0;
  file->pMethods->xFileSize(file, &size);
  unsigned char header[100] = {};
  const bool whole = file->pMethods->xRead(file, header, sizeof header, 0) == SQLITE_OK;
  if (size == 0) {
    SetDriverError(std::to_string(SQLITE_NOTADB), path + " is empty: it is not a data file");
    return false;
  }
  if (!whole || std::memcmp(header, "SQLite format 3", 16) != 0) {
    SetDriverError(std::to_string(SQLITE_NOTADB), path + ": file is not a database");
    return false;
  }
  std::uint32_t pageSize = (std::uint32_t{header[16]} << 8) | header[17];
  if (pageSize == 1) pageSize = 65536;
  const std::uint32_t pages = BigEndian32(header + 28);
  const bool pagesValid = pages != 0 && BigEndian32(header + 24) == BigEndian32(header + 92);
  if (pagesValid && size < static_cast<long long>(pages) * pageSize) {
    SetDriverError(std::to_string(SQLITE_CORRUPT), path + " is truncated: " + std::to_string(size) + " bytes of " +
                                                       std::to_string(static_cast<long long>(pages) * pageSize));
    return false;
  }
  return true;
}

}  // namespace

std::uint32_t ChangeCounterThrough(sqlite3* db) {
  sqlite3_file* file = nullptr;
  unsigned char counter[4] = {};
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods ||
      file->pMethods->xRead(file, counter, sizeof counter, 24) != SQLITE_OK) {
    return 0;
  }
  return BigEndian32(counter);
}

namespace {

bool Journaled(const std::string& path) {
  struct stat journal {};
  return ::stat((path + "-journal").c_str(), &journal) == 0 && journal.st_size > 0;
}

}  // namespace

bool CheckOnDisk(const std::string& path, const struct stat& info, int busyMilliseconds, bool* playedBack) {
  const int flags = (Writable(path, info) ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOFOLLOW;
  sqlite3* db = nullptr;
  if (int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr); rc != SQLITE_OK) {
    SetDriverError(std::to_string(rc), path + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
    sqlite3_close_v2(db);
    return false;
  }
  sqlite3_extended_result_codes(db, 1);
  HardenConnection(db);
  BusyWait busyWait;
  busyWait.install(db, busyMilliseconds);
  // A read transaction: its first read plays back a journal whose writer died (when the
  // connection may write), and while it lasts no other station's commit is half written.
  const bool journaled = Journaled(path);
  const int rc = sqlite3_exec(db, "BEGIN; SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
  const std::string message = sqlite3_errmsg(db);
  bool sound = false;
  const int primary = rc & 0xFF;
  if ((primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM) && Journaled(path)) {
    SetDriverError(
        std::to_string(rc),
        path + ": the journal of an interrupted change must be played back, which needs write access (" + message + ")",
        err::AccessDenied);
  } else if (primary == SQLITE_BUSY) {
    SetDriverError(std::to_string(rc), path + ": " + message);
  } else {
    // Other failures of a file whose header is sound are reported by the open that follows.
    sound = CheckHeaderThrough(db, path);
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close_v2(db);
  if (playedBack) *playedBack = sound && journaled && !Journaled(path);
  return sound;
}

bool CheckBeforeUse(FileState& state, bool forWriting, struct stat& info) {
  const std::string path = state.file->name();
  if (::stat(path.c_str(), &info) != 0) {
    SetDriverError("2", path + ": no such file", err::FileNotFound);
    return false;
  }
  if (::access(path.c_str(), R_OK) != 0 || (info.st_mode & (S_IRUSR | S_IRGRP | S_IROTH)) == 0) {
    SetDriverError("13", path + " cannot be read: permission denied", err::AccessDenied);
    return false;
  }
  if (forWriting && !Writable(path, info)) {
    SetDriverError("13", path + " is read only", err::AccessDenied);
    return false;
  }
  if (!CheckOnDisk(path, info, state.busyMilliseconds, &SqliteEngineOf(state).journalPlayedBack)) return false;
  state.path = path;
  return true;
}

bool StillTheFile(const std::string& path, std::uint64_t device, std::uint64_t inode) {
  struct stat now {};
  if (::stat(path.c_str(), &now) != 0) {
    SetDriverError("2", path + ": no such file (it was removed)", err::FileNotFound);
    return false;
  }
  if (now.st_dev != device || now.st_ino != inode) {
    SetDriverError("replaced", path + " was replaced by another file: open it again");
    return false;
  }
  return true;
}

bool OpenOwnConnection(FileState& state, bool readOnly) {
  SqliteConnection& db = SqliteOwn(state);
  if (db.open(state.path, readOnly, false) != SQLITE_OK) {
    SetConnectionError(state, db);
    return false;
  }
  db.setBusyTimeout(state.busyMilliseconds);
  state.route(nullptr);
  if (!CheckDeclaration(state)) {
    db.close();
    return false;
  }
  return true;
}

bool CheckDeclaration(FileState& state) {
  SqliteConnection& db = SqliteOwn(state);
  std::int64_t stamps[2] = {};  // application_id, user_version
  for (int n = 0; n < 2; ++n) {
    StatementUse pragma(db.statement(n == 0 ? "PRAGMA application_id" : "PRAGMA user_version"));
    if (!pragma || pragma.step() != Step::Row) {
      SetConnectionError(state, db);
      return false;
    }
    stamps[n] = pragma.columnInt(0);
  }
  // No stamp at all is what a copy that SQLite rebuilt from its text form has (sqlite3's
  // .dump): judged by its declaration and its schema.
  if (stamps[0] != kApplicationId && stamps[0] != 0) return NotMadeByTheDriver(state);
  std::vector<DeclarationRow> rows;
  StatementUse lines(db.statement("SELECT line, text FROM kvd_declaration ORDER BY line"));
  if (!lines) {
    if ((db.lastCode() & 0xFF) == SQLITE_ERROR) return CheckStoredDeclaration(state, false, rows);
    SetConnectionError(state, db);
    return false;
  }
  Step step;
  while ((step = lines.step()) == Step::Row) rows.emplace_back(lines.columnInt(0), lines.columnBytes(1));
  if (step != Step::Done) {
    SetConnectionError(state, db);
    return false;
  }
  if (!CheckStoredDeclaration(state, true, rows)) return false;
  std::string& problem = SqliteEngineOf(state).headerProblem;
  problem.clear();
  if (stamps[0] == 0) {
    problem = stamps[1] == state.formatVersion
                  ? "its header lacks the application_id of a data file"
                  : "its header lacks the stamps of a data file (application_id and user_version), as a copy "
                    "restored from sqlite3's .dump does";
  } else if (stamps[1] != state.formatVersion) {
    problem = "its header's user_version says format " + std::to_string(stamps[1]) + " where its declaration says " +
              std::to_string(state.formatVersion);
  }
  return true;
}

bool CheckSchemaAtOpen(FileState& state, bool repairing) {
  std::vector<SchemaProblem> problems;
  std::string failure;
  SqliteConnection& db = SqliteOwn(state);
  if (!CheckSchema(db.handle(), state.schema, problems, failure, &state.schema.searchFields)) {
    SetDriverError(std::to_string(db.lastCode()), state.path + ": its schema cannot be read: " + failure);
    return false;
  }
  for (const SchemaProblem& problem : problems) {
    if (!problem.repairable) {
      SetDriverError("schema", state.path + ": " + problem.text);
      return false;
    }
  }
  // Keys and guards not as this version makes them are what an earlier version made: the
  // file reads as it is, and its upgrade makes them anew.
  if (state.formatVersion < kFormatVersion) {
    std::erase_if(problems, [](const SchemaProblem& problem) { return problem.readable; });
  }
  if (problems.empty() || repairing) return true;
  SetDriverError(
      "schema", state.path + ": a key index is damaged: " + problems.front().text + " (rebuilding the keys repairs it)",
      err::InvalidKeyFile);
  return false;
}

int CheckIntegrity(sqlite3* db, std::string& report) {
  std::map<long long, std::string> roots;  // root page -> "table" or "index"
  std::set<std::string> keyIndexes;
  {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT type, name, rootpage FROM sqlite_schema", -1, &raw, nullptr) != SQLITE_OK) {
      sqlite3_finalize(raw);
      report = sqlite3_errmsg(db);
      return err::DriverError;
    }
    while (sqlite3_step(raw) == SQLITE_ROW) {
      std::string type = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
      const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(raw, 1));
      // The pages of a search table are an index's: rebuilding the keys remakes them.
      roots[sqlite3_column_int64(raw, 2)] = name.rfind("kvd_search_", 0) == 0 ? "index" : type;
      if (type == "index") keyIndexes.insert(reinterpret_cast<const char*>(sqlite3_column_text(raw, 1)));
    }
    sqlite3_finalize(raw);
  }
  sqlite3_stmt* check = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA quick_check(20)", -1, &check, nullptr) != SQLITE_OK) {
    sqlite3_finalize(check);
    report = sqlite3_errmsg(db);
    return err::DriverError;
  }
  bool sound = true, recordsDamaged = false;
  int rc;
  while ((rc = sqlite3_step(check)) == SQLITE_ROW) {
    std::string row = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    if (row == "ok") break;
    sound = false;
    std::size_t start = 0;
    while (start <= row.size()) {
      std::size_t end = row.find('\n', start);
      if (end == std::string::npos) end = row.size();
      const std::string line = row.substr(start, end - start);
      start = end + 1;
      if (line.empty() || line.rfind("*** in database", 0) == 0) continue;
      if (report.size() < 400) report += (report.empty() ? "" : "; ") + line;
      if (line.find("never used") != std::string::npos) continue;  // pages left over, harmless
      if (line.find(" index ") != std::string::npos) continue;     // "row n missing from index x"
      long long page = NumberAfter(line, "Tree ");
      if (page < 0) page = NumberAfter(line, "tree page ");
      if (page < 0 && line.rfind("Page ", 0) == 0) page = NumberAfter(line, "Page ");  // "Page 4: free space ..."
      if (page >= 0 && PageOfIndex(db, roots, page)) continue;
      recordsDamaged = true;
    }
  }
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    report += (report.empty() ? "" : "; ") + std::string(sqlite3_errmsg(db));
    sound = false;
    // Only damage SQLite met on the way says something of the file; another station that
    // kept it busy, a stopped check or a failing disk do not.
    const int primary = sqlite3_errcode(db) & 0xFF;
    if (primary != SQLITE_CORRUPT && primary != SQLITE_NOTADB) {
      sqlite3_finalize(check);
      return kCheckUnfinished;
    }
    recordsDamaged = true;
  }
  sqlite3_finalize(check);
  if (sound) return 0;
  return recordsDamaged ? err::DriverError : err::InvalidKeyFile;
}

bool ProbeKeys(FileState& state) {
  SqliteConnection& db = SqliteOwn(state);
  for (const KeyShape& key : state.schema.keys) {
    for (const char* direction : {"", " DESC"}) {
      // Read from the index alone (its key column is all it is asked for).
      StatementUse probe(db.statement("SELECT " + Quoted(key.column) + " FROM records INDEXED BY " + Quoted(key.index) +
                                      " ORDER BY " + Quoted(key.column) + direction + " LIMIT 1"));
      const Step step = probe ? probe.step() : Step::Failed;
      if (step != Step::Failed) continue;
      if ((db.lastCode() & 0xFF) != SQLITE_CORRUPT) {
        SetConnectionError(state, db);
        return false;
      }
      const std::string failure = db.failure().message;
      std::string report;
      const int verdict = CheckIntegrity(db.handle(), report);
      SetDamageError(state.path, verdict > 0 ? verdict : err::DriverError, verdict > 0 ? report : failure);
      return false;
    }
  }
  return true;
}

void SetDamageError(const std::string& path, int verdict, const std::string& report) {
  SetDriverError(
      std::to_string(SQLITE_CORRUPT),
      path + (verdict == err::InvalidKeyFile ? ": a key index is damaged: " : ": the file is damaged: ") + report,
      verdict);
}

bool RebuildKeys(FileState& state) {
  SqliteConnection& db = SqliteOwn(state);
  auto failed = [&] {
    SetConnectionError(state, db);
    return false;
  };
  // Opened again without the declaration check, which the first open made.
  auto openFile = [&] {
    if (db.open(state.path, false, false) != SQLITE_OK) return false;
    db.setBusyTimeout(state.busyMilliseconds);
    return true;
  };
  if (!OpenOwnConnection(state, false)) return false;
  // One transaction from the first drop to the last index made: a failure on the way
  // leaves the file as it was. The connection is closed at the end, whatever happens.
  WriteGuard write(db, true);
  if (!CheckSchemaAtOpen(state, true)) return false;
  // A file of a format before the search index gets the one a new file would have.
  if (state.formatVersion < kSearchIndexFormatVersion) {
    state.schema.searchFields = NewFileSearchFields(state.file->declaration());
  }
  auto dropGuards = [&] {
    if (!write.begin("BEGIN IMMEDIATE")) return false;
    for (const std::string& drop : DropGuardStatements()) {
      if (!db.exec(drop)) return false;
    }
    return true;
  };
  if (!dropGuards()) return failed();
  // Drop the indexes; a damaged index may not even drop, then its schema entry goes and
  // the whole file is copied afresh (VACUUM) without its pages.
  bool copyAfresh = false;
  for (const KeyShape& key : state.schema.keys) {
    if (!db.exec("DROP INDEX IF EXISTS " + Quoted(key.index))) copyAfresh = true;
  }
  for (int field : state.schema.searchFields) {
    if (!DropSearchTable(db, state.schema, field)) copyAfresh = true;
  }
  if (copyAfresh) {
    write.rollback();
    db.close();
    if (!openFile()) return failed();
    db.allowSchemaRepair(true);
    if (!db.exec("PRAGMA writable_schema = ON")) return failed();
    std::vector<std::string> lost;
    for (const KeyShape& key : state.schema.keys) lost.push_back(key.index);
    for (int field : state.schema.searchFields) {
      for (const auto& [name, sql] : SearchObjects(state.schema.columnOf(field))) lost.push_back(name);
    }
    for (const std::string& name : lost) {
      StatementUse remove(db.statement("DELETE FROM sqlite_schema WHERE type IN ('index', 'table') AND name = ?"));
      if (!remove) return failed();
      remove.bindText(1, name);
      if (remove.step() != Step::Done) return failed();
    }
    db.exec("PRAGMA writable_schema = OFF");
    db.allowSchemaRepair(false);
    db.close();
    if (!openFile() || !db.exec("VACUUM")) return failed();
    if (!dropGuards()) return failed();
  }
  // Key values afresh from the fields, so that rows written by other tools sort right (a
  // connection's calls leave the runtime error as it is).
  if (!RenumberRecordsBelowOne(state, db) || !RecomputeKeyValues(state, db)) return false;
  std::vector<std::string> remade = state.schema.indexStatements();
  for (const std::string& guard : GuardStatements()) remade.push_back(guard);
  for (const std::string& statement : remade) {
    if (!db.exec(statement)) return failed();
  }
  for (int field : state.schema.searchFields) {
    if (!MakeSearchTable(db, state.schema, field)) return failed();
  }
  if (!StampFormat(db) || !write.commit()) return failed();
  ClearError();
  return true;
}

}  // namespace qor::storage

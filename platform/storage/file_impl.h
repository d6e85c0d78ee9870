// The driver's state of one declared file and the helpers shared by the file, view and
// transaction services. Internal to the storage library.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/storage/background_check.h"
#include "platform/storage/cursor.h"
#include "platform/storage/file.h"
#include "platform/storage/hold_locks.h"
#include "platform/storage/schema.h"
#include "platform/storage/sqlite_db.h"

namespace qor::storage {

struct Transaction;

// What a transaction that adds in bulk did with a file's indexes (bulk_add.h).
enum class BulkKeys { Undecided, Live, Deferred };

struct FileState {
  File* file = nullptr;
  bool bound = false;
  Schema schema;
  Database db;  // the file's own connection
  // The connection its records are read and written through and the records table as
  // that connection names it: normally its own and "records"; while the file takes part
  // in a transaction over several files, the connection carrying that transaction, where
  // the file is attached under a schema name of its own (transactions.cpp).
  Database* connection = &db;
  std::string records = "records";
  // The statements of every read, made by route() so that no read builds them again:
  // "SELECT <select list> FROM <records>" with and without memos, and the same
  // " WHERE kvd_id = ?" (FetchById).
  std::string dataSql, dataSqlNoMemo;
  std::string byIdSql, byIdSqlNoMemo;
  const std::string& selectSql(bool memos) const { return memos ? dataSql : dataSqlNoMemo; }
  std::string insertSql;  // Schema::insertSql of <records>, made once for every add
  Database& conn() { return *connection; }
  // Reads and writes the records through `through` (nullptr: the own connection), where
  // the file's database is named `schemaName`.
  void route(Database* through, const std::string& schemaName);

  HoldLocks locks;
  bool open = false;
  // The full check that goes on after the open (background_check.h), and whether the
  // checks before the open played back the journal of a writer that died.
  BackgroundCheck check;
  bool journalPlayedBack = false;
  bool readOnly = false;
  std::string path;
  std::uint64_t device = 0, inode = 0;  // the file opened at path (replacements show)
  int busyMilliseconds = 5000;
  // How long an open waits for another station's open whose sharing excludes it: only as
  // long as a "Recover=" option asked (so a first open answers at once).
  int lockWaitMilliseconds = 0;
  bool quickScan = false;

  Cursor cursor;
  int cursorKey = 0;  // key number of the current order (29440)

  // The current record: the one last read, added or written.
  bool hasCurrent = false;
  std::int64_t currentId = 0;
  std::int64_t currentVersion = 0;
  std::vector<std::string> currentKeys;
  std::vector<int> currentUnfit;  // its fields whose stored value fit no such field
  bool currentHeld = false;
  bool currentWatched = false;

  bool holdNext = false, watchNext = false, noMemoNext = false;

  std::vector<std::string> memos;  // memo parts (Windows-1252)
  bool memosCurrent = false;       // memos hold the current record's (or were set)

  // Bulk adding (bulk_add.h): asked for with FILE_SEND "BULKADD=on", and what the running
  // transaction decided about the indexes of keys that allow duplicates.
  bool bulkAdd = false;
  BulkKeys bulkKeys = BulkKeys::Undecided;

  bool enlisted = false;        // property 29441
  bool inTransaction = false;   // inside LOGOUT..COMMIT/ROLLBACK
  std::shared_ptr<Transaction> transaction;  // the one it takes part in (transactions.cpp)
  std::int64_t nextId = 0;      // next record number inside a transaction (0: look it up)
  std::vector<std::int64_t> writeLocks;  // records locked by writes of the transaction

  std::uint64_t generation = 1;  // bumped by every write of this station (noteChange)
  // The latest bumps of generation, each with the record it changed or 0 when what changed
  // is not known record by record (a reopen, the end of a transaction that was rolled
  // back); sorted orders follow this station's writes by it (sorted_order.h).
  std::deque<std::pair<std::uint64_t, std::int64_t>> changes;

  // Bumps generation for a change of record `id` (0: of records not known one by one).
  void noteChange(std::int64_t id);
  // The records changed after generation `since`, each once; false when that is not known
  // (a change of unknown records, or one older than the changes kept).
  bool changedSince(std::uint64_t since, std::vector<std::int64_t>& ids) const;
};

// The files SQLite keeps beside a database: its rollback journal, or (files made by
// older versions) its write-ahead log and that log's index.
inline constexpr const char* kJournalSuffixes[] = {"-journal", "-wal", "-shm"};

FileState& StateOf(File& file);
// Every file of the process, in the order they were made. Thread safe.
std::vector<File*> AllFiles();

// Binds the file to its driver when it is not yet (error 90 when it cannot be).
bool EnsureBound(FileState& state);
// False, with error 90 "file is not open", when the file is closed.
bool EnsureOpen(FileState& state);
// False, with error 90 "<name> is open: close it before <before>", when the file is open.
bool EnsureClosed(FileState& state, std::string_view before);

// Sets the runtime error for SQLite result `rc` on the file (classifying damage as 46
// when only an index is damaged).
void SetSqliteError(FileState& state, int rc);
void SetDriverError(std::string_view driverCode, std::string_view message, int code = 90);

// Fills row from the result row of a statement made with the schema's select list.
void ReadRow(const FileState& state, sqlite3_stmt* statement, bool memos, Row& row);
// Reads record `id`; 0 found, 33 missing, -1 failure (error set).
int FetchById(FileState& state, std::int64_t id, bool memos, Row& row);
// Copies a row into the record buffer (and memos) and makes it the current record, whose
// key values and memos it takes.
void Deliver(FileState& state, Row&& row);
// Releases the hold of the current record, if any.
void ReleaseHold(FileState& state);
// Applies the pending hold/watch of the next read to `row`; 0 or 43 (error set).
int ApplyReadFlags(FileState& state, const Row& row);

// What a write or COMMIT says once SQLite has rolled the open transaction back by itself
// (after a failed write); nothing more is written in that transaction.
inline constexpr const char* kTransactionLost =
    "the transaction was rolled back after a failed write; nothing of it is written";

// Rolls back the open transaction the file takes part in, over every file of it (the file
// is being closed); a later COMMIT of it reports that it was rolled back.
void AbandonTransaction(FileState& state);

// Positions: "F:<id>" in the file's own order, "K<n>:<id>:<hex key value>" for key n.
// PositionFor names the current record (there must be one) in `key`'s order.
std::string PositionFor(const FileState& state, int key);
struct ParsedPosition {
  bool valid = false;
  int key = 0;
  std::int64_t id = 0;
  std::string keyValue;  // empty when the position carries none
};
ParsedPosition ParsePosition(std::string_view text);
// The anchor that places `order` at a position; false (error 33 set) when it cannot.
bool AnchorAt(FileState& state, const Order& order, std::string_view position, Anchor& anchor);

}  // namespace qor::storage

namespace qor {
struct File::Impl : storage::FileState {};
}  // namespace qor

// The driver's state of one declared file and the helpers shared by the file, view and
// transaction services. Internal to the storage library.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/storage/cursor.h"
#include "platform/storage/engine.h"
#include "platform/storage/file.h"
#include "platform/storage/schema.h"

namespace qor::storage {

struct Transaction;

// What a transaction that adds in bulk did with a file's indexes (bulk_add.h).
enum class BulkKeys { Undecided, Live, Deferred };

// The records ForEachRecord reads a query: enough that a query's cost is small beside
// reading them.
inline constexpr std::int64_t kScanChunk = 4096;

struct FileState {
  File* file = nullptr;
  // The keys the driver keeps: the file's declaration with the orders declared in the
  // file appended to its keys (declared_orders.h), as last read from the file; the
  // schema is made from it.
  FileDecl decl;
  Schema schema;
  // The engine that stores the file (engine.h), chosen by the file's name when the file is
  // opened, made, rebuilt, checked or removed; it keeps the file's own connection.
  std::unique_ptr<Engine> engine;
  Connection& own() { return engine->own(); }
  HoldLocks& locks() { return engine->holds(); }
  // The connection its records are read and written through and the records table as
  // that connection names it: normally its own connection and the engine's table; while
  // the file takes part in a transaction over several files, the connection carrying
  // that transaction (transactions.cpp) and the table as it names it there.
  Connection* connection = nullptr;
  std::string records;
  // The statements of every read, made by route() so that no read builds them again:
  // "SELECT <select list> FROM <records>" with and without memos, the same
  // " WHERE kvd_id = ?" (FetchById), and the same " WHERE kvd_id >= ? ORDER BY kvd_id
  // LIMIT <kScanChunk>" (ForEachRecord).
  std::string dataSql, dataSqlNoMemo;
  std::string byIdSql, byIdSqlNoMemo;
  std::string scanSql, scanSqlNoMemo;
  const std::string& selectSql(bool memos) const { return memos ? dataSql : dataSqlNoMemo; }
  std::string insertSql;  // Schema::insertSql of <records>, made once for every add
  Connection& conn() { return *connection; }
  // The connection of a browsing read (Engine::reading).
  Connection& reader() { return engine->reading(*this); }
  // Reads and writes the records through `through` (nullptr: the own connection), where
  // the records table is named `table` (empty: the engine's name of it).
  void route(Connection* through, const std::string& table = {});

  bool bound = false;
  bool open = false;
  // The format of the file as its declaration table says (file_format.h), once its
  // declaration was checked.
  int formatVersion = 0;
  bool readOnly = false;
  std::string path;
  int busyMilliseconds = 5000;
  // How long an open waits for another station's open whose sharing excludes it: only as
  // long as a "Recover=" option asked (so a first open answers at once).
  int lockWaitMilliseconds = 0;
  bool quickScan = false;
  // The page cache of the own connection in KiB (FILE_SEND "CACHE="; 0: the engine's default).
  int pageCacheKiB = 0;

  Cursor cursor;
  int cursorKey = 0;  // key number of the current order (29440)

  // The current record: the one last read, added or written (when hasCurrent).
  std::int64_t currentId = 0;
  std::int64_t currentVersion = 0;
  std::vector<std::string> currentKeys;
  std::vector<int> currentUnfit;  // its fields whose stored value fit no such field
  bool hasCurrent = false;
  bool currentHeld = false;
  bool currentWatched = false;

  bool holdNext = false, watchNext = false, noMemoNext = false;

  std::vector<std::string> memos;  // memo parts (Windows-1252)
  bool memosCurrent = false;       // memos hold the current record's (or were set)

  // Bulk adding (bulk_add.h): asked for with FILE_SEND "BULKADD=on", and what the running
  // transaction decided about the indexes of keys that allow duplicates.
  bool bulkAdd = false;
  BulkKeys bulkKeys = BulkKeys::Undecided;

  bool enlisted = false;                     // property 29441
  bool inTransaction = false;                // inside LOGOUT..COMMIT/ROLLBACK
  std::shared_ptr<Transaction> transaction;  // the one it takes part in (transactions.cpp)
  std::int64_t nextId = 0;                   // next record number inside a transaction (0: look it up)
  std::vector<std::int64_t> writeLocks;      // records locked by writes of the transaction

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

FileState& StateOf(File& file);
// Every file of the process, in the order they were made. Thread safe.
std::vector<File*> AllFiles();

// Binds the file to its driver when it is not yet (DriverError when it cannot be).
bool EnsureBound(FileState& state);
// Binds the closed file and gives it the engine its name calls for (false, error set, when
// it cannot be bound).
bool EnsureEngine(FileState& state);
// Makes `orders` the file's declared orders: its decl, schema and keys (the caller routes
// the connection again where it was routed).
void AdoptOrders(FileState& state, const std::vector<KeyDecl>& orders);
// The orders declared in the file (the keys past the declaration's own).
std::vector<KeyDecl> DeclaredOrders(const FileState& state);
// Adopts `before` with `order` added (its key the schema's last; the connection routed
// again), the first step of an engine's addOrder, which adopts `before` again when its
// change fails. False, adopting nothing, with error DriverError "order" naming the file as
// `name`, when the order cannot be declared in this file.
bool AdoptAddedOrder(FileState& state, const std::vector<KeyDecl>& before, const KeyDecl& order,
                     const std::string& name);
// The place in DeclaredOrders of the order labelled `label` (ignoring case); -1, with error
// DriverError "order", when the file declares none.
int FindDeclaredOrder(const FileState& state, const std::string& label);
// Writes the line of `order` into the declaration table `table` (as `db` names it), or
// removes it, inside the caller's transaction. False when the statement failed (the
// connection's failure says why).
bool StoreOrderLine(Connection& db, const std::string& table, const KeyDecl& order);
bool RemoveOrderLine(Connection& db, const std::string& table, const KeyDecl& order);
// True, with the earlier-format error (InvalidKeyFile) naming the file as `name`, when the file is of
// an earlier format: changing its orders or its search index would mix two formats, so
// `kvd check --repair` brings it up to date first.
bool RefuseEarlierFormat(const FileState& state, const std::string& name);
// The fields whose search index a read of the open file may use: the file's search
// fields, none in a file of an earlier format (its index folds otherwise; its filters are
// judged inside the engine instead, as on a field without an index).
std::vector<int> SearchFieldsInUse(const FileState& state);
// The rows of the file's declaration table as stored (file_format.h, DeclarationRow: line
// number and text): the orders among them are adopted and the other rows left in
// `declaration`, to be judged against the program's. False, with DriverError "declaration",
// for an order this driver cannot keep (nothing adopted).
bool TakeStoredRows(FileState& state, const std::vector<std::pair<std::int64_t, std::string>>& stored,
                    std::vector<std::pair<std::int64_t, std::string>>& declaration);
// False, with DriverError "file is not open", when the file is closed, and with the error of
// the damage its engine found since it opened (CheckedSound).
bool EnsureOpen(FileState& state);
// Whether the engine has found no damage in the open file since its open (a check may
// still run after it, file_services.h): false, with the error of the damage, once it has.
// With `wait` a check still running is waited for first (before a write).
bool CheckedSound(FileState& state, bool wait);
// False, with DriverError "<name> is open: close it before <before>", when the file is open.
bool EnsureClosed(FileState& state, std::string_view before);

// Sets the runtime error for the failure on `connection` (the file's conn() when not
// given), as the file's engine classifies it.
void SetConnectionError(FileState& state, Connection& connection);
void SetConnectionError(FileState& state);
// The file's name as messages show it (file_name.h: a server's URI without its password).
std::string DisplayName(const FileState& state);

// Fills row from the result row of a statement made with the schema's select list.
void ReadRow(const FileState& state, const Statement& statement, bool memos, Row& row);
// Reads record `id`; 0 found, NoRecord when missing, -1 failure (error set).
int FetchById(FileState& state, std::int64_t id, bool memos, Row& row);
// Reads every record through `db` in record-number order (every number, also those below
// 1 that only damage makes), a chunk of rows per query (so
// that no result stays open while `each` runs other statements on the connection), and
// calls `each` with the row and the statement it was read from; `each` answers false to
// stop. Returns 0, 1 when `each` stopped, -1 after a failure (error set).
int ForEachRecord(FileState& state, Connection& db, bool memos,
                  const std::function<bool(Row&, const Statement&)>& each);
// Computes every record's key values afresh from its fields and rewrites those that
// differ, and sets a version that no write could bump (StoredVersionProblem) to 1, through
// `db` (inside the caller's transaction). False with the runtime error set.
bool RecomputeKeyValues(FileState& state, Connection& db);
// Records are numbered from 1: the lock file's bytes below record 1's belong to the
// sharing locks, and a number below 1 means "no record" to FILE_GETfl.
// False, with InvalidKeyFile naming the lowest, when the open file holds a record numbered below
// 1 (written by another program; FILE_BUILDf numbers such records anew).
bool CheckRecordNumbers(FileState& state);
// Gives every record numbered below 1 a new number from the engine (past the highest),
// through `db` (inside the caller's transaction), keeping its fields. False with the
// runtime error set.
bool RenumberRecordsBelowOne(FileState& state, Connection& db);
// Inserts the record buffer as record `id` with key values `keys` through the prepared
// insert of conn(); false with the runtime error set.
bool InsertWithStatement(FileState& state, std::int64_t id, const std::vector<std::string>& keys);
// Binds fields, keys and (with memos) memo parts of the record buffer from parameter
// `first` on. The record buffer and `keys` are bound where they lie: both must stay as
// they are until the bindings are cleared.
void BindRecord(FileState& state, ValueSink& values, int first, const std::vector<std::string>& keys, bool memos);
// Copies a row into the record buffer (and memos) and makes it the current record, whose
// key values and memos it takes.
void Deliver(FileState& state, Row&& row);
// Releases the hold of the current record, if any.
void ReleaseHold(FileState& state);
// Applies the pending hold/watch of the next read to `row`: 0; RecordHeld or DriverError (error set); or
// kReadAgain when the record was deleted before it could be held (the flags stay pending
// and the caller reads on). A held row is read again under its hold.
inline constexpr int kReadAgain = -33;
int ApplyReadFlags(FileState& state, Row& row);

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
// The anchor that places `order` at a position; false (NoRecord set) when it cannot.
bool AnchorAt(FileState& state, const Order& order, std::string_view position, Anchor& anchor);

}  // namespace qor::storage

namespace qor {
struct File::Impl : storage::FileState {};
}  // namespace qor

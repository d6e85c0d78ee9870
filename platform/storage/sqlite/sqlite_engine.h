// The SQLite engine (engine.h): a file on this machine is one SQLite database.
// Internal to the storage library.
//
// Table "records" with one column per field (texts as UTF-8 without trailing blanks,
// numbers and dates as integers), one column per memo part, and per key one BLOB column
// holding the key's value in the runtime's collation, indexed (schema.h); table
// "kvd_declaration" holds the declaration. Beside the file: its rollback journal while a
// change is written, and the lock file of holds (hold_locks.h). A transaction over several
// files attaches them to the first file's connection, so SQLite commits them together.
#pragma once

#include <memory>

#include "platform/storage/engine.h"
#include "platform/storage/sqlite/background_check.h"
#include "platform/storage/sqlite/hold_locks.h"
#include "platform/storage/sqlite/sqlite_db.h"

namespace qor::storage {

// The files SQLite keeps beside a database: its rollback journal, or (files made by
// older versions) its write-ahead log and that log's index.
inline constexpr const char* kJournalSuffixes[] = {"-journal", "-wal", "-shm"};

// The page cache of a connection when nothing else is asked (KiB; SQLite's own default).
inline constexpr int kDefaultPageCacheKiB = 2000;

class SqliteEngine final : public Engine {
 public:
  Kind kind() const override { return Kind::Sqlite; }

  bool open(FileState& state, bool forWriting, bool exclusive) override;
  void close(FileState& state) override;
  bool create(FileState& state) override;
  bool createNew(FileState& state, FileIdentity& made) override;
  bool rebuildKeys(FileState& state) override;
  bool setSearch(FileState& state, int field, bool on) override;
  bool addOrder(FileState& state, const KeyDecl& order) override;
  bool dropOrder(FileState& state, const std::string& label) override;
  bool check(FileState& state, FileCheckReport& report) override;
  bool remove(FileState& state) override;
  bool removeUnchanged(FileState& state, const FileIdentity& made) override;
  bool exists(FileState& state, bool& found) override;
  std::int64_t storedBytes(FileState& state) override;

  Connection& own() override { return db_; }
  bool stillTheFile(FileState& state, bool afterFetch) override;
  bool transactionLost(FileState& state) override;
  bool checkedSound(FileState& state, bool wait) override;
  // A check after an open found this state so (BackgroundCheck::CountedSound).
  bool indexCountSound(FileState& state) override;
  bool prepareBulkAdd(FileState& state) override;
  bool restoreDeferredKeys(FileState& state) override;

  // Whether the checks before the open played back the journal of a writer that died.
  bool journalPlayedBack = false;
  // What is wrong with the header's stamps of the file, as its declaration check found
  // (CheckDeclaration); empty when they are sound.
  std::string headerProblem;
  SqliteConnection& connection() { return db_; }
  std::string recordsTable() const override { return "records"; }
  HoldLocks& holds() override { return locks_; }
  void setBusyTimeout(int milliseconds) override { db_.setBusyTimeout(milliseconds); }
  void setPageCache(int kibibytes) override;
  std::string indexHint(const std::string& index) const override {
    return index.empty() ? std::string(" NOT INDEXED") : " INDEXED BY " + Quoted(index);
  }
  std::string textCondition(const FileState& state, int field, const std::string& text, bool indexed,
                            std::string& parameter) const override;
  std::string exactCondition(const FileState& state, const SearchTerm& term, std::string& parameter) const override;
  std::int64_t searchMatches(FileState& state, int field, const std::string& text) override;
  std::string temporarySchema() const override { return "temp"; }
  std::string temporaryOrderTable(const std::string& name) const override;
  std::string temporaryOrderIndex(const std::string& table, const std::string& index) const override;

  bool beginWrite(FileState& state, bool adding) override;
  bool endWrite(FileState& state, bool succeeded) override;
  std::int64_t nextRecordNumber(FileState& state) override;
  bool insertRecord(FileState& state, std::int64_t id, const std::vector<std::string>& keys) override;
  bool searchBefore(FileState& state, std::int64_t id) override;
  bool searchAfter(FileState& state, std::int64_t id, bool removed) override;
  bool dataVersion(FileState& state, std::int64_t& version) override;
  void refineFailure(FileState& state, EngineFailure& failure) override;
  std::unique_ptr<TransactionCarrier> carry(const std::vector<FileState*>& files) override;

 private:
  // Before the file's orders change: the closed file checked for writing, this station
  // alone with it (the file-wide lock held exclusively: another station would go on writing
  // records without the order's values), the own connection open, the schema checked (a
  // damaged key index passes with `repairing`), of this format. False with the error set,
  // nothing left open; else leaveOrderChange closes it all.
  bool takeForOrderChange(FileState& state, bool repairing);
  void leaveOrderChange();

  SqliteConnection db_;
  LockFileHolds locks_;
  bool framedWrite_ = false;                 // beginWrite began a transaction of its own
  std::vector<std::string> searchedBefore_;  // what the search index held of the record written
  std::uint64_t device_ = 0, inode_ = 0;     // the file opened at its path (replacements show)
  // The full check that goes on after the open (background_check.h); last, so that it
  // stops before the connection it checks beside goes.
  BackgroundCheck afterOpen_;
};

std::unique_ptr<Engine> MakeSqliteEngine();

// The engine and the own connection of a file the SQLite engine stores.
SqliteEngine& SqliteEngineOf(FileState& state);
SqliteConnection& SqliteOwn(FileState& state);

// The carrier of a transaction over files stored by SQLite (sqlite_transaction.cpp).
std::unique_ptr<TransactionCarrier> CarrySqliteTransaction(const std::vector<FileState*>& files);

}  // namespace qor::storage

// The PostgreSQL engine (engine.h): a file on a server, named by a connection URI
// (file_name.h). Internal to the storage library.
//
// In the schema the connection works in (its current_schema()):
//  - the file's table, named as the file: kvd_id (bigint, the record number, an identity
//    column whose sequence hands out the numbers of added records), kvd_version (bigint,
//    bumped by every write), one column per field (texts as text in UTF-8 without
//    trailing blanks, numbers and dates as bigint, reals as double precision), per key one
//    bytea column holding the key's value in the runtime's collation, and one text column
//    per memo part; PostgreSQL compares bytea byte by byte, so every key reads in the
//    runtime's order whatever the server's collation;
//  - per key a b-tree index "<file>#k<n>" on its column (unique for a key without
//    duplicates), read by keyset seeks;
//  - "<file>#declaration": the format line (file_format.h), then the declaration's
//    canonical text, one row per line;
//  - a statement trigger that announces every change of the table on the channel
//    kvd_changes (its oid as the payload), through the function "<file>#notify", so that
//    sorted orders of other stations see commits (PgConnection::foreignChanges).
//
// Stations: holds are advisory locks of the file's own connection, keyed by the table's
// oid and the record number, so they die with their holder's connection; the file-wide lock
// of a sharing mode is a shared or exclusive advisory lock on the oid. A watched rewrite
// compares kvd_version in the UPDATE itself. A transaction over several files in one
// database (the same server, database and user) is one server transaction, carried by the
// first file's connection; inside it, adds to a file whose keys all allow duplicates are
// sent in batches by COPY (PgConnection::deferRow), and a write to a file with a key
// without duplicates runs in a savepoint, so that a duplicate fails that write alone.
// "Recover=" sets the connect timeout and lock_timeout.
//
// The engine's code by job: pg_open.cpp opens and checks a file (connect, the table
// against the declaration, FILE_CHECK, a new primary after a lost one); pg_schema.cpp makes,
// changes and removes its tables (keys, orders, search indexes); pg_holds.h holds records;
// pg_transaction.cpp frames writes and carries transactions; pg_engine.cpp routes reads
// (a standby's) and writes the conditions of filters.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/storage/engine.h"
#include "platform/storage/file_name.h"
#include "platform/storage/postgres/pg_connection.h"
#include "platform/storage/postgres/pg_holds.h"

namespace qor::storage {

class PgEngine final : public Engine {
 public:
  PgEngine() : holds_(db_) {}
  Kind kind() const override { return Kind::Postgresql; }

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
  // The station that makes the file anew or removes it announces it (kvd_changes); the
  // announcement is read without a round trip, so a read right after it may still meet
  // the new file.
  bool stillTheFile(FileState& state, bool afterFetch) override;
  // A statement that failed in the transaction (not in a savepoint) ended it: the server
  // will only roll it back.
  bool transactionLost(FileState& state) override;
  // The server checks what it stores itself: no check goes on after an open.
  bool checkedSound(FileState&, bool) override { return true; }
  // No check of the driver's tells that; the count is the server's plain count(*), whose
  // planner chooses (indexHint is empty) over indexes the server keeps itself.
  bool indexCountSound(FileState&) override { return false; }
  // A server keeps its indexes through a bulk add: dropping them would lock the table for
  // every other station until the commit.
  bool prepareBulkAdd(FileState&) override { return true; }
  bool restoreDeferredKeys(FileState&) override { return true; }
  PgConnection& connection() { return db_; }
  Connection& reading(FileState& state) override;
  bool readyToWrite(FileState& state, bool ofCurrent) override;
  std::string recordsTable() const override { return table_; }
  HoldLocks& holds() override { return holds_; }
  void setBusyTimeout(int milliseconds) override;
  void setPageCache(int) override {}  // the server's cache serves every connection
  std::string indexHint(const std::string&) const override { return {}; }
  std::string textCondition(const FileState& state, int field, const std::string& text, bool indexed,
                            std::string& parameter) const override;
  std::string exactCondition(const FileState& state, const SearchTerm& term, std::string& parameter) const override;
  std::int64_t searchMatches(FileState&, int, const std::string&) override { return -1; }
  std::string temporarySchema() const override { return "pg_temp"; }
  std::string temporaryOrderTable(const std::string& name) const override;
  std::string temporaryOrderIndex(const std::string& table, const std::string& index) const override;

  bool beginWrite(FileState& state, bool adding) override;
  bool endWrite(FileState& state, bool succeeded) override;
  std::int64_t nextRecordNumber(FileState& state) override;
  bool insertRecord(FileState& state, std::int64_t id, const std::vector<std::string>& keys) override;
  bool dataVersion(FileState& state, std::int64_t& version) override;
  std::unique_ptr<TransactionCarrier> carry(const std::vector<FileState*>& files) override;

  // What the server tells the connection apart from others: host, port, database, user.
  std::string serverIdentity() const;
  std::uint32_t tableOid() const { return oid_; }
  // The name of key n's index (1-based) as SQL names it, in the file's schema.
  std::string indexName(int key) const;

 private:
  // Takes the file's URI apart, connects and finds the schema; false with the runtime
  // error set.
  bool connect(FileState& state);
  // Opens the own connection to the host that takes writes; false with failure() set.
  bool openPrimary(FileState& state);
  // Opening to read with read=standby and no host taking writes: the own connection to a
  // standby instead; false (the primary's failure kept) when none answers either.
  bool openStandbyOnly(FileState& state);
  // With read=standby: opens the reading connection to a standby, when one answers.
  void openReader(FileState& state);
  // After the own connection was lost: finds the host that takes writes now, the same
  // file on it, and takes the file-wide lock again (the holds are gone). False with the
  // runtime error set ("no server of this file accepts changes now").
  bool findPrimary(FileState& state);
  // Checks that the file's table is there and this declaration's (what FILE_OPEN checks);
  // `indexes` also checks every key's index. False with the runtime error set.
  bool checkTable(FileState& state, bool forWriting, bool indexes);
  // Before the file's orders change: the table checked for writing (its order indexes too
  // with `indexes`), of this format, and this connection alone with the file (the file-wide
  // lock held exclusively). False, error set, otherwise.
  bool takeForOrderChange(FileState& state, bool indexes);
  // The fields whose search index the table has, into state.schema.searchFields; false
  // with the runtime error set.
  bool findSearchIndexes(FileState& state);
  // The name of the search index of field `field`, unqualified and quoted, and the
  // statement that makes it (the pg_trgm extension must be there).
  std::string searchIndexName(const FileState& state, int field) const;
  std::string searchIndexStatement(const FileState& state, int field) const;
  // Makes the search indexes of `fields` (anew where they are), inside the caller's
  // transaction, and records them in state.schema.searchFields; without pg_trgm none is
  // made. False on failure (on the connection).
  bool makeSearchIndexes(FileState& state, const std::vector<int>& fields);
  // Makes the pg_trgm extension where the database lacks it; false (failure on the
  // connection) when it cannot be had.
  bool ensureTrigrams();
  // Reads the declaration table's lines into storedRows_ (connect): the orders it declares
  // are adopted; checkTable judges them.
  bool readDeclaration(FileState& state);
  // The table's columns against the declaration's; false with the runtime error set.
  bool checkColumns(FileState& state);
  // Refuses a table with a trigger or rule the driver did not make; false with the
  // runtime error set.
  bool checkNoForeignActions(FileState& state);
  // What is wrong with key `key`'s index (0-based), made as `shape` says; empty when it is
  // sound.
  std::string indexProblem(const KeyShape& shape, std::size_t key);
  // Sets the runtime error for the failure on the own connection.
  bool failed(FileState& state);
  // Inside a transaction of the own connection: makes the file's table, indexes, trigger
  // and declaration, dropping a file of the driver's of that name (`replacing`) or
  // refusing ("exists") when there is one. False with the runtime error set.
  bool makeTables(FileState& state, bool replacing);
  // The file's notify function ("<file>#notify"), qualified and quoted, without its "()".
  std::string notifyFunction() const;
  // Drops the file's table and declaration table (with `ifExists` those that are there) and
  // its notify function, inside the caller's transaction. False on failure (on the
  // connection).
  bool dropFile(bool ifExists);
  // Begins `write` with the file's table locked against other stations' writes (they read
  // on); false on failure (on the connection).
  bool beginLocked(WriteGuard& write);
  // Announces to other stations that the file's table is being dropped (at the commit of
  // the own connection's transaction). False on failure (on the connection).
  bool announceDrop(std::uint32_t oid);
  // The statement that makes key `key`'s index (1-based).
  std::string indexStatement(FileState& state, int key) const;

  PgConnection db_;
  AdvisoryHolds holds_;
  PgConnection reader_;               // read=standby: browsing reads, on a standby
  std::string setup_;                 // the session's setup statements
  bool exclusive_ = false;            // the sharing mode's file-wide lock
  bool readingOnly_ = false;          // open() is opening the file to read only
  std::set<std::int64_t> lostHolds_;  // held on a lost server: told at their next write
  std::string replayWanted_;          // the primary's log position the standby must replay first
  std::uint64_t replaySeen_ = 0;      // the file's generation replayWanted_ was taken at
  ServerFileName name_;
  std::string schema_;                   // the file's schema, quoted
  std::string table_;                    // the file's table, qualified and quoted
  std::string declaration_;              // its declaration table, qualified and quoted
  std::uint32_t oid_ = 0;                // the file's table (0: there is none), as connect() found it
  bool declared_ = false;                // its declaration table exists
  std::vector<std::int64_t> indexOids_;  // its key indexes' oids (0: none of that name)
  std::vector<std::pair<std::int64_t, std::string>> storedRows_;  // its declaration table's rows (line, text)
  std::vector<std::string> insertColumns_;  // the columns of an add, as Schema::insertSql has them
  bool uniqueKeys_ = false;                 // a key of the declaration allows no duplicates
  std::vector<std::int64_t> numbers_;       // record numbers taken from the sequence, not yet used
  std::size_t numbersWanted_ = 16;
  bool framedWrite_ = false;  // beginWrite made a savepoint
};

std::unique_ptr<Engine> MakePgEngine();

// The engine of a file stored by PostgreSQL.
PgEngine& PgEngineOf(FileState& state);

}  // namespace qor::storage

// The search index of a file on this machine (search_index.h): one FTS5 table with the
// trigram tokenizer per searched field, contentless, given the records' texts folded by
// kvd_upper as the driver writes them. Internal to the storage library.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/storage/check/check_problems.h"
#include "platform/storage/file_impl.h"
#include "platform/storage/sqlite/sqlite_db.h"

namespace qor::storage {

// The statement that makes the search table of `column` (its unquoted name).
std::string SearchTableSql(const std::string& column);
// Every object of sqlite_schema that the search table of `column` consists of, as this
// SQLite makes it: (name, SQL text), the table itself first, then its shadow tables.
const std::vector<std::pair<std::string, std::string>>& SearchObjects(const std::string& column);
// The fields whose search table the database open on `db` has (by the table's name; whether
// it is as made, CheckSchema says). False with `failure` set when the schema cannot be read.
bool FindSearchFields(sqlite3* db, const Schema& schema, std::vector<int>& fields, std::string& failure);

// Makes the search table of field `field` through `db` and fills it from the records
// (inside the caller's transaction); DropSearchTable drops it. False on failure (on `db`).
bool MakeSearchTable(Connection& db, const Schema& schema, int field);
bool DropSearchTable(Connection& db, const Schema& schema, int field);
// Empties the search table of field `field` and fills it afresh from the records.
bool RefillSearchTable(Connection& db, const Schema& schema, int field);

// Keeps the search tables in step with one write of record `id` through `db`, where the
// records table is named `records` ("records" or "<schema>.records"): the values the
// index holds of it are read before a rewrite or delete (ReadIndexedValues), taken out
// after it (Unindex), and the stored row's put in after an add or rewrite (Index). False
// on failure (on `db`).
bool ReadIndexedValues(Connection& db, const Schema& schema, const std::string& records, std::int64_t id,
                       std::vector<std::string>& values);
bool Unindex(Connection& db, const Schema& schema, const std::string& records, std::int64_t id,
             const std::vector<std::string>& values);
bool Index(Connection& db, const Schema& schema, const std::string& records, std::int64_t id);

// The query of the record numbers whose field holds a text, through the field's search
// table (one parameter: TrigramPhrase of the text).
std::string SearchSelect(const Schema& schema, const std::string& records, int field);

// Compares every search table with one made afresh from the records (a temporary one on
// `db`): an entry missing or left over is a problem of keys (FILE_BUILDf remakes it).
void VerifySearchIndex(FileState& state, SqliteConnection& db, CheckFindings& findings);

// Registers kvd_upper(text) on `db`: the text folded as UPPER() folds it (collation.h's
// SortFold, in the runtime's character set Windows-1252), other characters as they are.
// SQLite's result code.
int RegisterFold(sqlite3* db);

}  // namespace qor::storage

// The SQLite-specific defences of a data file against what other programs may do to it.
// Internal to the storage library.
//
// A data file stays an ordinary SQLite database that any SQLite tool can open and read;
// but its key columns hold values the driver computes from the fields, so a record that
// another tool inserts, changes or deletes puts the keys out of step with the records.
// Hence:
//  - Every connection of the driver is opened defensively (HardenConnection): SQLite's
//    defensive mode, no trust in the schema, double-quoted names never read as texts, and
//    no triggers or views run: nothing stored in a file can run SQL of its own on the
//    driver's connections.
//  - Every file carries guard triggers (made with it, and by FILE_BUILDf) that refuse
//    any write to its tables with a clear message. The driver's own connections do not
//    run triggers, so only other programs meet them: they can read the file, not write
//    it.
//  - At open, and by FILE_CHECK, the file's schema is compared with what the driver
//    makes for the declaration (CheckSchema): an object the driver did not make (a
//    trigger, view, table or index), or a records table whose columns are not those
//    declared, refuses the file; a key index or guard that is missing or not as made
//    (files of older versions, or a tool that removed the guard to write) is damage
//    that FILE_BUILDf repairs (46): it recomputes every key from the fields. The
//    search tables of searched fields (sqlite_search.h) are the driver's too: each is
//    accepted when it and its shadow tables are exactly as this SQLite makes them, and is
//    damage FILE_BUILDf repairs when not.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

#include "platform/storage/schema.h"

namespace qor::storage {

// Applies the defensive settings above to a new connection. SQLite's result code.
int HardenConnection(sqlite3* db);

// The statements that make the guard triggers of a file (part of its creation).
std::vector<std::string> GuardStatements();
// The statements that drop the guard triggers (before FILE_BUILDf makes them anew).
std::vector<std::string> DropGuardStatements();

// What CheckSchema found.
struct SchemaProblem {
  bool repairable = false;  // keys or guards: FILE_BUILDf repairs it
  std::string text;         // what is wrong, naming the object
  bool readable = true;     // the file reads as it is (not a key index that is missing)
};

// Compares the schema of the database open on `db` with what the driver makes for
// `schema`: the objects of sqlite_schema (type, name and SQL text), and the columns of
// the records table (names and types, in order). Only reads the schema: cheap, no scan
// of records. Appends every problem found; false when reading the schema failed
// (`failure` then says why). `searchFields` (when given) receives the fields the file has
// a search table of.
bool CheckSchema(sqlite3* db, const Schema& schema, std::vector<SchemaProblem>& problems, std::string& failure,
                 std::vector<int>* searchFields = nullptr);

}  // namespace qor::storage

// The runtime's keyed-file services: opening, reading in key order, positions, writing,
// properties. Each call leaves the runtime's error state (error_state.h): ERRCODE() 0 on
// success, otherwise one of
//    2 file not found          5 access denied               33 no record
//   40 duplicate key          43 record held by another     46 key file invalid (BUILD it)
//   52 file already open      80 no transactions            89 changed by another station
//   90 failure in the driver's own terms: FILEERRORCODE()/FILEERRORMSG() are SQLite's
//      result code and message, PostgreSQL's SQLSTATE and message (libpq's for a server
//      that cannot be reached or was lost: 08001, 08006), or the driver's own reason
//      ("declaration", "syntax", ...). FILEERRORCODE() kOutcomeUnknown (08007): the
//      connection to the server was lost while a COMMIT or a write outside a transaction
//      ran, so the change may have been made or not: count or read before writing again.
// Calls on a file that is not open give 90 ("file is not open"), except FILE_OPEN,
// FILE_CREATE, FILE_CLOSE, FILE_SEND, FILE_CLEAR and the declaration properties.
//
// Storage (driver KORVANTE), chosen by the file's name (file_name.h): a path names one
// SQLite database (sqlite/sqlite_engine.h), a PostgreSQL connection URI a table on that server
// (postgres/pg_engine.h). Either way one table of records with one column per field (texts as
// UTF-8 without trailing blanks, numbers and dates as integers), one column per memo
// part, and per key one binary column holding the key's value in the runtime's
// collation, indexed, so that both engines read every key in the same order. Several
// processes ("stations") may use one file at once; on a server they may sit at many
// machines. "Recover=" also sets, on a server, how long a connection is tried and how
// long a statement waits for another station's lock (lock_timeout): no call waits longer.
//
// Thread safety: as File (file.h): one thread at a time per file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/field_ref.h"
#include "platform/storage/file.h"
#include "platform/storage/open_mode.h"
#include "platform/storage/properties.h"

namespace qor {

// ---- Open and repair ----

// `mode` gives the access and the sharing (open_mode.h); an exclusive open denies all
// others, which the driver enforces between stations. Errors: 2 missing file, 5 no write access (for a
// writing mode) or the file is locked exclusively by another station, 46 a damaged key
// (rebuild it with FILE_BUILDf), 52 already open (the file stays as it is), 90 a file that
// is not this declaration's (another declaration, not a database, truncated, ...).
// The open of a file on this machine reads what the first reads need (header,
// declaration, schema, both ends of every key) and checks a file of up to 32 MB whole on a
// thread of its own afterwards: damage found then makes every later call on the file
// answer 46 or 90 as its open would have (a write waits for the check, so none goes to a
// damaged file). After a journal of a writer that died was played back the whole check
// is made by the open itself. A server checks what it stores itself.
void FILE_OPEN(File& file, OpenMode mode = OpenMode::ReadWriteShared);
// Makes a new, empty file with the declaration, replacing any file of that name
// atomically. The file must be closed. Errors: 5 the folder is not writable, 90 others.
void FILE_CREATE(File& file);
// Rebuilds every key of the file (also when the file's indexes are damaged). The file
// must be closed; it stays closed. Errors as FILE_OPEN.
void FILE_BUILDf(File& file);
// Declares another order of the file's records in the file itself (declared_orders.h):
// an order by `components` (fields and directions; OrderOn names it and completes it),
// which the driver keeps from then on like a key. The file must be closed, and open at no
// other station; it stays closed, and its next open has the order as its last key.
// Errors: 5 open elsewhere, 90 "order" when that order cannot be declared (an unknown
// field, a key or order that gives it already), others as FILE_OPEN.
void FILE_ADD_ORDER(File& file, const std::vector<KeyComponentDecl>& components);
// Drops the order by `components` (as FILE_ADD_ORDER names it) from the file: its values,
// index and row. The file must be closed and open at no other station. Errors: 5 open
// elsewhere, 90 "order" when the file declares no such order, others as FILE_OPEN.
void FILE_DROP_ORDER(File& file, const std::vector<KeyComponentDecl>& components);
// Closes the file: releases its holds, ends its part in an open transaction (rolled
// back), forgets its current record. Closing a closed file does nothing (ERRCODE() 0).
void FILE_CLOSE(File& file);
// Passes a driver option and returns the driver's reply ("" when not understood):
// "Recover=n" waits up to n seconds for a busy file (default 5) and makes FILE_OPEN wait
// as long for another station's open whose sharing excludes it (without it, such an
// open answers 5 at once); "QUICKSCAN=on|off" switches read-ahead for sequential reads;
// "BULKADD=on|off" lets a transaction that adds to a file without records make the
// indexes of keys that allow duplicates once at its commit (a file on this machine;
// bulk_add.h); "CACHE=n" gives the file's own connection a page cache of n KiB (0, the
// default: 2000; a reader that reads every page once needs little; a file on a server is
// cached by the server, the option changes nothing there). Options work before and after
// opening.
std::string FILE_SEND(File& file, std::string_view option);

// ---- Sequential reading ----

// Starts reading in `key`'s order: the next FILE_NEXT reads the first record, the next
// FILE_PREV the last one.
void FILE_SETk(Key& key);
// Starts reading in `key`'s order at the key value held in the record buffer: FILE_NEXT
// reads the first record whose value is not below it, FILE_PREV the last one not above it.
// The second argument names the key whose fields hold the value (the same key).
void FILE_SETkk(Key& key, Key& valueKey);
// Starts reading in the file's own order (the order records were added).
void FILE_SETf(File& file);
// Read the next or previous record into the buffer. 33 at the end (the buffer is then
// unchanged), 43 when the read was to hold a record another station holds (the reading
// position moves past it, the buffer is unchanged).
void FILE_NEXT(File& file);
void FILE_PREV(File& file);
// The next read leaves the memo parts as they are.
void FILE_NOMEMO(File& file);
// The next read holds the record it reads: other stations cannot hold, rewrite or
// delete it (43) until this station reads another record of the file, deletes it or
// closes the file. A hold dies with its holder's process.
void FILE_HOLDf(File& file);
// The next read remembers the record's version: a FILE_PUTf or FILE_DELETE of it fails
// with 89 if another station changed it meanwhile.
void FILE_WATCH(File& file);
// Reads record `pointer` (the file's own record number, as positions carry it) into the
// buffer; 0 leaves the file with no current record (ERRCODE() then 33).
void FILE_GETfl(File& file, std::int64_t pointer);

// ---- Positions ----

// The most characters a position text has; a buffer for one holds this many.
inline constexpr std::size_t kMostPositionLength = 512;

// A text of at most kMostPositionLength characters naming the current record: its record number and, for
// a key, its key value, so that RESET finds the place again after the record was deleted.
// Empty (and 33) without a current record.
std::string FILE_POSITIONf(File& file);
std::string FILE_POSITIONk(Key& key);
// Place the file so that FILE_NEXT reads the named record (or, when it is gone, the
// record that follows its place) and FILE_PREV reads it (or the one before its place).
// A position made for another key places by the record while it exists, else gives 33.
void FILE_RESETf(File& file, std::string_view position);
void FILE_RESETk(Key& key, std::string_view position);
// Read the named record at once (33 when it is gone); the reading position is unchanged.
void FILE_REGETf(File& file, std::string_view position);
void FILE_REGETk(Key& key, std::string_view position);

// ---- Writing ----

// Blanks the record buffer (texts to spaces, numbers to 0) and the memo parts.
void FILE_CLEAR(File& file);
// Adds the buffer as a new record, which becomes the current record. 40 when a key that
// forbids duplicates already holds its value; 5 when the file was opened read only.
void FILE_ADDf(File& file);
// Rewrites the current record from the buffer. 33 when it was deleted meanwhile, 43 when
// another station holds it, 89 when it was watched and changed by another station, 40
// for a duplicate value of a key without duplicates.
void FILE_PUTf(File& file);
// Deletes the current record; the file then has none. Errors as FILE_PUTf.
void FILE_DELETE(File& file);
// True when the buffer's value of `key` equals another record's (not the current one's)
// and the key forbids duplicates. Sets ERRCODE() 0 unless the file cannot be read.
bool FILE_DUPLICATEk(Key& key);

// ---- Declarations and properties (properties.h) ----

std::string FILE_GET_PROPERTY(File& file, int property, int index = 0);
// Writable: 29441 (transaction), 31935 (memo part -i). Others: 90 "read-only property".
void FILE_SET_PROPERTY(File& file, int property, int index, std::string_view value);
std::string KEY_GET_PROPERTY(Key& key, int property, int index = 0);
// A reference to field n (1-based) of the file's record buffer; empty for a bad n.
FieldRef WHAT(File& file, int n);
// Number of records in the file (0 and 90 when it is not open).
std::int64_t RECORDS(File& file);

}  // namespace qor

// The version of a data file's format, kept in the file itself, so that no version of the
// program misreads a file that another version made. Internal to the storage library.
//
// The version is line 0 of the file's declaration table (kvd_declaration on this machine,
// "<file>#declaration" on a server), the text "format N"; the lines from 1 on are the
// declaration (DeclarationText). A file without line 0 is of format 1, as the releases
// before the version was written made it. On this machine the database header's
// user_version carries the same number, as a stamp that SQLite's tools show.
//
// A file of an earlier format is read, not written: an open for writing answers
// err::InvalidKeyFile, and FILE_BUILDf (kvd check --repair) brings it to this format in
// one transaction, its records unchanged. A file of a later format is refused
// (err::DriverError).
//
// A new format: raise kFormatVersion, and make each engine's rebuildKeys make what the
// new version adds, so that FILE_BUILDf brings every earlier file up to date.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/storage/engine.h"
#include "platform/storage/file_decl.h"

namespace qor::storage {

// The format this program makes, reads and writes. Format 3 adds the search index
// (search_index.h): a file may have one over some of its text fields; FILE_BUILDf gives a
// file of an earlier format the one its declaration names for new files. Format 4's
// search index holds its texts folded as keys that ignore case fold them (collation.h),
// format 3's held them as they are; FILE_BUILDf makes it anew.
inline constexpr int kFormatVersion = 4;
// The first format that may hold a search index.
inline constexpr int kSearchIndexFormatVersion = 3;
// The format of a file without a format line.
inline constexpr int kFirstFormatVersion = 1;
inline constexpr std::int64_t kFormatLineNumber = 0;

// One row of a declaration table: its line number and text.
using DeclarationRow = std::pair<std::int64_t, std::string>;

// The format line of this program's format ("format 2").
std::string FormatLine();
// The rows a new file of `decl` stores in its declaration table: the format line, then
// the declaration's lines numbered from 1.
std::vector<DeclarationRow> DeclarationRows(const FileDecl& decl);

// Judges the rows of the declaration table of the file shown as `name`, in line order,
// against `decl`. True with the file's format in `version` when the file is of this
// format or an earlier one and stores `decl`; false with err::DriverError when it is of
// a later format (or its format line cannot be read) or was made for another
// declaration, the message naming what.
bool JudgeDeclarationRows(const std::string& name, const std::vector<DeclarationRow>& rows, const FileDecl& decl,
                          int& version);

// Writes this program's format line into the declaration table `table` (as `db` names
// it), inside the caller's transaction. False when the statement failed (the
// connection's failure says why).
bool StoreFormatLine(Connection& db, const std::string& table);

// What is said of a file of an earlier format: "made by an earlier version of Quillet;
// `kvd check --repair` brings it up to date, its records unchanged".
std::string EarlierFormatText();
// Sets err::InvalidKeyFile for writing to the file shown as `name`, of an earlier format.
void SetEarlierFormatError(const std::string& name);

}  // namespace qor::storage

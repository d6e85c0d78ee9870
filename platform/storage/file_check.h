// FILE_CHECK: a thorough check of a keyed file, for the tools that make and keep data
// files. It goes further than the checks of FILE_OPEN: the engine's own check of what it
// stores (on this machine SQLite's full integrity check, which also compares every index
// entry with its record; on a server amcheck's check of every key index against the
// table, when the database has the amcheck extension), the presence of every key's
// index, every record's key values against the values its fields give, and every stored
// value against its field (a text longer than the field, a value of the wrong kind).
// FILE_BUILDf repairs what `keysDamaged` reports; nothing here writes to the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/storage/file.h"

namespace qor {

struct FileCheckReport {
  bool readable = false;  // a database of this driver and this declaration: it was checked
  std::int64_t records = 0;
  std::vector<std::string> problems;   // one line each, the worst first; empty when sound
  std::vector<std::string> unchecked;  // what could not be checked, and why (not problems)
  bool keysDamaged = false;            // indexes or key values are wrong: FILE_BUILDf repairs them
  bool recordsDamaged = false;         // records or pages are damaged: FILE_BUILDf cannot repair them
  bool sound() const { return readable && problems.empty(); }
};

// Checks the file named file.name(), which must be closed (it stays closed), reading only.
// When the file cannot be checked at all the runtime error says why (FileNotFound: no such file;
// AccessDenied: no access; DriverError: open, not a database, truncated, or made for another declaration) and the
// report is not readable; otherwise ERRCODE() is 0, whatever the report found. At most 20
// problems of each kind are listed, then one line says how many more there are.
FileCheckReport FILE_CHECK(File& file);

// The format of the open file's storage (its number) and, for a file of an earlier
// format, what FILE_CHECK says of it: "1, made by an earlier version of Quillet; ...".
// Empty when the file is not open.
std::string FILE_FORMAT(File& file);

// The fields (1-based) of the record last read into the buffer whose stored value fit no
// field of their kind (a number outside the field's range, a value of another kind, a NUL
// inside a text; written by another program): each was read as blank or 0 instead of a
// value made up from it. Empty when every value fit, or when there is no current record.
std::vector<int> FILE_UNFIT_FIELDS(File& file);
// Why field n of the current record did not fit, as FILE_CHECK would say it ("holds
// 4295047296, outside a day number ..."); empty when it fit.
std::string FILE_UNFIT_REASON(File& file, int n);

}  // namespace qor

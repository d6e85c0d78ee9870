// The two ways of reading the same pages without the program, straight from the data
// file with SQLite, that the program's steps are held against:
//
//   keyset  the limit: one indexed seek on the key column and the page's rows, every
//           column read (WHERE key >= ? ORDER BY key LIMIT n), on a connection left open;
//   offset  how common table browsers page: COUNT(*) when the file is opened (to size
//           the scroll bar), then every page by LIMIT n OFFSET row number.
//
// Each approach makes each step at the places the program's steps ended up at (the last
// names it wrote as `place` lines), warm: the same page is read once untimed first, as
// the program's untimed move to the place read it. Offset paging needs a row number for a
// place: it is counted untimed, except for the locator, where finding the row number of
// a last name is part of what such a browser does. The keyset approach also opens the
// file cold (dropped from the page cache first, page_cache.h) as well as warm.
//
// Main thread only; one object per process.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "bench/browse/measure.h"

struct sqlite3;
struct sqlite3_stmt;

namespace bench {

// Places by step ("row", "page", "locator", "thumb", "query") in the order they were written.
using Places = std::map<std::string, std::vector<std::string>>;

// Reads the `place` lines of a results file.
Places ReadPlaces(const std::string& resultsPath);

class ReferencePaging {
 public:
  // Opens `path` read only; exits the process when it cannot.
  ReferencePaging(const std::string& path, int pageRows);
  ~ReferencePaging();
  ReferencePaging(const ReferencePaging&) = delete;
  ReferencePaging& operator=(const ReferencePaging&) = delete;

  // Measures every step of `approach` ("keyset" or "offset") at `places`, at most
  // `samples` places per step.
  void Measure(const std::string& approach, const Places& places, int samples, Results& results);

 private:
  void open();  // the connection and its statements; exits the process when it cannot
  void close();
  void Prepare();
  void Finalize();
  sqlite3_stmt* prepare(const char* sql);
  int readRows(sqlite3_stmt* statement);  // rows read, every column taken
  double timedPage(sqlite3_stmt* statement, const std::string* key, long offset, int rows);
  // The page read once untimed (as the program's untimed move to the place read it), then timed.
  double warmPage(sqlite3_stmt* statement, const std::string* key, long offset, int rows);
  long rankOf(const std::string& key);  // records before `key`
  long count();
  double openKeyset();
  double openOffset();
  void measureKeyset(const Places& places, int samples, Results& results);
  void measureOffset(const Places& places, int samples, Results& results);

  std::string path_;
  int pageRows_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* from_ = nullptr;    // keyset: key >= ?
  sqlite3_stmt* last_ = nullptr;    // keyset: the last rows, backwards
  sqlite3_stmt* first_ = nullptr;   // keyset: the first rows
  sqlite3_stmt* offset_ = nullptr;  // LIMIT ? OFFSET ?
  sqlite3_stmt* rank_ = nullptr;    // COUNT(*) before a key
  sqlite3_stmt* count_ = nullptr;   // COUNT(*)
  std::string sink_;
};

// The key column's value that sorts before every record with last name `name`
// (Windows-1252): the name upper-cased and blank-padded, as the data file's key holds it.
std::string KeyOfName(const std::string& name);

}  // namespace bench

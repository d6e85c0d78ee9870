/*
 * Reads pages of the records table straight through SQLite and times them at the last names that
 * the window script recorded. ReadPlaces loads the names by step, KeyOfName turns a name into key
 * bytes, and Measure runs the keyset or the offset approach over one shared set of prepared
 * statements. The connection and its statements live together: open() prepares them, close()
 * finalizes them, and each measured opening replaces them all. A failure to open or prepare ends
 * the process.
 */
#include "bench/browse/reference_paging.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "app/data_file.h"
#include "bench/browse/page_cache.h"
#include "platform/storage/key_codec.h"

namespace bench {
namespace {

const qor::storage::KeyShape& NameKey() {
  // Built once, on first use, and kept for the life of the process, so the references handed out
  // stay valid.
  static const qor::storage::KeyShape shape = qor::storage::MakeKeyShape(quillet::DataFileDeclaration(), 1);
  return shape;
}

}  // namespace

std::string KeyOfName(const std::string& name) {
  const qor::storage::KeyShape& shape = NameKey();
  // Only the first part of the key is encoded. The result is a prefix of the full keys that start
  // with this name, and a prefix sorts before anything longer, so "key >= ?" lands on the first
  // such record.
  const qor::storage::KeyPart& part = shape.parts.front();
  std::string key;
  qor::storage::AppendText(key, name, part.width, shape.noCase, part.ascending);
  return key;
}

Places ReadPlaces(const std::string& resultsPath) {
  Places places;
  std::ifstream in(resultsPath);
  std::string line;
  while (std::getline(in, line)) {
    // "place" and its tab take 6 characters. In a line with the fields place, page and SMITH the
    // second tab is at 10, so the step is the 4 characters from 6 and the name starts at 11. Lines
    // of other kinds are skipped, and a file that cannot be opened gives an empty map.
    if (line.rfind("place\t", 0) != 0) continue;
    const std::size_t tab = line.find('\t', 6);
    if (tab == std::string::npos) continue;
    places[line.substr(6, tab - 6)].push_back(line.substr(tab + 1));
  }
  return places;
}

ReferencePaging::ReferencePaging(const std::string& path, int pageRows) : path_(path), pageRows_(pageRows) { open(); }

ReferencePaging::~ReferencePaging() { close(); }

void ReferencePaging::open() {
  if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", path_.c_str(), sqlite3_errmsg(db_));
    std::exit(1);
  }
  Prepare();
}

void ReferencePaging::close() {
  // Statements go first, because sqlite3_close refuses to close a connection that still has some.
  // Both calls accept null.
  Finalize();
  sqlite3_close(db_);
  db_ = nullptr;
}

sqlite3_stmt* ReferencePaging::prepare(const char* sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db_));
    std::exit(1);
  }
  return statement;
}

void ReferencePaging::Prepare() {
  const std::string key = "\"" + NameKey().column + "\"";
  // The order of the parameters in these statements is the order in which timedPage binds them:
  // key, row limit, offset.
  from_ = prepare(("SELECT * FROM records WHERE " + key + " >= ? ORDER BY " + key + " LIMIT ?").c_str());
  last_ = prepare(("SELECT * FROM records ORDER BY " + key + " DESC LIMIT ?").c_str());
  first_ = prepare(("SELECT * FROM records ORDER BY " + key + " LIMIT ?").c_str());
  offset_ = prepare(("SELECT * FROM records ORDER BY " + key + " LIMIT ? OFFSET ?").c_str());
  rank_ = prepare(("SELECT count(*) FROM records WHERE " + key + " < ?").c_str());
  count_ = prepare("SELECT count(*) FROM records");
}

void ReferencePaging::Finalize() {
  for (sqlite3_stmt* statement : {from_, last_, first_, offset_, rank_, count_}) sqlite3_finalize(statement);
  from_ = last_ = first_ = offset_ = rank_ = count_ = nullptr;
}

int ReferencePaging::readRows(sqlite3_stmt* statement) {
  int rows = 0;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    ++rows;
    for (int c = 0; c < sqlite3_column_count(statement); ++c) {
      // The text is fetched before its length is asked for, since the fetch may convert the value
      // and sqlite3_column_bytes then gives the converted size. A NULL column yields a null
      // pointer and is passed over.
      const unsigned char* text = sqlite3_column_text(statement, c);
      if (text)
        sink_.assign(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(statement, c)));
    }
  }
  // Without the reset the next bind on this statement would be refused. Old bindings survive it,
  // but timedPage sets each one anew.
  sqlite3_reset(statement);
  return rows;
}

// One page: `key` binds first when given, then the row limit, then `offset` when it is
// not negative.
double ReferencePaging::timedPage(sqlite3_stmt* statement, const std::string* key, long offset, int rows) {
  const auto started = Clock::now();
  int parameter = 1;
  // SQLITE_STATIC means that SQLite keeps the pointer and makes no copy, so the key has to live
  // until the rows are read, as it does within this call.
  if (key) sqlite3_bind_blob(statement, parameter++, key->data(), static_cast<int>(key->size()), SQLITE_STATIC);
  sqlite3_bind_int(statement, parameter++, rows);
  // Offset 0 is a real first page and must be bound; -1 marks statements that have no such
  // parameter.
  if (offset >= 0) sqlite3_bind_int64(statement, parameter, offset);
  readRows(statement);
  return MicrosSince(started);
}

double ReferencePaging::warmPage(sqlite3_stmt* statement, const std::string* key, long offset, int rows) {
  timedPage(statement, key, offset, rows);
  return timedPage(statement, key, offset, rows);
}

long ReferencePaging::rankOf(const std::string& key) {
  sqlite3_bind_blob(rank_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  // The number of smaller keys is also the row number counted from 0, so it serves directly as an
  // offset: with 120 records before the name, OFFSET 120 starts at its first record.
  const long rank = sqlite3_step(rank_) == SQLITE_ROW ? static_cast<long>(sqlite3_column_int64(rank_, 0)) : 0;
  sqlite3_reset(rank_);
  return rank;
}

long ReferencePaging::count() {
  const long n = sqlite3_step(count_) == SQLITE_ROW ? static_cast<long>(sqlite3_column_int64(count_, 0)) : 0;
  sqlite3_reset(count_);
  return n;
}

// A new connection and its first page (keyset), or its COUNT(*) and first page (offset).
double ReferencePaging::openKeyset() {
  // The old connection is closed before the clock starts. The time covers connecting, preparing
  // all the statements and reading one page, and the new connection starts without the pages
  // SQLite had cached in the old one.
  close();
  const auto started = Clock::now();
  open();
  timedPage(first_, nullptr, -1, pageRows_);
  return MicrosSince(started);
}

double ReferencePaging::openOffset() {
  close();
  const auto started = Clock::now();
  open();
  // The count is part of the time here, unlike in openKeyset.
  count();
  timedPage(offset_, nullptr, 0, pageRows_);
  return MicrosSince(started);
}

void ReferencePaging::Measure(const std::string& approach, const Places& places, int samples, Results& results) {
  if (approach == "keyset") {
    measureKeyset(places, samples, results);
  } else {
    // Any name other than "keyset" is measured as offset.
    measureOffset(places, samples, results);
  }
}

namespace {

// The first `samples` places of `step` (all of them for the thumb, whose places are its
// positions in turn).
std::vector<std::string> PlacesOf(const Places& places, const std::string& step, std::size_t samples) {
  auto found = places.find(step);
  // A step without recorded places gives no samples, so it has no line in the results.
  if (found == places.end()) return {};
  std::vector<std::string> chosen = found->second;
  if (chosen.size() > samples) chosen.resize(samples);
  return chosen;
}

}  // namespace

void ReferencePaging::measureKeyset(const Places& places, int samples, Results& results) {
  const auto n = static_cast<std::size_t>(samples);
  const auto at = [&](const std::string& step, int rows) {
    for (const std::string& name : PlacesOf(places, step, n)) {
      const std::string key = KeyOfName(name);
      results.time(step, "keyset", warmPage(from_, &key, -1, rows));
    }
  };
  for (std::size_t i = 0; i < n; ++i) {
    // Dropped again in every round, because the opening before it brought pages back into the
    // cache.
    DropFromPageCache(path_);
    results.time("open_cold", "keyset", openKeyset());
  }
  // From here on the file's pages come from memory, so the openings and pages below are warm.
  ReadIntoPageCache(path_);
  for (std::size_t i = 0; i < n; ++i) results.time("open", "keyset", openKeyset());
  at("row", 1);
  at("page", pageRows_);
  at("locator", pageRows_);
  at("thumb", pageRows_);
  // A prefix query's first page: the page from the first name with the prefix.
  at("query", pageRows_);
  for (std::size_t i = 0; i < n; ++i) {
    // last_ walks the key backwards, so the end costs about as much as the start.
    results.time("end", "keyset", warmPage(last_, nullptr, -1, pageRows_));
    results.time("start", "keyset", warmPage(first_, nullptr, -1, pageRows_));
  }
}

void ReferencePaging::measureOffset(const Places& places, int samples, Results& results) {
  const auto n = static_cast<std::size_t>(samples);
  for (std::size_t i = 0; i < n; ++i) results.time("open", "offset", openOffset());
  // Counted once, outside any timing, to place the last page below.
  const long records = count();
  const auto at = [&](const std::string& step, int rows, long skip) {
    for (const std::string& name : PlacesOf(places, step, n)) {
      const std::string key = KeyOfName(name);
      // rankOf runs before warmPage is entered, so finding the row number is not in the time.
      results.time(step, "offset", warmPage(offset_, nullptr, rankOf(key) + skip, rows));
    }
  };
  at("row", 1, 0);
  at("page", pageRows_, 0);
  at("thumb", pageRows_, 0);
  // The locator: the row number of the name, then its page.
  for (const std::string& name : PlacesOf(places, "locator", n)) {
    const std::string key = KeyOfName(name);
    // This untimed round warms both the count and the page; the timed one then repeats both, so
    // the figure includes finding the row number.
    timedPage(offset_, nullptr, rankOf(key), pageRows_);
    const auto started = Clock::now();
    timedPage(offset_, nullptr, rankOf(key), pageRows_);
    results.time("locator", "offset", MicrosSince(started));
  }
  // 1000 records and 20 rows a page give offset 980; a table that fits on one page starts at 0, as
  // a negative offset would be left unbound.
  const long lastPage = records > pageRows_ ? records - pageRows_ : 0;
  for (std::size_t i = 0; i < n; ++i) {
    results.time("end", "offset", warmPage(offset_, nullptr, lastPage, pageRows_));
    results.time("start", "offset", warmPage(offset_, nullptr, 0, pageRows_));
  }
}

}  // namespace bench

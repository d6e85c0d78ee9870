// bare_import SOURCE TARGET: the bare C import that `kvd import` with the default search
// index is held against, and the bytes that index takes.
//
// SOURCE is a data file `kvd import` made. Its records, every column as kvd stored it
// (the key's values too), are read into memory first; then, timed, the sqlite3 C API
// makes TARGET anew with the same records table (same page size, a rollback journal
// synced fully, as kvd writes), inserts the rows through one prepared statement in one
// transaction and makes the key indexes after them, as kvd's bulk add does; no search
// index, no triggers, no CSV, no conversion. Prints one line, tab-separated:
//   MICROS  SEARCH_INDEX_BYTES  SOURCE_BYTES  TARGET_BYTES
// (the search index's bytes: the pages of SOURCE's search tables, by dbstat).
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fail(sqlite3* db, const std::string& what) {
  std::fprintf(stderr, "bare_import: %s: %s\n", what.c_str(), db ? sqlite3_errmsg(db) : "");
  std::exit(1);
}

void Exec(sqlite3* db, const std::string& sql) {
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) Fail(db, sql);
}

sqlite3_stmt* Prepare(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) Fail(db, sql);
  return statement;
}

std::vector<std::string> Texts(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* statement = Prepare(db, sql);
  std::vector<std::string> texts;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    texts.emplace_back(text ? text : "");
  }
  sqlite3_finalize(statement);
  return texts;
}

// The rows, one cell after the other: a type byte, then an 8-byte number or a 4-byte
// length and the bytes. Compact, so that 10^7 rows fit in memory.
struct Rows {
  std::string cells;
  int columns = 0;
  std::int64_t count = 0;

  void put(const void* bytes, std::size_t size) { cells.append(static_cast<const char*>(bytes), size); }
  template <typename T>
  T take(std::size_t& at) const {
    T value;
    std::memcpy(&value, cells.data() + at, sizeof value);
    at += sizeof value;
    return value;
  }
};

Rows Read(sqlite3* db) {
  Rows rows;
  sqlite3_stmt* statement = Prepare(db, "SELECT * FROM records ORDER BY kvd_id");
  rows.columns = sqlite3_column_count(statement);
  while (sqlite3_step(statement) == SQLITE_ROW) {
    for (int c = 0; c < rows.columns; ++c) {
      const auto type = static_cast<char>(sqlite3_column_type(statement, c));
      rows.put(&type, 1);
      if (type == SQLITE_INTEGER) {
        const std::int64_t value = sqlite3_column_int64(statement, c);
        rows.put(&value, sizeof value);
      } else if (type == SQLITE_FLOAT) {
        const double value = sqlite3_column_double(statement, c);
        rows.put(&value, sizeof value);
      } else if (type != SQLITE_NULL) {
        const void* bytes = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(statement, c))
                                                : sqlite3_column_blob(statement, c);
        const auto size = static_cast<std::uint32_t>(sqlite3_column_bytes(statement, c));
        rows.put(&size, sizeof size);
        rows.put(bytes, size);
      }
    }
    ++rows.count;
  }
  sqlite3_finalize(statement);
  return rows;
}

void Insert(sqlite3* db, const Rows& rows) {
  std::string sql = "INSERT INTO records VALUES (";
  for (int c = 0; c < rows.columns; ++c) sql += c == 0 ? "?" : ", ?";
  sqlite3_stmt* insert = Prepare(db, sql + ")");
  std::size_t at = 0;
  for (std::int64_t row = 0; row < rows.count; ++row) {
    for (int c = 1; c <= rows.columns; ++c) {
      const char type = rows.cells[at++];
      if (type == SQLITE_INTEGER) {
        sqlite3_bind_int64(insert, c, rows.take<std::int64_t>(at));
      } else if (type == SQLITE_FLOAT) {
        sqlite3_bind_double(insert, c, rows.take<double>(at));
      } else if (type == SQLITE_NULL) {
        sqlite3_bind_null(insert, c);
      } else {
        const auto size = rows.take<std::uint32_t>(at);
        const char* bytes = rows.cells.data() + at;
        at += size;
        if (type == SQLITE_TEXT) {
          sqlite3_bind_text(insert, c, bytes, static_cast<int>(size), SQLITE_STATIC);
        } else {
          sqlite3_bind_blob(insert, c, bytes, static_cast<int>(size), SQLITE_STATIC);
        }
      }
    }
    if (sqlite3_step(insert) != SQLITE_DONE) Fail(db, "insert");
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: bare_import SOURCE TARGET\n");
    return 2;
  }
  const std::string source = argv[1], target = argv[2];
  sqlite3* from = nullptr;
  if (sqlite3_open_v2(source.c_str(), &from, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) Fail(from, source);
  const std::vector<std::string> table =
      Texts(from, "SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = 'records'");
  if (table.size() != 1) Fail(from, source + " has no records table");
  const std::vector<std::string> indexes =
      Texts(from, "SELECT sql FROM sqlite_schema WHERE type = 'index' AND tbl_name = 'records' AND sql IS NOT NULL");
  const std::string pageSize = Texts(from, "PRAGMA page_size").at(0);
  const std::string searchBytes =
      Texts(from, "SELECT coalesce(sum(pgsize), 0) FROM dbstat WHERE name LIKE 'kvd\\_search\\_%' ESCAPE '\\'").at(0);
  const Rows rows = Read(from);
  sqlite3_close(from);

  std::filesystem::remove(target);
  const auto start = std::chrono::steady_clock::now();
  sqlite3* to = nullptr;
  if (sqlite3_open_v2(target.c_str(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    Fail(to, target);
  }
  Exec(to, "PRAGMA page_size = " + pageSize + "; PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL");
  Exec(to, "BEGIN");
  Exec(to, table[0]);
  Insert(to, rows);
  for (const std::string& index : indexes) Exec(to, index);
  Exec(to, "COMMIT");
  if (sqlite3_close(to) != SQLITE_OK) Fail(to, "close");
  const auto micros =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
  std::printf("%lld\t%s\t%llu\t%llu\n", static_cast<long long>(micros), searchBytes.c_str(),
              static_cast<unsigned long long>(std::filesystem::file_size(source)),
              static_cast<unsigned long long>(std::filesystem::file_size(target)));
  return 0;
}

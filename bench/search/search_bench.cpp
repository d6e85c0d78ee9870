// search_bench FILE [ADDED]: text queries and counts through the driver against the bare
// SQL on the same file (a data file of `kvd generate`, with the search index a new file
// has), printed as a Markdown table:
//
//  - the first page (40 records in last-name order) of LNAME contains ANN, and of a text no
//    record holds, against the bare query through the search index in key order;
//  - counts: LNAME contains ANN (through the search index), CITYFROM contains BER (a
//    field without an index: the scan inside the engine), LNAME begins with SMI (the key's
//    range) and the whole file, against the bare count(*) of each;
//  - on SQLite, adding ADDED records (default 100000) in one transaction to a new file with
//    the default search index and to one without, as kvd import adds (BULKADD), and the
//    bytes each file takes;
//  - on a server (FILE a postgresql:// URI), the bare SQL runs through libpq on the same
//    table and its pg_trgm GIN index, and the first page of a tab of a declared order
//    (CITYFROM, declared here when the file has none) is measured against the bare page in
//    that order's column.
//
// Each time is the median of kRuns runs after one that warms the caches up.
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/data_file.h"
#include "bench/records/bench_records.h"
#include "platform/core/error_state.h"
#include "platform/storage/file_search.h"
#include "platform/storage/file_services.h"
#include "platform/storage/view.h"

namespace {

using bench::Clock;
using bench::DataFile;
using bench::Seconds;

constexpr int kRuns = 7;
constexpr int kPage = 40;

double Median(const std::function<void()>& run) {
  run();
  std::vector<double> times;
  for (int i = 0; i < kRuns; ++i) {
    const auto start = Clock::now();
    run();
    times.push_back(Seconds(start) * 1000);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// The first page of `filter` in last-name order, read as the browse list reads it.
void DriverPage(qor::View& view, const std::string& filter) {
  qor::FILE_SET_PROPERTY(view, qor::prop::ViewFilter, 0, filter);
  qor::VIEW_SETvl(view, 0);
  for (int i = 0; i < kPage; ++i) {
    qor::FILE_NEXT(view);
    if (qor::ERRCODE() != 0) break;
  }
}

std::int64_t DriverCount(qor::View& view, const std::string& filter) {
  qor::FILE_SET_PROPERTY(view, qor::prop::ViewFilter, 0, filter);
  const std::int64_t count = qor::VIEW_RECORDS(view);
  bench::Check("VIEW_RECORDS");
  return count;
}

// Runs `sql` to its end, reading every column of every row.
std::int64_t Bare(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "search_bench: %s: %s\n", sql.c_str(), sqlite3_errmsg(db));
    std::exit(1);
  }
  std::int64_t first = 0, rows = 0;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    for (int c = 0; c < sqlite3_column_count(statement); ++c) sqlite3_column_blob(statement, c);
    if (rows++ == 0) first = sqlite3_column_int64(statement, 0);
  }
  sqlite3_finalize(statement);
  return sql.rfind("SELECT count", 0) == 0 ? first : rows;
}

// Runs `sql` on the server to its end, every column of every row read as the driver
// reads them (binary); count(*) answers its count, anything else its rows.
std::int64_t BareServer(PGconn* conn, const std::string& sql) {
  PGresult* result = PQexecParams(conn, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 1);
  if (PQresultStatus(result) != PGRES_TUPLES_OK) {
    std::fprintf(stderr, "search_bench: %s: %s", sql.c_str(), PQresultErrorMessage(result));
    std::exit(1);
  }
  std::string sink;
  const int rows = PQntuples(result);
  for (int row = 0; row < rows; ++row) {
    for (int c = 0; c < PQnfields(result); ++c) sink.assign(PQgetvalue(result, row, c), PQgetlength(result, row, c));
  }
  std::int64_t answer = rows;
  if (sql.rfind("SELECT count", 0) == 0 && rows == 1) {
    answer = 0;
    for (int i = 0; i < PQgetlength(result, 0, 0); ++i)
      answer = (answer << 8) | static_cast<unsigned char>(PQgetvalue(result, 0, 0)[i]);
  }
  PQclear(result);
  return answer;
}

// The one value `sql` answers on the server, as text ("" when none).
std::string ServerValue(PGconn* conn, const std::string& sql) {
  PGresult* result = PQexec(conn, sql.c_str());
  std::string value =
      PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) > 0 ? PQgetvalue(result, 0, 0) : "";
  PQclear(result);
  return value;
}

void Row(const char* what, double driver, double bare, const char* goal) {
  std::printf("| %s | %.2f | %.2f | %.2f | %s |\n", what, driver, bare, bare > 0 ? driver / bare : 0.0, goal);
}

// Adds `count` records to a new file at `path`, with or without its search index: seconds.
double Adding(const std::string& path, int count, bool searched) {
  std::filesystem::remove(path);
  DataFile data(path);
  qor::FILE_SEND(data.file, "BULKADD=on");  // as kvd import and generate add
  qor::FILE_CREATE(data.file);
  bench::Check("FILE_CREATE");
  if (!searched) {
    for (int field : data.file.declaration().searchFields) qor::FILE_SET_SEARCH(data.file, field, false);
    bench::Check("FILE_SET_SEARCH");
  }
  qor::FILE_OPEN(data.file, qor::OpenMode::ReadWriteShared);
  bench::Check("FILE_OPEN");
  const double seconds = bench::AddRecords(data, count, 1);
  qor::FILE_CLOSE(data.file);
  return seconds;
}

// The bare SQL of each measured query, on the engine of the file.
struct BareQueries {
  std::string annPage, nonePage, annCount, annJudged, berCount, smiCount, allCount;
  std::string berFolded;  // the scan with the fold the driver's SQL uses, when it differs
};

// On SQLite: through the FTS5 table, a fold of its own for the scan.
BareQueries SqliteQueries() {
  const std::string matchIds = "SELECT rowid FROM kvd_search_LNAME WHERE kvd_search_LNAME MATCH ";
  const std::string pageOf = "SELECT * FROM records WHERE kvd_id IN (" + matchIds;
  const std::string inKeyOrder = ") ORDER BY kvd_key_BY_LNAME LIMIT " + std::to_string(kPage);
  return {pageOf + "'\"ANN\"'" + inKeyOrder,
          pageOf + "'\"QXZJ\"'" + inKeyOrder,
          "SELECT count(*) FROM (" + matchIds + "'\"ANN\"')",
          "SELECT count(*) FROM records WHERE kvd_id IN (" + matchIds +
              "'\"ANN\"') AND instr(upper_bare(LNAME), 'ANN') > 0",
          "SELECT count(*) FROM records WHERE instr(upper_bare(CITYFROM), 'BER') > 0",
          "SELECT count(*) FROM records INDEXED BY kvd_index_BY_LNAME WHERE kvd_key_BY_LNAME >= X'534D49' AND "
          "kvd_key_BY_LNAME < X'534D4A'",
          "SELECT count(*) FROM records"};
}

// `expression` over `field` made over `other` (its first mention of the column).
std::string OtherField(std::string expression, const std::string& field, const std::string& other) {
  const std::size_t at = expression.find(field);
  if (at != std::string::npos) expression.replace(at, field.size(), other);
  return expression;
}

// On a server: LIKE on the expression the table's pg_trgm GIN index over LNAME holds (so
// that the server answers through it), upper() for the field without an index.
BareQueries ServerQueries(PGconn* conn, const std::string& table) {
  const std::string definition =
      ServerValue(conn, "SELECT indexdef FROM pg_indexes WHERE indexname = '" + table + "#s_lname'");
  const std::size_t from = definition.find("USING gin (");
  const std::size_t to = definition.rfind(" gin_trgm_ops)");
  if (from == std::string::npos || to == std::string::npos) {
    std::fprintf(stderr, "search_bench: the file has no pg_trgm index over LNAME\n");
    std::exit(1);
  }
  const std::string folded = definition.substr(from + 11, to - from - 11);
  const std::string quoted = "\"" + table + "\"";
  const std::string pageOf = "SELECT * FROM " + quoted + " WHERE " + folded + " LIKE ";
  const std::string inKeyOrder = " ORDER BY kvd_key_by_lname LIMIT " + std::to_string(kPage);
  return {
      pageOf + "'%ANN%'" + inKeyOrder,
      pageOf + "'%QXZJ%'" + inKeyOrder,
      "SELECT count(*) FROM " + quoted + " WHERE " + folded + " LIKE '%ANN%'",
      "SELECT count(*) FROM " + quoted + " WHERE " + folded + " LIKE '%ANN%' AND strpos(" + folded + ", 'ANN') > 0",
      "SELECT count(*) FROM " + quoted + " WHERE upper(cityfrom) LIKE '%BER%'",
      "SELECT count(*) FROM " + quoted +
          " WHERE kvd_key_by_lname >= '\\x534d49'::bytea AND kvd_key_by_lname < '\\x534d4a'::bytea",
      "SELECT count(*) FROM " + quoted,
      "SELECT count(*) FROM " + quoted + " WHERE strpos(" + OtherField(folded, "lname", "cityfrom") + ", 'BER') > 0"};
}

// The file's table in a server URI (its `file` parameter).
std::string TableOf(const std::string& uri) {
  const std::size_t at = uri.find("file=");
  if (at == std::string::npos) return "Data.kvd";
  return uri.substr(at + 5, uri.find('&', at) == std::string::npos ? std::string::npos : uri.find('&', at) - at - 5);
}

// The connection string of a server URI for libpq (the driver's `file` taken out).
std::string ConninfoOf(std::string uri) {
  const std::size_t at = uri.find("file=");
  if (at == std::string::npos) return uri;
  const std::size_t end = uri.find('&', at);
  uri.erase(at > 0 && (uri[at - 1] == '&' || uri[at - 1] == '?') && end == std::string::npos ? at - 1 : at,
            end == std::string::npos ? std::string::npos : end - at + 1);
  return uri;
}

// On a server: the first page of a tab of the order by city (declared in the closed file
// when it has none) against the bare query in that order's column, and the key's first
// page against the bare one in the key's, for scale.
void ServerTab(DataFile& data, PGconn* conn, const std::string& table) {
  const std::string columnsOf = "SELECT column_name FROM information_schema.columns WHERE table_name = '" + table +
                                "' AND column_name LIKE 'kvd_key_%' AND column_name <> 'kvd_key_by_lname'";
  if (ServerValue(conn, columnsOf).empty()) {
    qor::FILE_ADD_ORDER(data.file, {{4, true}});
    bench::Check("declaring the order by city");
  }
  const std::string column = ServerValue(conn, columnsOf);
  qor::FILE_OPEN(data.file, qor::OpenMode::ReadShared);
  bench::Check("FILE_OPEN");
  qor::View view(data.file);
  qor::FILE_OPEN(view, qor::OpenMode::ReadWriteDenyWrite);
  qor::FILE_BUFFER(view, kPage, 0, 0, 0);
  const std::string quoted = "\"" + table + "\"";
  const auto page = [&](const std::string& order) {
    qor::FILE_SET_PROPERTY(view, qor::prop::ViewOrder, 0, order);
    DriverPage(view, "");
  };
  Row("a tab of a declared order (CITYFROM): first page of 40",
      Median([&] { page("UPPER(DAT:CITYFROM),UPPER(DAT:LNAME)"); }), Median([&] {
        BareServer(conn, "SELECT * FROM " + quoted + " ORDER BY " + column + " LIMIT " + std::to_string(kPage));
      }),
      "≤ 2× bare");
  Row("(the key's first page of 40, for scale)", Median([&] { page(quillet::kByLnameOrder); }), Median([&] {
        BareServer(conn, "SELECT * FROM " + quoted + " ORDER BY kvd_key_by_lname LIMIT " + std::to_string(kPage));
      }),
      "");
  qor::FILE_CLOSE(view);
  qor::FILE_CLOSE(data.file);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: search_bench FILE [ADDED]\n");
    return 2;
  }
  const std::string path = argv[1];
  const bool onServer = path.rfind("postgresql:", 0) == 0;
  const int added = onServer ? 0 : argc > 2 ? std::atoi(argv[2]) : 100000;
  DataFile data(path);
  qor::FILE_OPEN(data.file, qor::OpenMode::ReadShared);
  bench::Check("FILE_OPEN");
  const std::int64_t records = qor::RECORDS(data.file);
  qor::View view(data.file);
  qor::FILE_OPEN(view, qor::OpenMode::ReadWriteDenyWrite);
  qor::FILE_BUFFER(view, kPage, 0, 0, 0);
  qor::FILE_SET_PROPERTY(view, qor::prop::ViewOrder, 0, quillet::kByLnameOrder);
  bench::Check("view");

  sqlite3* db = nullptr;
  PGconn* conn = nullptr;
  BareQueries sql;
  std::function<std::int64_t(const std::string&)> bare;
  const std::string table = TableOf(path);
  if (onServer) {
    conn = PQconnectdb(ConninfoOf(path).c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
      std::fprintf(stderr, "search_bench: %s", PQerrorMessage(conn));
      return 1;
    }
    // Measured as the table settles once written (what autovacuum leaves: the visibility
    // map set, so that a bare count over an index need not visit the rows).
    PQclear(PQexec(conn, ("VACUUM ANALYZE \"" + table + "\"").c_str()));
    sql = ServerQueries(conn, table);
    bare = [conn](const std::string& text) { return BareServer(conn, text); };
  } else {
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_create_function(
        db, "upper_bare", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
        [](sqlite3_context* context, int, sqlite3_value** values) {
          std::string text(reinterpret_cast<const char*>(sqlite3_value_text(values[0])
                                                             ? sqlite3_value_text(values[0])
                                                             : reinterpret_cast<const unsigned char*>("")));
          for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
          sqlite3_result_text(context, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        },
        nullptr, nullptr);
    sql = SqliteQueries();
    bare = [db](const std::string& text) { return Bare(db, text); };
  }

  const std::string ann = "(INSTRING('ANN',UPPER(DAT:LNAME),1,1) <> 0)";
  const std::string none = "(INSTRING('QXZJ',UPPER(DAT:LNAME),1,1) <> 0)";
  const std::string ber = "(INSTRING('BER',UPPER(DAT:CITYFROM),1,1) <> 0)";
  const std::string smi = "(SUB(UPPER(DAT:LNAME),1,3) = 'SMI')";
  const char* twice = onServer ? "≤ 2× bare" : nullptr;  // a server's goal: each query at most 2× the bare SQL

  std::printf("On %lld records (%s).\n\n", static_cast<long long>(records), onServer ? table.c_str() : path.c_str());
  std::printf("| query | driver (ms) | bare (ms) | ratio | goal |\n|---|---:|---:|---:|---|\n");
  Row("`*ann`: first page of 40", Median([&] { DriverPage(view, ann); }), Median([&] { bare(sql.annPage); }),
      twice ? twice : "≤ 100 ms");
  Row("no match: until the list knows", Median([&] { DriverPage(view, none); }), Median([&] { bare(sql.nonePage); }),
      twice ? twice : "≤ 50 ms");
  std::int64_t counted = 0, indexed = 0;
  Row("count `*ann`", Median([&] { counted = DriverCount(view, ann); }), Median([&] { indexed = bare(sql.annCount); }),
      twice ? twice : "≤ 50 ms");
  if (!sql.annJudged.empty()) {
    std::printf("| (the same count, each match judged) | | %.2f | | |\n", Median([&] { bare(sql.annJudged); }));
  }
  Row("count `*ber` on CITYFROM (no index: a scan)", Median([&] { DriverCount(view, ber); }),
      Median([&] { bare(sql.berCount); }), twice ? twice : "≤ 1.5× bare");
  if (!sql.berFolded.empty()) {
    std::printf("| (the same scan, folded as the driver folds) | | %.2f | | |\n", Median([&] { bare(sql.berFolded); }));
  }
  Row("count `smi*` (the key's range)", Median([&] { DriverCount(view, smi); }), Median([&] { bare(sql.smiCount); }),
      twice ? twice : "≤ 2× bare");
  Row("count of the whole file", Median([&] { qor::RECORDS(data.file); }), Median([&] { bare(sql.allCount); }),
      twice ? twice : "≤ 1.5× bare");
  qor::FILE_CLOSE(view);
  qor::FILE_CLOSE(data.file);
  if (onServer) ServerTab(data, conn, table);
  std::printf("\n`*ann` matches %lld records (the index finds %lld).\n", static_cast<long long>(counted),
              static_cast<long long>(indexed));
  if (db) sqlite3_close(db);
  if (conn) PQfinish(conn);

  if (added > 0) {
    const std::string folder = std::filesystem::temp_directory_path() / ("search-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const double with = Adding(folder + "/with.kvd", added, true);
    const double without = Adding(folder + "/without.kvd", added, false);
    const auto withBytes = std::filesystem::file_size(folder + "/with.kvd");
    const auto withoutBytes = std::filesystem::file_size(folder + "/without.kvd");
    std::printf("\n| adding %d records in one transaction | seconds | bytes of the file |\n|---|---:|---:|\n", added);
    std::printf("| with the search index over LNAME and FNAME | %.2f | %llu |\n", with,
                static_cast<unsigned long long>(withBytes));
    std::printf("| without it | %.2f | %llu |\n", without, static_cast<unsigned long long>(withoutBytes));
    std::printf("| ratio | %.2f | %.2f |\n", with / without,
                static_cast<double>(withBytes) / static_cast<double>(withoutBytes));
    std::filesystem::remove_all(folder);
  }
  return 0;
}

// search_bench FILE [ADDED]: text queries and counts through the driver against the bare
// SQL on the same file (a data file of `kvd generate`, with the search index a new file
// has), printed as a Markdown table:
//
//  - the first page (40 records in last-name order) of LNAME contains ANN, and of a text no
//    record holds, against the bare query through the FTS5 table in key order;
//  - counts: LNAME contains ANN (through the search index), CITYFROM contains BER (a
//    field without an index: the scan inside SQLite), LNAME begins with SMI (the key's
//    range) and the whole file, against the bare count(*) of each;
//  - adding ADDED records (default 100000) in one transaction to a new file with the
//    default search index and to one without, as kvd import adds (BULKADD), and the bytes
//    each file takes.
//
// Each time is the median of kRuns runs after one that warms the caches up.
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: search_bench FILE [ADDED]\n");
    return 2;
  }
  const std::string path = argv[1];
  const int added = argc > 2 ? std::atoi(argv[2]) : 100000;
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

  const std::string ann = "(INSTRING('ANN',UPPER(DAT:LNAME),1,1) <> 0)";
  const std::string none = "(INSTRING('QXZJ',UPPER(DAT:LNAME),1,1) <> 0)";
  const std::string ber = "(INSTRING('BER',UPPER(DAT:CITYFROM),1,1) <> 0)";
  const std::string smi = "(SUB(UPPER(DAT:LNAME),1,3) = 'SMI')";
  const std::string matchIds = "SELECT rowid FROM kvd_search_LNAME WHERE kvd_search_LNAME MATCH ";
  const std::string pageOf = "SELECT * FROM records WHERE kvd_id IN (" + matchIds;
  const std::string inKeyOrder = ") ORDER BY kvd_key_BY_LNAME LIMIT " + std::to_string(kPage);

  std::printf("On %lld records (%s).\n\n", static_cast<long long>(records), path.c_str());
  std::printf("| query | driver (ms) | bare (ms) | ratio | goal |\n|---|---:|---:|---:|---|\n");
  Row("`*ann`: first page of 40", Median([&] { DriverPage(view, ann); }),
      Median([&] { Bare(db, pageOf + "'\"ANN\"'" + inKeyOrder); }), "≤ 100 ms");
  Row("no match: until the list knows", Median([&] { DriverPage(view, none); }),
      Median([&] { Bare(db, pageOf + "'\"QXZJ\"'" + inKeyOrder); }), "≤ 50 ms");
  std::int64_t counted = 0, bare = 0;
  Row("count `*ann`", Median([&] { counted = DriverCount(view, ann); }),
      Median([&] { bare = Bare(db, "SELECT count(*) FROM (" + matchIds + "'\"ANN\"')"); }), "≤ 50 ms");
  std::printf("| (the same count, each match judged) | | %.2f | | |\n", Median([&] {
                Bare(db, "SELECT count(*) FROM records WHERE kvd_id IN (" + matchIds +
                             "'\"ANN\"') AND instr(upper_bare(LNAME), 'ANN') > 0");
              }));
  Row("count `*ber` on CITYFROM (no index: a scan)", Median([&] { DriverCount(view, ber); }),
      Median([&] { Bare(db, "SELECT count(*) FROM records WHERE instr(upper_bare(CITYFROM), 'BER') > 0"); }),
      "≤ 1.5× bare");
  Row("count `smi*` (the key's range)", Median([&] { DriverCount(view, smi); }), Median([&] {
        Bare(db,
             "SELECT count(*) FROM records INDEXED BY kvd_index_BY_LNAME WHERE kvd_key_BY_LNAME >= X'534D49' AND "
             "kvd_key_BY_LNAME < X'534D4A'");
      }),
      "≤ 2× bare");
  Row("count of the whole file", Median([&] { qor::RECORDS(data.file); }),
      Median([&] { Bare(db, "SELECT count(*) FROM records"); }), "≤ 1.5× bare");
  std::printf("\n`*ann` matches %lld records (the index finds %lld).\n", static_cast<long long>(counted),
              static_cast<long long>(bare));
  sqlite3_close(db);
  qor::FILE_CLOSE(view);
  qor::FILE_CLOSE(data.file);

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

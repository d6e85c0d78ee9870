// storage_bench [largest]: measures what the browse list waits for, against what a bare
// SQLite program would do on the same file in the same run.
//
//  1. Adding 10^6 records in one transaction (FILE_ADDf) against bare prepared INSERTs of
//     the same values into a table of the same columns with an index on the last name.
//  2. One page of 20 records in key order (FILE_RESETf of a view, 20 FILE_NEXT or
//     FILE_PREV, each with its position, as the browse list reads) at positions spread
//     over files of 10^3, 10^5, 10^6 and 10^7 records, against the bare keyset query
//     (WHERE key >= ? ORDER BY key LIMIT 20, every column read).
//
//  3. An order that matches no key (DAT:FNAME,-DAT:LA_DATE) on 10^5 and 10^6 records: the
//     time from setting it to the end of its first page of 20 (one scan of the file into
//     the view's sorted temporary index), and then a page at 200 positions, next to the
//     key-order page of 2.
//
//  4. A tab of a declared order (kvd index --sort CITYFROM): the page of 20 the window
//     reads when the tab is chosen at a selected record (the view's order set to the
//     order's, FILE_RESETf at the record's position, 20 FILE_NEXT with positions), at 200
//     records spread over the file, next to the same for the key's order; and the time
//     declaring the order took on the file.
//
// Goals: a page costs at most 1.5x the bare query at every size, a tab's page at most 2x
// the key's, the page at 10^7 at
// most 2x the page at 10^3, and adding runs at least half as fast as bare inserts.
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/data_file.h"
#include "bench/records/bench_records.h"
#include "platform/core/error_state.h"
#include "platform/core/text.h"
#include "platform/storage/file_services.h"
#include "platform/storage/view.h"

namespace {

using bench::AddRecords;
using bench::Check;
using bench::Clock;
using bench::DataFile;
using bench::FillRecord;
using bench::RandomName;
using bench::Seconds;
using quillet::DataRecord;

// The same records by bare prepared INSERTs into a table of the same columns, with the
// journal, syncing and transaction cache the driver uses (a rollback journal, synced fully,
// 64 MiB of page cache).
double BareInserts(const std::string& path, int count, unsigned seed) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db,
               "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; PRAGMA cache_size=-65536;"
               "CREATE TABLE people(id INTEGER PRIMARY KEY, LNAME TEXT, FNAME TEXT, ADD1 TEXT, CITYFROM TEXT,"
               " STATEFROM TEXT, ZIPFROM TEXT, COUNTRYFROM TEXT, SEX TEXT, LA_DATE INTEGER, ENTERED_DATE INTEGER);"
               "CREATE INDEX by_lname ON people(LNAME COLLATE NOCASE, id);",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO people VALUES(NULL,?,?,?,?,?,?,?,?,?,?)", -1, &insert, nullptr);
  std::mt19937 random(seed);
  DataRecord r{};
  const auto start = Clock::now();
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  for (int i = 0; i < count; ++i) {
    FillRecord(r, random, i);
    const char* texts[] = {r.LNAME, r.FNAME, r.ADD1, r.CITYFROM, r.STATEFROM, r.ZIPFROM, r.COUNTRYFROM, r.SEX};
    const std::size_t sizes[] = {20, 20, 20, 20, 20, 20, 20, 1};
    for (int c = 0; c < 8; ++c) {
      std::string_view text = qor::TrimRight(std::string_view(texts[c], sizes[c]));
      sqlite3_bind_text(insert, c + 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    sqlite3_bind_int(insert, 9, r.LA_DATE.days);
    sqlite3_bind_int(insert, 10, r.ENTERED_DATE.days);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  const double seconds = Seconds(start);
  sqlite3_finalize(insert);
  sqlite3_close(db);
  return seconds;
}

struct PageCosts {
  double ours = 0, bare = 0;  // microseconds per page
};

// Pages at bench::kPageSamples positions spread over the file, forwards or backwards.
PageCosts MeasurePages(DataFile& data, const std::string& path, bool forward) {
  const bench::DriverPages pages = bench::MeasureDriverPages(data, forward);
  PageCosts costs;
  costs.ours = pages.microseconds;

  // The bare keyset query on the same file and index, reading every column.
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* page = nullptr;
  const char* sql = forward
                        ? "SELECT * FROM records WHERE kvd_key_BY_LNAME >= ? ORDER BY kvd_key_BY_LNAME LIMIT 20"
                        : "SELECT * FROM records WHERE kvd_key_BY_LNAME <= ? ORDER BY kvd_key_BY_LNAME DESC LIMIT 20";
  sqlite3_prepare_v2(db, sql, -1, &page, nullptr);
  std::string sink;
  auto start = Clock::now();
  for (int repeat = -1; repeat < bench::kPageRepeats; ++repeat) {
    if (repeat == 0) start = Clock::now();
    for (const std::string& key : pages.keys) {
      sqlite3_bind_blob(page, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      while (sqlite3_step(page) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(page); ++c) {
          const unsigned char* text = sqlite3_column_text(page, c);
          if (text)
            sink.assign(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(page, c)));
        }
      }
      sqlite3_reset(page);
    }
  }
  costs.bare = Seconds(start) * 1e6 / (bench::kPageRepeats * bench::kPageSamples);
  sqlite3_finalize(page);
  sqlite3_close(db);
  return costs;
}

struct SortedCosts {
  long records = 0;
  double openSeconds = 0;  // setting the order and reading its first page
  double page = 0;         // microseconds per page once the index is built
  double keyPage = 0;      // the key-order page of the same file
};

SortedCosts MeasureSortedOrder(DataFile& data) {
  constexpr int kSamples = 200, kPage = 20;
  SortedCosts costs;
  qor::View view(data.file);
  qor::FILE_OPEN(view);
  qor::FILE_BUFFER(view, kPage, 2, 0, 60);
  auto start = Clock::now();
  qor::FILE_SET_PROPERTY(view, qor::prop::ViewOrder, 0, "DAT:FNAME,-DAT:LA_DATE");
  Check("sorted order");
  for (int i = 0; i < kPage; ++i) {
    qor::FILE_NEXT(view);
    Check("first page");
  }
  costs.openSeconds = Seconds(start);
  std::mt19937 random(11);
  std::vector<std::string> positions;
  while (positions.size() < kSamples) {
    qor::StoreFixed(data.record.FNAME, sizeof data.record.FNAME, RandomName(random));
    qor::VIEW_SETvl(view, 1);
    qor::FILE_NEXT(view);
    if (qor::ERRCODE() == 0) positions.push_back(qor::FILE_POSITIONf(view));
  }
  start = Clock::now();
  for (const std::string& position : positions) {
    qor::FILE_RESETf(view, position);
    for (int i = 0; i < kPage; ++i) {
      qor::FILE_NEXT(view);
      if (qor::ERRCODE() != 0) break;
      qor::FILE_POSITIONf(view);
    }
  }
  costs.page = Seconds(start) * 1e6 / kSamples;
  qor::FILE_CLOSE(view);
  return costs;
}

// The order texts of the key and of the declared order by city, as the browse list sends them.
constexpr const char* kKeyOrder = "UPPER(DAT:LNAME)";
constexpr const char* kCityOrder = "UPPER(DAT:CITYFROM),UPPER(DAT:LNAME)";

struct TabCosts {
  long records = 0;
  double declareSeconds = 0;  // FILE_ADD_ORDER on the closed file
  double tabPage = 0;         // microseconds per page, the order set each time
  double keyPage = 0;
};

// Pages of 20 in `order` from each of `positions` (records named in the key's order), the
// order set before each, as choosing a tab does; microseconds per page.
double PagesFromRecords(DataFile& data, const char* order, const std::vector<std::string>& positions) {
  qor::View view(data.file);
  qor::FILE_OPEN(view);
  qor::FILE_BUFFER(view, bench::kPageRows, 2, 0, 60);
  Check("view");
  std::string sink;
  auto start = Clock::now();
  for (int repeat = -1; repeat < bench::kPageRepeats; ++repeat) {  // round -1 warms the caches up, untimed
    if (repeat == 0) start = Clock::now();
    for (const std::string& position : positions) {
      qor::FILE_SET_PROPERTY(view, qor::prop::ViewOrder, 0, order);
      qor::FILE_RESETf(view, position);
      for (int i = 0; i < bench::kPageRows; ++i) {
        qor::FILE_NEXT(view);
        if (qor::ERRCODE() != 0) break;
        sink = qor::FILE_POSITIONf(view);
      }
    }
  }
  const double microseconds = Seconds(start) * 1e6 / (bench::kPageRepeats * static_cast<double>(positions.size()));
  qor::FILE_CLOSE(view);
  return microseconds;
}

// Declares the order by city in the closed file at `data`, then measures its tab's pages
// against the key's from the same records.
TabCosts MeasureTab(DataFile& data) {
  TabCosts costs;
  auto start = Clock::now();
  qor::FILE_ADD_ORDER(data.file, {{4, true}});
  Check("declaring the order");
  costs.declareSeconds = Seconds(start);
  qor::FILE_OPEN(data.file, qor::OpenMode::ReadShared);
  Check("open");
  std::vector<std::string> positions;
  {
    qor::View view(data.file);
    qor::FILE_OPEN(view);
    qor::FILE_SET_PROPERTY(view, qor::prop::ViewOrder, 0, kKeyOrder);
    std::mt19937 random(7);  // NOLINT(cert-msc32-c,cert-msc51-cpp): the same records in every run
    while (positions.size() < bench::kPageSamples) {
      qor::StoreFixed(data.record.LNAME, sizeof data.record.LNAME, RandomName(random));
      qor::VIEW_SETvl(view, 1);
      qor::FILE_NEXT(view);
      if (qor::ERRCODE() == 0) positions.push_back(qor::FILE_POSITIONf(view));
    }
    qor::FILE_CLOSE(view);
  }
  costs.keyPage = PagesFromRecords(data, kKeyOrder, positions);
  costs.tabPage = PagesFromRecords(data, kCityOrder, positions);
  qor::FILE_CLOSE(data.file);
  return costs;
}

}  // namespace

int main(int argc, char** argv) {
  const long largest = argc > 1 ? std::atol(argv[1]) : 10000000;
  std::string pattern = (std::filesystem::temp_directory_path() / "qor-bench-XXXXXX").string();
  const std::filesystem::path dir = ::mkdtemp(pattern.data());

  std::printf("Bulk adding 1000000 records in one transaction\n");
  {
    const int count = static_cast<int>(std::min<long>(1000000, largest));
    DataFile data((dir / "add.kvd").string());
    qor::FILE_CREATE(data.file);
    qor::FILE_OPEN(data.file, qor::OpenMode::ReadWriteShared);
    Check("open");
    const double ours = AddRecords(data, count, 1);
    qor::FILE_CLOSE(data.file);
    const double bare = BareInserts((dir / "bare.db").string(), count, 1);
    std::printf("  FILE_ADDf %.2f s, bare INSERT %.2f s: speed ratio %.2f (goal >= 0.50)\n", ours, bare, bare / ours);
    std::filesystem::remove(dir / "add.kvd");
    std::filesystem::remove(dir / "bare.db");
  }

  std::printf("\nOne page of 20 in key order at 200 positions spread over the file (microseconds)\n");
  std::printf("  %10s  %9s %9s %6s  %9s %9s %6s\n", "records", "fwd", "bare", "ratio", "back", "bare", "ratio");
  double first = 0, last = 0;
  std::vector<SortedCosts> sorted;
  std::vector<TabCosts> tabs;
  for (long size : {1000L, 100000L, 1000000L, 10000000L}) {
    if (size > largest) break;
    const std::string path = (dir / ("pages-" + std::to_string(size) + ".kvd")).string();
    DataFile data(path);
    qor::FILE_CREATE(data.file);
    qor::FILE_OPEN(data.file, qor::OpenMode::ReadWriteShared);
    Check("open");
    AddRecords(data, static_cast<int>(size), 2);
    qor::FILE_CLOSE(data.file);
    qor::FILE_OPEN(data.file, qor::OpenMode::ReadShared);
    Check("open");
    const PageCosts forward = MeasurePages(data, path, true);
    const PageCosts backward = MeasurePages(data, path, false);
    if (size == 100000L || size == 1000000L) {
      sorted.push_back(MeasureSortedOrder(data));
      sorted.back().records = size;
      sorted.back().keyPage = forward.ours;
    }
    qor::FILE_CLOSE(data.file);
    tabs.push_back(MeasureTab(data));
    tabs.back().records = size;
    std::printf("  %10ld  %9.1f %9.1f %6.2f  %9.1f %9.1f %6.2f\n", size, forward.ours, forward.bare,
                forward.ours / forward.bare, backward.ours, backward.bare, backward.ours / backward.bare);
    const double both = forward.ours + backward.ours;
    if (first == 0) first = both;
    last = both;
    std::filesystem::remove(path);
  }
  std::printf("  page cost at the largest size / at 1000 records: %.2f (goal <= 2.00); page / bare goal <= 1.50\n",
              last / first);

  std::printf("\nAn order of no key (DAT:FNAME,-DAT:LA_DATE): set and first page of 20, then pages\n");
  std::printf("  %10s  %12s  %12s  %14s\n", "records", "open (s)", "page (us)", "key page (us)");
  for (const SortedCosts& costs : sorted) {
    std::printf("  %10ld  %12.2f  %12.1f  %14.1f\n", costs.records, costs.openSeconds, costs.page, costs.keyPage);
  }

  std::printf("\nA tab of a declared order (CITYFROM): a page of 20 from a selected record (microseconds)\n");
  std::printf("  %10s  %12s  %10s  %10s  %6s\n", "records", "declare (s)", "tab page", "key page", "ratio");
  for (const TabCosts& costs : tabs) {
    std::printf("  %10ld  %12.2f  %10.1f  %10.1f  %6.2f\n", costs.records, costs.declareSeconds, costs.tabPage,
                costs.keyPage, costs.tabPage / costs.keyPage);
  }
  std::printf("  goal: a tab's page <= 2.00x the key's\n");
  std::filesystem::remove_all(dir);
  return 0;
}

// server_bench FOLDER [RECORDS]: the keyed-file driver on the PostgreSQL server whose
// socket is in FOLDER (scripts/bench.sh starts one on this machine: loopback), against a
// bare libpq program doing the same on the same server in the same run.
//
//  1. Adding RECORDS records (default 10^6) to a new file in one transaction: the driver's
//     FILE_ADDf, which sends them in batches by COPY (what kvd import and generate do),
//     against bare prepared INSERTs, one round trip a row, of the same values into a table
//     of the same columns with its index (on 200,000 records: the rate is what counts).
//  2. One page of 20 in key order (FILE_RESETf of a view, 20 FILE_NEXT or FILE_PREV, each
//     with its position, as the browse list reads) at 200 positions spread over the file,
//     against the bare keyset query (WHERE key >= $1 ORDER BY key LIMIT 20, prepared, every
//     column read in binary).
//  3. A bare libpq connection to the server and its first query (median of 15): what any
//     program pays before its first page, beside the driver's FILE_OPEN of the file.
//
// Besides the text, lines "result NAME VALUE" give the figures to scripts (report.sh).
// Goals: adding at least 3x the rate of the row-by-row inserts; a page at most 1.5x the
// bare query. The file stays in the database "bench"; its URI is the last line printed
// (scripts/bench.sh makes the browse window's file there under that name next).
#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "app/data_file.h"
#include "bench/records/bench_records.h"
#include "platform/core/text.h"
#include "platform/storage/file_services.h"

namespace {

using bench::AddRecords;
using bench::Check;
using bench::Clock;
using bench::DataFile;
using bench::FillRecord;
using bench::Seconds;
using quillet::DataRecord;

PGconn* Connect(const std::string& folder, const std::string& database) {
  const std::string conninfo = "host=" + folder + " user=quillet dbname=" + database;
  PGconn* conn = PQconnectdb(conninfo.c_str());
  if (PQstatus(conn) != CONNECTION_OK) {
    std::fprintf(stderr, "cannot connect: %s", PQerrorMessage(conn));
    std::exit(1);
  }
  return conn;
}

void Exec(PGconn* conn, const std::string& sql) {
  PGresult* result = PQexec(conn, sql.c_str());
  const ExecStatusType status = PQresultStatus(result);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    std::fprintf(stderr, "%s: %s", sql.c_str(), PQresultErrorMessage(result));
    std::exit(1);
  }
  PQclear(result);
}

// The same records by bare prepared INSERTs, one round trip a row, in one transaction,
// into a table of the same columns with a b-tree index on a bytea key of the last name.
double BareInserts(PGconn* conn, int count, unsigned seed) {
  Exec(conn,
       "CREATE TABLE people(id bigint PRIMARY KEY, lname text, fname text, add1 text, cityfrom text, statefrom text,"
       " zipfrom text, countryfrom text, sex text, la_date bigint, entered_date bigint, key bytea NOT NULL);"
       "CREATE INDEX people_key ON people(key)");
  PQclear(PQprepare(conn, "insert", "INSERT INTO people VALUES($1,$2,$3,$4,$5,$6,$7,$8,$9,$10,$11,$12)", 12, nullptr));
  std::mt19937 random(seed);
  DataRecord r{};
  const auto start = Clock::now();
  Exec(conn, "BEGIN");
  for (int i = 0; i < count; ++i) {
    FillRecord(r, random, i);
    const char* texts[] = {r.LNAME, r.FNAME, r.ADD1, r.CITYFROM, r.STATEFROM, r.ZIPFROM, r.COUNTRYFROM, r.SEX};
    const std::size_t sizes[] = {20, 20, 20, 20, 20, 20, 20, 1};
    std::vector<std::string> values{std::to_string(i + 1)};
    for (int c = 0; c < 8; ++c) values.emplace_back(qor::TrimRight(std::string_view(texts[c], sizes[c])));
    values.push_back(std::to_string(r.LA_DATE.days));
    values.push_back(std::to_string(r.ENTERED_DATE.days));
    values.push_back(qor::Upper(std::string(r.LNAME, 20)) + std::string(8, '\0'));
    const char* pointers[12];
    int lengths[12], formats[12];
    for (int c = 0; c < 12; ++c) {
      pointers[c] = values[static_cast<std::size_t>(c)].data();
      lengths[c] = static_cast<int>(values[static_cast<std::size_t>(c)].size());
      formats[c] = c == 11 ? 1 : 0;
    }
    PGresult* result = PQexecPrepared(conn, "insert", 12, pointers, lengths, formats, 0);
    if (PQresultStatus(result) != PGRES_COMMAND_OK) {
      std::fprintf(stderr, "insert: %s", PQresultErrorMessage(result));
      std::exit(1);
    }
    PQclear(result);
  }
  Exec(conn, "COMMIT");
  const double seconds = Seconds(start);
  Exec(conn, "DROP TABLE people");
  return seconds;
}

struct PageCosts {
  double ours = 0, bare = 0;  // microseconds per page
};

// Pages at bench::kPageSamples positions spread over the file, forwards or backwards.
PageCosts MeasurePages(DataFile& data, PGconn* conn, bool forward) {
  const bench::DriverPages pages = bench::MeasureDriverPages(data, forward);
  PageCosts costs;
  costs.ours = pages.microseconds;

  // The bare keyset query on the same table and index, reading every column.
  const char* sql =
      forward ? "SELECT * FROM \"Data.kvd\" WHERE kvd_key_by_lname >= $1 ORDER BY kvd_key_by_lname LIMIT 20"
              : "SELECT * FROM \"Data.kvd\" WHERE kvd_key_by_lname <= $1 ORDER BY kvd_key_by_lname DESC LIMIT 20";
  const char* name = forward ? "page_forward" : "page_back";
  PQclear(PQprepare(conn, name, sql, 1, nullptr));
  std::string sink;
  auto start = Clock::now();
  for (int repeat = -1; repeat < bench::kPageRepeats; ++repeat) {
    if (repeat == 0) start = Clock::now();
    for (const std::string& key : pages.keys) {
      const char* value = key.data();
      const int length = static_cast<int>(key.size()), format = 1;
      PGresult* page = PQexecPrepared(conn, name, 1, &value, &length, &format, 1);
      for (int row = 0; row < PQntuples(page); ++row) {
        for (int c = 0; c < PQnfields(page); ++c) sink.assign(PQgetvalue(page, row, c), PQgetlength(page, row, c));
      }
      PQclear(page);
    }
  }
  costs.bare = Seconds(start) * 1e6 / (bench::kPageRepeats * bench::kPageSamples);
  return costs;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: server_bench FOLDER [RECORDS]\n");
    return 2;
  }
  const std::string folder = argv[1];
  const int records = argc > 2 ? static_cast<int>(std::strtol(argv[2], nullptr, 10)) : 1000000;
  const int bareRecords = std::min(records, 200000);
  {
    PGconn* admin = Connect(folder, "postgres");
    Exec(admin, "DROP DATABASE IF EXISTS bench WITH (FORCE)");
    Exec(admin, "CREATE DATABASE bench");
    PQfinish(admin);
  }
  const std::string uri = "postgresql:///bench?host=" + folder + "&user=quillet&file=Data.kvd";
  PGconn* conn = Connect(folder, "bench");
  PGresult* version = PQexec(conn, "SHOW server_version");
  std::printf("PostgreSQL %s on a Unix socket of this machine\n", PQgetvalue(version, 0, 0));
  PQclear(version);

  DataFile data(uri);
  std::printf("\nAdding %d records to a new file in one transaction\n", records);
  qor::FILE_CREATE(data.file);
  qor::FILE_OPEN(data.file, qor::OpenMode::ReadWriteShared);
  Check("open");
  const double ours = AddRecords(data, records, 1);
  const double bare = BareInserts(conn, bareRecords, 1);
  const double oursRate = records / ours, bareRate = bareRecords / bare;
  std::printf("  FILE_ADDf through COPY: %.1f s, %.0f records/s\n", ours, oursRate);
  std::printf("  bare row-by-row INSERTs (%d records): %.1f s, %.0f records/s\n", bareRecords, bare, bareRate);
  std::printf("  rate ratio %.2f (goal >= 3.00)\n", oursRate / bareRate);
  qor::FILE_CLOSE(data.file);

  std::printf("\nOne page of 20 in key order at 200 positions over %d records (microseconds)\n", records);
  qor::FILE_OPEN(data.file, qor::OpenMode::ReadShared);
  Check("open");
  const PageCosts forward = MeasurePages(data, conn, true);
  const PageCosts backward = MeasurePages(data, conn, false);
  qor::FILE_CLOSE(data.file);
  std::printf("  %-9s %9s %9s %6s\n", "", "driver", "bare", "ratio");
  std::printf("  %-9s %9.1f %9.1f %6.2f\n", "forwards", forward.ours, forward.bare, forward.ours / forward.bare);
  std::printf("  %-9s %9.1f %9.1f %6.2f\n", "backwards", backward.ours, backward.bare, backward.ours / backward.bare);
  std::printf("  goal: ratio <= 1.50\n");

  std::printf("\nOpening (milliseconds, median of 15)\n");
  std::vector<double> connects, opens;
  for (int i = 0; i < 15; ++i) {
    auto start = Clock::now();
    PGconn* fresh = Connect(folder, "bench");
    PQclear(PQexec(fresh, "SELECT 1"));
    connects.push_back(Seconds(start) * 1e3);
    PQfinish(fresh);
    start = Clock::now();
    qor::FILE_OPEN(data.file, qor::OpenMode::ReadShared);
    Check("open");
    opens.push_back(Seconds(start) * 1e3);
    qor::FILE_CLOSE(data.file);
  }
  std::sort(connects.begin(), connects.end());
  std::sort(opens.begin(), opens.end());
  std::printf("  a bare libpq connection and its first query: %.2f ms\n", connects[7]);
  std::printf("  FILE_OPEN of the file (connection, checks of the table and its declaration): %.2f ms\n", opens[7]);
  PQfinish(conn);

  std::printf("\nresult add_rate %.0f\nresult row_rate %.0f\nresult add_ratio %.2f\n", oursRate, bareRate,
              oursRate / bareRate);
  std::printf("result page_ratio_forward %.2f\nresult page_ratio_backward %.2f\n", forward.ours / forward.bare,
              backward.ours / backward.bare);
  std::printf("result connect_ms %.2f\nresult open_ms %.2f\n", connects[7], opens[7]);
  std::printf("uri %s\n", uri.c_str());
  return 0;
}

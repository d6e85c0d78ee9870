// load_bench SECONDS [RECORDS [PAUSE_MS]]: many stations on one data file on a PostgreSQL server of
// its own (tests/support/pg_server.h), as an office would run them: 8, 32 and 128 browsing
// stations and 4 writing stations at once for SECONDS each (default 60), first on one
// server, then on a primary with a hot standby made by pg_basebackup -R, where every
// station names both hosts and reads with read=standby.
//
// - A browsing station pages through a view in last-name order, 10 records a page, down
//   and up at random, now and then jumping elsewhere (as the thumb or the locator does),
//   with PAUSE_MS (default 50: a person holding Page Down) between pages; every page is
//   timed.
// - A writing station adds 1 to a counter record under a hold (43 when another writer
//   holds it: counted, tried again 2 ms later), rewrites a record of its own read watched by its key
//   (an 89 there is a wrong 89: no one else writes it), and rewrites one of 20 shared
//   records read watched (89 when another writer was quicker: counted).
// - Lost updates: the counter's and the own records' final values against the writes
//   that succeeded (must be 0).
// - The servers' processor time: every server process's, from /proc.
// - Opening: a bare libpq connection and its first query, beside FILE_OPEN of the file on
//   one server and with read=standby (two connections), median of 15.
//
// Stations are threads of this process, each with its own file and connection (the
// driver's rule: one thread per file). Lines "result ..." give the figures to scripts.
#include <dirent.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/records/bench_records.h"
#include "platform/core/error_state.h"
#include "platform/core/text.h"
#include "platform/storage/file_services.h"
#include "platform/storage/view.h"
#include "tests/support/pg_server.h"

namespace {

using bench::Clock;
using bench::DataFile;
using bench::Seconds;
using qor::testing::PgTestServer;

constexpr int kWriters = 4, kShared = 20, kPageRows = 10;

// Processor seconds of one process from /proc/PID/stat: its own, and with `children`
// that of its children that have ended.
double ProcessSeconds(long pid, bool children, long* parent = nullptr) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) return 0;
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int n = 3; n <= 17 && fields >> field; ++n) {
    if (n == 4 && parent) *parent = std::strtol(field.c_str(), nullptr, 10);
    if (n == 14 || n == 15 || (children && n >= 16)) ticks += std::strtod(field.c_str(), nullptr);
  }
  return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Every process of the server whose folder is `folder`: the postmaster with its ended
// children, and its living children.
double ServerSeconds(const PgTestServer& server) {
  std::ifstream pidFile(server.folder() + "/data/postmaster.pid");
  long postmaster = 0;
  if (!(pidFile >> postmaster)) return 0;
  double seconds = ProcessSeconds(postmaster, true);
  DIR* proc = ::opendir("/proc");
  while (dirent* entry = proc ? ::readdir(proc) : nullptr) {
    const long pid = std::strtol(entry->d_name, nullptr, 10);
    if (pid <= 0) continue;
    long parent = 0;
    const double own = ProcessSeconds(pid, false, &parent);
    if (parent == postmaster) seconds += own;
  }
  if (proc) ::closedir(proc);
  return seconds;
}

bool Failed(const char* what) {
  if (qor::ERRCODE() == 0) return false;
  std::fprintf(stderr, "%s: %d %s %s\n", what, qor::ERRCODE(), qor::FILEERRORCODE().c_str(),
               qor::FILEERRORMSG().c_str());
  return true;
}

// Reads the record named `name` by the last-name key, watched or held when asked.
bool ReadNamed(DataFile& data, const std::string& name, bool watch, bool hold) {
  qor::StoreFixed(data.record.LNAME, sizeof data.record.LNAME, name);
  qor::FILE_SETkk(data.file.key(1), data.file.key(1));
  if (watch) qor::FILE_WATCH(data.file);
  if (hold) qor::FILE_HOLDf(data.file);
  qor::FILE_NEXT(data.file);
  return qor::ERRCODE() == 0 &&
         qor::TrimRight(std::string_view(data.record.LNAME, sizeof data.record.LNAME)) == std::string_view(name);
}

struct BrowserResult {
  std::vector<double> latencies;  // milliseconds a page
  bool failed = false;
};

void Browse(const std::string& uri, int seconds, int pauseMs, unsigned seed, BrowserResult& result) {
  DataFile data(uri);
  qor::FILE_SEND(data.file, "Recover=10");
  qor::FILE_OPEN(data.file, qor::OpenMode::ReadShared);
  if ((result.failed = Failed("browser open"))) return;
  {
    qor::View view(data.file);
    qor::FILE_OPEN(view);
    qor::FILE_SET_PROPERTY(view, qor::prop::ViewOrder, 0, "UPPER(DAT:LNAME)");
    qor::FILE_BUFFER(view, kPageRows, 2, 1, 1);
    std::mt19937 random(seed);
    bool forward = true;
    qor::VIEW_SETvl(view, 0);
    const auto until = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < until) {
      const auto start = Clock::now();
      for (int row = 0; row < kPageRows; ++row) {
        forward ? qor::FILE_NEXT(view) : qor::FILE_PREV(view);
        if (qor::ERRCODE() == qor::err::NoRecord) {
          qor::VIEW_SETvl(view, 0);
          break;
        }
        if ((result.failed = Failed("browser read"))) return;
      }
      result.latencies.push_back(Seconds(start) * 1e3);
      if (pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
      if (random() % 4 == 0) forward = !forward;
      if (random() % 4 == 0) {
        qor::StoreFixed(data.record.LNAME, sizeof data.record.LNAME, bench::RandomName(random));
        qor::VIEW_SETvl(view, 1);
      }
    }
    qor::FILE_CLOSE(view);
  }
  qor::FILE_CLOSE(data.file);
}

struct WriterResult {
  long increments = 0, ownPuts = 0, held = 0, changed = 0, wrong89 = 0;
  bool failed = false;
};

void Write(const std::string& uri, int seconds, int number, WriterResult& result) {
  DataFile data(uri);
  qor::FILE_SEND(data.file, "Recover=10");
  qor::FILE_OPEN(data.file, qor::OpenMode::ReadWriteShared);
  if ((result.failed = Failed("writer open"))) return;
  std::mt19937 random(static_cast<unsigned>(number + 1));
  const std::string own = "Writer" + std::to_string(number);
  const auto until = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < until && !result.failed) {
    // The counter, under a hold.
    if (!ReadNamed(data, "Counter", false, true)) {
      if (qor::ERRCODE() == qor::err::RecordHeld) {
        ++result.held;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));  // tried again a moment later
        continue;
      }
      result.failed = !Failed("counter read") || true;
      break;
    }
    data.record.LA_DATE.days += 1;
    qor::FILE_PUTf(data.file);
    if ((result.failed = Failed("counter write"))) break;
    ++result.increments;
    // Its own record, watched: never changed by another station.
    if (!ReadNamed(data, own, true, false)) {
      result.failed = !Failed("own read") || true;
      break;
    }
    data.record.LA_DATE.days += 1;
    qor::FILE_PUTf(data.file);
    if (qor::ERRCODE() == qor::err::RecordChanged) {
      ++result.wrong89;
    } else if ((result.failed = Failed("own write"))) {
      break;
    } else {
      ++result.ownPuts;
    }
    // A shared record, watched: 89 when another writer was quicker.
    char shared[16];
    std::snprintf(shared, sizeof shared, "Watched%02d", static_cast<int>(random() % kShared));
    if (!ReadNamed(data, shared, true, false)) {
      result.failed = !Failed("shared read") || true;
      break;
    }
    data.record.ENTERED_DATE.days += 1;
    qor::FILE_PUTf(data.file);
    if (qor::ERRCODE() == qor::err::RecordChanged) {
      ++result.changed;
    } else if (qor::ERRCODE() != qor::err::RecordHeld && Failed("shared write")) {
      result.failed = true;
    }
  }
  qor::FILE_CLOSE(data.file);
}

double Percentile(std::vector<double>& values, double fraction) {
  if (values.empty()) return 0;
  const auto at = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
  return values[at];
}

long StoredDays(const PgTestServer& server, const std::string& name) {
  const std::string said = server.sql("office", "SELECT la_date FROM \"Data.kvd\" WHERE lname = '" + name + "'");
  return std::strtol(said.c_str(), nullptr, 10);
}

// One run: `browsers` browsing and kWriters writing stations for `seconds`.
bool Run(const char* topology, const std::string& uri, const std::vector<const PgTestServer*>& servers,
         const PgTestServer& primary, int browsers, int seconds, int pauseMs) {
  std::vector<long> before(kWriters + 1);
  before[0] = StoredDays(primary, "Counter");
  for (int w = 0; w < kWriters; ++w)
    before[static_cast<std::size_t>(w) + 1] = StoredDays(primary, "Writer" + std::to_string(w));
  double cpuBefore = 0;
  for (const PgTestServer* server : servers) cpuBefore += ServerSeconds(*server);
  std::vector<BrowserResult> browsed(static_cast<std::size_t>(browsers));
  std::vector<WriterResult> written(kWriters);
  std::vector<std::thread> threads;
  threads.reserve(static_cast<std::size_t>(browsers) + kWriters);
  const auto start = Clock::now();
  for (int b = 0; b < browsers; ++b)
    threads.emplace_back(Browse, uri, seconds, pauseMs, static_cast<unsigned>(b + 1),
                         std::ref(browsed[static_cast<std::size_t>(b)]));
  for (int w = 0; w < kWriters; ++w)
    threads.emplace_back(Write, uri, seconds, w, std::ref(written[static_cast<std::size_t>(w)]));
  for (std::thread& thread : threads) thread.join();
  const double elapsed = Seconds(start);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the stations' server processes end
  double cpu = -cpuBefore;
  for (const PgTestServer* server : servers) cpu += ServerSeconds(*server);

  std::vector<double> latencies;
  bool failed = false;
  for (BrowserResult& result : browsed) {
    latencies.insert(latencies.end(), result.latencies.begin(), result.latencies.end());
    failed = failed || result.failed;
  }
  WriterResult total;
  for (const WriterResult& result : written) {
    total.increments += result.increments;
    total.ownPuts += result.ownPuts;
    total.held += result.held;
    total.changed += result.changed;
    total.wrong89 += result.wrong89;
    failed = failed || result.failed;
  }
  long lost = (before[0] + total.increments) - StoredDays(primary, "Counter");
  long ownStored = 0;
  for (int w = 0; w < kWriters; ++w)
    ownStored += StoredDays(primary, "Writer" + std::to_string(w)) - before[static_cast<std::size_t>(w) + 1];
  lost += total.ownPuts - ownStored;
  const double pages = static_cast<double>(latencies.size());
  const double p50 = Percentile(latencies, 0.5), p99 = Percentile(latencies, 0.99);
  std::printf(
      "  %-16s %4d browsing: %8.0f pages/s  p50 %6.2f ms  p99 %7.2f ms  | writers: %6ld increments, %5ld x43, "
      "%5ld x89, wrong 89s %ld, lost updates %ld | server CPU %6.1f s (%.2f cores)%s\n",
      topology, browsers, pages / elapsed, p50, p99, total.increments, total.held, total.changed, total.wrong89, lost,
      cpu, cpu / elapsed, failed ? "  (a station failed)" : "");
  std::printf("result %s %d %.0f %.3f %.3f %ld %ld %ld %ld %ld %.2f %.2f\n", topology, browsers, pages / elapsed, p50,
              p99, total.increments, total.held, total.changed, total.wrong89, lost, cpu, cpu / elapsed);
  std::fflush(stdout);
  return !failed && lost == 0 && total.wrong89 == 0;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Milliseconds, median of 15: a bare libpq connection and its first query, and FILE_OPEN.
void MeasureOpening(const PgTestServer& server, const std::string& uri, const char* what, bool bare) {
  std::vector<double> connects, opens;
  for (int i = 0; i < 15; ++i) {
    if (bare) {
      auto start = Clock::now();
      const std::string conninfo = "host=" + server.folder() + " user=quillet dbname=office";
      PGconn* conn = PQconnectdb(conninfo.c_str());
      PQclear(PQexec(conn, "SELECT 1"));
      connects.push_back(Seconds(start) * 1e3);
      PQfinish(conn);
    }
    DataFile data(uri);
    const auto start = Clock::now();
    qor::FILE_OPEN(data.file, qor::OpenMode::ReadShared);
    bench::Check("open");
    opens.push_back(Seconds(start) * 1e3);
    qor::FILE_CLOSE(data.file);
  }
  if (bare)
    std::printf("  a bare libpq connection and its first query: %.2f ms\nresult connect_ms %.2f\n", Median(connects),
                Median(connects));
  std::printf("  FILE_OPEN, %s: %.2f ms\nresult open_ms %s %.2f\n", what, Median(opens), what, Median(opens));
}

// Makes the file: `records` records, the counter, the writers' own and the shared ones.
void MakeFile(const std::string& uri, int records) {
  DataFile data(uri);
  qor::FILE_CREATE(data.file);
  qor::FILE_OPEN(data.file, qor::OpenMode::ReadWriteShared);
  bench::Check("open");
  bench::AddRecords(data, records, 1);
  std::vector<std::string> names{"Counter"};
  for (int w = 0; w < kWriters; ++w) names.push_back("Writer" + std::to_string(w));
  for (int s = 0; s < kShared; ++s) {
    char name[16];
    std::snprintf(name, sizeof name, "Watched%02d", s);
    names.emplace_back(name);
  }
  for (const std::string& name : names) {
    qor::FILE_CLEAR(data.file);
    qor::StoreFixed(data.record.LNAME, sizeof data.record.LNAME, name);
    qor::FILE_ADDf(data.file);
    bench::Check("add");
  }
  qor::FILE_CLOSE(data.file);
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  const int records = argc > 2 ? std::atoi(argv[2]) : 100000;
  const int pauseMs = argc > 3 ? std::atoi(argv[3]) : 50;
  if (seconds <= 0 || records <= 0 || pauseMs < 0) {
    std::fprintf(stderr, "usage: load_bench SECONDS [RECORDS [PAUSE_MS]]\n");
    return 2;
  }
  const int counts[] = {8, 32, 128};
  bool sound = true;
  std::string error;
  {
    auto server = PgTestServer::Start(error);
    if (!server) {
      std::fprintf(stderr, "load_bench: %s\n", error.c_str());
      return 1;
    }
    server->sql("postgres", "CREATE DATABASE office");
    const std::string uri = "postgresql:///office?host=" + server->folder() + "&user=quillet&file=Data.kvd";
    MakeFile(uri, records);
    std::printf("One server, %d records, %d s a run, %d writing stations, %d ms between a browsing station's pages\n",
                records, seconds, kWriters, pauseMs);
    for (int browsers : counts)
      sound = Run("one-server", uri, {server.get()}, *server, browsers, seconds, pauseMs) && sound;
    MeasureOpening(*server, uri, "one server", true);
  }
  {
    auto primary = PgTestServer::Start(error);
    if (!primary) {
      std::fprintf(stderr, "load_bench: %s\n", error.c_str());
      return 1;
    }
    primary->sql("postgres", "CREATE DATABASE office");
    const std::string single = "postgresql:///office?host=" + primary->folder() + "&user=quillet&file=Data.kvd";
    MakeFile(single, records);
    auto standby = primary->StartStandby(error);
    if (!standby) {
      std::fprintf(stderr, "load_bench: %s\n", error.c_str());
      return 1;
    }
    const std::string uri = "postgresql:///office?host=" + standby->folder() + "," + primary->folder() +
                            "&user=quillet&file=Data.kvd&read=standby";
    // The standby has the file before the stations start.
    const auto until = Clock::now() + std::chrono::seconds(60);
    while (standby->sql("office", "SELECT count(*) FROM \"Data.kvd\"") !=
               std::to_string(records + 1 + kWriters + kShared) + "\n" &&
           Clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::printf("\nPrimary and streaming standby, read=standby, %d records, %d s a run, %d writing stations\n", records,
                seconds, kWriters);
    for (int browsers : counts)
      sound =
          Run("primary+standby", uri, {primary.get(), standby.get()}, *primary, browsers, seconds, pauseMs) && sound;
    MeasureOpening(*primary, uri, "read=standby (two connections)", false);
  }
  return sound ? 0 : 1;
}

// browse_bench: what a person waits for at the browse window, at one size of data file.
//
//   browse_bench program DIR|URI RESULTS [SAMPLES [SCAN_SAMPLES]]
//       Runs the browse window on DIR/Data.kvd (from DIR, as the program runs), or on the
//       file a server's URI names (as `quillet URI` does), on the headless backend and
//       times, through scripted input: the start of the window to its first page, cold
//       (the data file dropped from the page cache before each opening; not for a file on
//       a server, whose cache is the server's) and warm; one row down at the bottom edge
//       of the page; one page down; End and Home (the jumps to the last and first
//       record); a locator letter; thumb drags to ten positions; "Autofit all"; with the window's Query button (quillet
//       --query) the first page of the example ^smi* (a prefix of the key) and of *ann (a text anywhere in the last
//       name). Steps start at random places of the file (untimed thumb drags). Writes the medians, the places the steps
//       read at, the page size and the process's peak memory. The query read through the filter is timed SCAN_SAMPLES
//       times (default 3), every other step SAMPLES times (default 30).
//
//   browse_bench reference DIR PROGRAM_RESULTS RESULTS keyset|offset [SAMPLES]
//       Reads the same pages at the same places (from PROGRAM_RESULTS) with a bare
//       SQLite keyset query (opening cold and warm), or with COUNT(*) and LIMIT/OFFSET paging (at most 10
//       samples a step: at 10^7 records one such page takes about half a second).
//
// The window is the program's own window procedure, BrowseDataFile, with the program's
// start-up around it. Each size runs in processes of its own, so that each process's peak
// memory belongs to one size. Output format: measure.h.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/browse_data_file.h"
#include "app/command_line.h"
#include "app/dictionary.h"
#include "app/module_routines.h"
#include "app/program_main.h"
#include "app/program_objects.h"
#include "app/program_variables.h"
#include "bench/browse/measure.h"
#include "bench/browse/page_cache.h"
#include "bench/browse/person_script.h"
#include "bench/browse/reference_paging.h"
#include "platform/storage/file_name.h"
#include "platform/ui/headless_backend.h"
#include "platform/ui/startup.h"

namespace {

constexpr int kOpenings = 15;
constexpr const char* kDataFile = "Data.kvd";

int Usage() {
  std::fprintf(stderr,
               "usage: browse_bench program DIR|URI RESULTS [SAMPLES [SCAN_SAMPLES]]\n"
               "       browse_bench reference DIR PROGRAM_RESULTS RESULTS keyset|offset [SAMPLES]\n");
  return 2;
}

// The program with its window procedure: the program's start-up and the dictionary's
// set-up once (ProgramMain's steps around its one call of BrowseDataFile, so that the
// window procedure can run once per measured opening), its tear-down at the end.
// Runs from the folder that holds Data.kvd.
class Program {
 public:
  Program() {
    qor::sysinit(quillet::ProgramStartupDescriptor());
    qor::code();
    quillet::AppErrors().Setup();
    quillet::AppSettings().Setup(quillet::kSettingsFileName);
    quillet::SetupDictionary();
  }
  ~Program() {
    quillet::TeardownDictionary();
    quillet::AppErrors().Teardown();
    qor::CloseDown();
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Runs the browse window until it is closed.
  void RunWindow() { quillet::BrowseDataFile(); }
};

int MeasureProgram(const std::string& dir, const std::string& resultsPath, int samples, int scanSamples) {
  bench::Results results(resultsPath);  // before the change of folder: the path may be relative
  const bool onServer = qor::IsServerFileName(dir);
  if (onServer) {
    quillet::ProgramOptions options;
    options.dataFile = dir;
    quillet::UseProgramOptions(options);
  } else if (::chdir(dir.c_str()) != 0) {
    std::perror(dir.c_str());
    return 1;
  }
  qor::HeadlessBackend& backend = qor::UseHeadlessBackend();
  backend.setStallTimeout(std::chrono::minutes(5));
  bench::ScriptPlan plan;
  plan.samples = samples;
  plan.scanSamples = scanSamples;
  bench::PersonScript person(backend, results, plan);
  {
    Program program;
    // Cold openings first, then the file is read whole for the warm openings and the
    // session, which are measured with the file in the page cache.
    long stillCached = 0;
    for (int i = 0; i < kOpenings && !onServer; ++i) {
      stillCached = std::max(stillCached, bench::DropFromPageCache(kDataFile));
      person.ScriptOpening("open_cold");
      person.StartClock();
      program.RunWindow();
    }
    if (!onServer) {
      results.fact("cold_cached_pages", std::to_string(stillCached));
      bench::ReadIntoPageCache(kDataFile);
    }
    for (int i = 0; i < kOpenings; ++i) {
      person.ScriptOpening("open");
      person.StartClock();
      program.RunWindow();
    }
    // The session's window has the Query button, as `quillet --query` shows it.
    quillet::ProgramOptions options;
    options.query = true;
    quillet::UseProgramOptions(options);
    person.ScriptSession();
    program.RunWindow();
    if (backend.pendingSteps() != 0) {
      std::fprintf(stderr, "the window closed with %zu steps of the script left\n", backend.pendingSteps());
      return 1;
    }
  }
  results.fact("page", std::to_string(person.pageRows()));
  results.write();
  return 0;
}

int PageRowsOf(const std::string& programResults) {
  std::ifstream in(programResults);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("fact\tpage\t", 0) == 0) return std::atoi(line.c_str() + 10);
  }
  return 0;
}

int MeasureReference(const std::string& dir, const std::string& programResults, const std::string& resultsPath,
                     const std::string& approach, int samples) {
  const int pageRows = PageRowsOf(programResults);
  if (pageRows <= 0) {
    std::fprintf(stderr, "%s: no page size (run browse_bench program first)\n", programResults.c_str());
    return 1;
  }
  const bench::Places places = bench::ReadPlaces(programResults);
  bench::Results results(resultsPath);
  bench::ReferencePaging paging(dir + "/Data.kvd", pageRows);
  paging.Measure(approach, places, approach == "offset" ? std::min(samples, 10) : samples, results);
  results.write();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string command = argv[1];
  if (command == "program" && argc >= 4 && argc <= 6) {
    return MeasureProgram(argv[2], argv[3], argc >= 5 ? std::atoi(argv[4]) : 30, argc == 6 ? std::atoi(argv[5]) : 3);
  }
  if (command == "reference" && (argc == 6 || argc == 7) &&
      (std::string(argv[5]) == "keyset" || std::string(argv[5]) == "offset")) {
    return MeasureReference(argv[2], argv[3], argv[4], argv[5], argc == 7 ? std::atoi(argv[6]) : 30);
  }
  return Usage();
}

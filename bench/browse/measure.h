// What the browse benchmark records: the time of each step, in microseconds, by step and
// approach; the places where steps ended up (so that the other approaches read the same
// pages); the memory of the process.
//
// Results are written as lines of tab-separated fields, one fact a line:
//   time     STEP APPROACH MEDIAN_US SAMPLES
//   place    STEP NAME                       (a last name, Windows-1252, for the reference approaches)
//   memory   PEAK_RSS_KB PEAK_PRIVATE_KB
//   fact     NAME VALUE                      (what was measured: the window, the page size)
// scripts/bench.sh gathers the lines of every size and approach into the report.
//
// Not thread safe; one object per process.
#pragma once

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

// Microseconds since `since`.
double MicrosSince(Clock::time_point since);
// The median of `values`; 0 when there are none.
double Median(std::vector<double> values);

// Resident memory of this process in KB: its high-water mark (file pages it has mapped
// included) and its private (anonymous) part now.
long PeakResidentKb();
long PrivateResidentKb();

class Results {
 public:
  // Writes to `path` ("-": standard output). Exits the process when it cannot.
  explicit Results(const std::string& path);
  ~Results();
  Results(const Results&) = delete;
  Results& operator=(const Results&) = delete;

  void time(const std::string& step, const std::string& approach, double micros);
  void place(const std::string& step, const std::string& name);
  // Samples the private memory now; the peak of these samples is written at the end.
  void sampleMemory();
  void fact(const std::string& name, const std::string& value);
  // Writes every median, the places and the memory; called once at the end.
  void write();

 private:
  std::FILE* out_ = nullptr;
  std::map<std::pair<std::string, std::string>, std::vector<double>> times_;
  std::vector<std::pair<std::string, std::string>> places_;
  std::vector<std::pair<std::string, std::string>> facts_;
  long peakPrivateKb_ = 0;
};

}  // namespace bench

/*
 * Keeps a run's timings, places, facts and memory peak in memory and prints them together in
 * write(), so no output is formatted between timed steps. The constructor opens the output first,
 * so a bad path ends the process before anything is recorded. The destructor closes a file it
 * opened but leaves standard output open.
 */
#include "bench/browse/measure.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace bench {

double MicrosSince(Clock::time_point since) {
  return std::chrono::duration<double, std::micro>(Clock::now() - since).count();
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  // nth_element puts the upper middle value in place with nothing larger before it, so for an even
  // count the lower middle is the maximum of the front part: 4, 1, 3, 2 gives 3 and 2, so 2.5.
  std::nth_element(values.begin(), middle, values.end());
  if (values.size() % 2 == 1) return *middle;
  return (*middle + *std::max_element(values.begin(), middle)) / 2;
}

long PeakResidentKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux reports ru_maxrss in kilobytes, so it needs no conversion.
  return usage.ru_maxrss;
}

long PrivateResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == "RssAnon:") {
      long kb = 0;
      status >> kb;
      return kb;
    }
  }
  return 0;
}

Results::Results(const std::string& path) {
  out_ = path == "-" ? stdout : std::fopen(path.c_str(), "w");
  if (!out_) {
    std::perror(path.c_str());
    std::exit(2);
  }
}

Results::~Results() {
  if (out_ && out_ != stdout) std::fclose(out_);
}

void Results::time(const std::string& step, const std::string& approach, double micros) {
  times_[{step, approach}].push_back(micros);
}

void Results::place(const std::string& step, const std::string& name) { places_.emplace_back(step, name); }

void Results::sampleMemory() { peakPrivateKb_ = std::max(peakPrivateKb_, PrivateResidentKb()); }

void Results::fact(const std::string& name, const std::string& value) { facts_.emplace_back(name, value); }

void Results::write() {
  for (const auto& [key, values] : times_) {
    std::fprintf(out_, "time\t%s\t%s\t%.2f\t%zu\n", key.first.c_str(), key.second.c_str(), Median(values),
                 values.size());
  }
  for (const auto& [step, name] : places_) std::fprintf(out_, "place\t%s\t%s\n", step.c_str(), name.c_str());
  // One last sample, so that the peak is filled even when nothing sampled during the run.
  sampleMemory();
  std::fprintf(out_, "memory\t%ld\t%ld\n", PeakResidentKb(), peakPrivateKb_);
  for (const auto& [name, value] : facts_) std::fprintf(out_, "fact\t%s\t%s\n", name.c_str(), value.c_str());
  std::fflush(out_);
}

}  // namespace bench

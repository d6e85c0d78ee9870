// Progress of a long run (import, generate, export) on a terminal: one line, redrawn in
// place, with a bar, the rows done, the rate and the time left. Nothing is drawn when the
// stream is not a terminal, so that logs and pipes get only the final summary.
//
// A ProgressBar is used by one thread at a time.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace kvd {

// One moment of a run.
struct ProgressState {
  std::uint64_t rows = 0;  // rows done
  double fraction = -1;    // share of the whole run done, 0..1; negative when unknown
  double seconds = 0;      // since the run started
};

// The progress line, e.g. "[=========>          ]  45%  450,000 rows  150,000 rows/s
// 0:04 left", shortened to at most `width` characters (the bar goes first).
std::string ProgressLine(const ProgressState& state, std::size_t width);

// 1234567 as "1,234,567".
std::string GroupedNumber(std::uint64_t number);
// The grouped number and the noun for it: "1 record", "2,000 records".
std::string Counted(std::uint64_t number, const char* one, const char* many);

// True when `stream` is a terminal.
bool IsTerminal(std::FILE* stream);

class ProgressBar {
 public:
  // Draws on `out` when `enabled` (pass IsTerminal(out) for the usual rule).
  ProgressBar(std::FILE* out, bool enabled);
  ~ProgressBar();  // clears the line
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // Records the progress; the line is redrawn at most ten times a second.
  void update(std::uint64_t rows, double fraction);
  // Clears the line so that the next output starts on a clean line.
  void finish();

 private:
  std::FILE* out_;
  bool enabled_;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastDraw_;
};

}  // namespace kvd

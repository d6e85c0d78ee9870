// Console: where a subcommand writes. Results go to `out`, messages to `err` (each line
// starting "kvd: "), CSV meant for standard output to `csvOut`, and the progress bar to
// `progress` (nullptr: no progress bar, as when standard error is not a terminal).
#pragma once

#include <cstdio>
#include <ostream>
#include <string>

namespace kvd {

struct Console {
  std::ostream& out;
  std::ostream& err;
  std::FILE* csvOut = nullptr;
  std::FILE* progress = nullptr;
};

// Exit codes of kvd.
inline constexpr int kSuccess = 0;
inline constexpr int kFailure = 1;  // bad input, a damaged file, a failed write
inline constexpr int kUsage = 2;    // the command line is wrong

// Writes "kvd: MESSAGE" on a line of its own to `err`, its control characters escaped
// (qor::EscapeControls), and returns kFailure.
int Fail(Console& console, const std::string& message);

}  // namespace kvd

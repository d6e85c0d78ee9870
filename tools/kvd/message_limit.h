// MessageLimit: the row reports of a long run (bad rows, cut values), written to the
// error stream up to a limit so that a file with a million bad rows does not flood the
// terminal; what is left out is counted and said once at the end. Clears the progress bar
// before each message so that messages and bar do not mix.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>

#include "tools/kvd/progress.h"

namespace kvd {

class MessageLimit {
 public:
  // At most `limit` messages are written (0: all of them).
  MessageLimit(std::ostream& err, std::size_t limit, ProgressBar* progress = nullptr);

  // Writes "kvd: MESSAGE", or counts it when the limit is reached.
  void report(const std::string& message);
  // Says how many messages were left out, if any.
  void finish();

 private:
  std::ostream& err_;
  std::size_t limit_;
  ProgressBar* progress_;
  std::size_t written_ = 0;
  std::size_t omitted_ = 0;
};

}  // namespace kvd

// CsvTarget: the CSV file an export writes. It is written under a temporary name beside
// it (the name, ".kvd-tmp-" and the writer's process id), locked while it is written, and
// renamed into place only when complete, so that a failed export never leaves a partial
// file where the user expects the whole. Opening one removes the temporary files that
// killed exports to the same place left behind.
//
// A target is used by one thread at a time; it is not copyable.
#pragma once

#include <cstdio>
#include <string>

namespace kvd {

class CsvTarget {
 public:
  explicit CsvTarget(std::string path);
  ~CsvTarget() { abandon(); }  // an unkept file is removed
  CsvTarget(const CsvTarget&) = delete;
  CsvTarget& operator=(const CsvTarget&) = delete;

  // Makes the temporary file; empty on success, else the message.
  std::string open();
  std::FILE* stream() const { return stream_; }
  // Moves the complete file into place; empty on success, else the message (and the
  // temporary file is gone).
  std::string keep();
  void abandon();

 private:
  std::string path_;
  std::string temporary_;
  std::FILE* stream_ = nullptr;
};

// Empty when an export of the data file `data` may write `csv`; else why not. The output
// must not be the data file itself (through any name), any other data file or a file the
// driver keeps beside one (which the rename into place would replace), nor anything that
// is not a regular file (a device, a folder, a pipe).
std::string CheckOutput(const std::string& data, const std::string& csv);

}  // namespace kvd

// CsvWriter: writes rows as RFC 4180 CSV: every value in double quotes (quotes inside
// doubled, by libcsv), values separated by commas, rows ended by CR LF. Output is
// buffered and written to a stdio stream.
//
// A writer is used by one thread at a time; it is not copyable.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace kvd {

// The CSV line of one row, with its CR LF.
std::string CsvLine(const std::vector<std::string>& values);

class CsvWriter {
 public:
  // Writes to `out` (not owned; it must outlive the writer).
  explicit CsvWriter(std::FILE* out);
  ~CsvWriter();  // finishes, unless finish() ran (its errors are then lost: call finish())
  CsvWriter(const CsvWriter&) = delete;
  CsvWriter& operator=(const CsvWriter&) = delete;

  void write(const std::vector<std::string>& values);
  // Writes out everything buffered and flushes the stream; the writer then writes no more
  // (the stream may be closed). False when any write failed (a full disk, a closed pipe):
  // error() then says why.
  bool finish();
  // The errno of the first failed write (0 when none failed).
  int error() const { return error_; }

 private:
  void flushBuffer();
  std::FILE* out_;
  std::string buffer_;
  bool failed_ = false;
  int error_ = 0;
  bool finished_ = false;
};

}  // namespace kvd
